#pragma once
// Registering a birth act: a new declaration or judgment, or (isArchive) an act copied from the paper
// registers. Five sections, the date check while the date is typed, the duplicate check before the save.

#include <QCoro/QCoroTask>

#include "screens/registres/register_entry.h"
#include "services/api.h"

class QLineEdit;

class NouvelleNaissancePage : public RegisterEntryPage {
    Q_OBJECT
public:
    explicit NouvelleNaissancePage(bool isArchive, QWidget* parent = nullptr);

    // The save's 36 fields as the form holds them now.
    Fields saveBody(const FormKit::Values& values) const override;

private:
    void buildForm();
    QCoro::Task<void> _initialiserPage();
    void referencesRead() override;
    void _formatName(QLineEdit* field);
    void _verifierCoherenceDate();
    void _afficherApercuPDF();
    void _afficherExtraitPDF();
};
