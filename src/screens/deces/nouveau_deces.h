#pragma once
// Registering a death act: a new declaration or judgment, or (isArchive) an act copied from the paper
// registers. Five sections, the date check while the date is typed, the duplicate check before the save,
// and the full copy and the extract before and after it.

#include <QJsonObject>
#include <optional>

#include <QCoro/QCoroTask>

#include "screens/registres/register_entry.h"
#include "services/api.h"
#include "services/database_helper.h"
#include "services/death_rules.h"

class NouveauDecesPage : public RegisterEntryPage {
    Q_OBJECT
public:
    explicit NouveauDecesPage(bool isArchive, QWidget* parent = nullptr);

    qint64 savedId() const { return m_savedId; }
    const std::optional<Row>& layoutRow() const { return m_extrait; }
    // The save's 40 fields as the form holds them now.
    Fields saveBody(const FormKit::Values& values) const override;
    // The documents' 54 fields as the form holds them now, its names re-cased.
    Fields _buildPdfBody();

private:
    void buildForm();
    QCoro::Task<void> _initialiserDonnees();
    void onDateEvent(DeathRules::DateEvent event);
    void actSaved(const QJsonObject& answer) override;
    void _afficherCopiePDF();
    void _afficherExtraitPDF();
    void setSituation(const QString& situation);

    qint64 m_savedId = 0;
    QWidget* m_mariageRow = nullptr;
};
