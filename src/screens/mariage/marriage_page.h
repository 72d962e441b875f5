#pragma once
// What the new marriage act and its correction share: the tabbed form, the local reference data, the officer
// rule, the date check while typing, and the copy and the extract of the act as it stands.

#include "screens/mariage/marriage_form.h"
#include "screens/registres/form_tabs.h"
#include "services/api.h"
#include "services/database_helper.h"
#include "services/marriage_documents.h"
#include "services/marriage_rules.h"

#include <QList>
#include <QPointer>
#include <optional>

#include <QCoro/QCoroTask>

class MarriagePage : public FormKit::TabbedFormPage {
    Q_OBJECT
public:
    MarriagePage(MarriageForm::Screen screen, QWidget* parent = nullptr);

    // The copy's map, read from the form now.
    Fields _buildBodyData();

protected:
    // Reads the town-hall row and the signatories; the officer drop-down offers their names (nullopt: the screen
    // went meanwhile). Throws DatabaseError.
    QCoro::Task<std::optional<QStringList>> readReferences();
    void _majQualiteDepuisSignataire(const QString& name);
    void _afficherCopiePDF();
    void _afficherExtraitPDF();
    // The act's identifier the documents send.
    virtual QString documentId() const = 0;
    // The copy and the extract buttons, which wait for a month of the list (MarriageMonthGate) once
    // refreshDocuments() has judged them.
    void gateDocuments(const QList<FormKit::ActionButton*>& buttons);
    // Re-judges them after a load or a choice of month.
    void refreshDocuments();
    bool documentsAllowed() const;

    FormKit::Form* m_form = nullptr;
    QList<Row> m_signataires;
    std::optional<Row> m_mairie;

private:
    void onDateEvent(MarriageRules::DateEvent event);
    void _alerteDate(const QString& message);
    MarriageDocuments::Source documentSource();
    MarriageDocuments::Screen m_documents;
    QList<QPointer<FormKit::ActionButton>> m_documentButtons;
};
