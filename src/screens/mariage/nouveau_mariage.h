#pragma once
// The new marriage act on five tabs, or an old act copied from a paper register (archive entry): the date
// check while typing, the save, and the copy and extract of the act as it stands.

#include "services/api.h"
#include "services/database_helper.h"
#include "services/marriage_documents.h"
#include "services/marriage_rules.h"
#include "widgets/form_kit.h"
#include "widgets/form_tabs.h"

#include <QList>
#include <optional>

#include <QCoro/QCoroTask>

class NouveauMariagePage : public FormKit::TabbedFormPage {
    Q_OBJECT
public:
    explicit NouveauMariagePage(bool isArchive, QWidget* parent = nullptr);

    bool isArchive() const { return m_isArchive; }
    qint64 idMariage() const { return m_idMariage; }

    // The copy's map, read from the form now.
    Fields _buildBodyData() const;
    // The save's body, read from the form now.
    Fields saveFields() const;

private:
    QCoro::Task<void> _initialiserDonnees();
    void _majQualiteDepuisSignataire(const QString& name);
    void onDateEvent(MarriageRules::DateEvent event);
    void _alerteDate(const QString& message);
    QCoro::Task<void> _sauvegarder();
    void _afficherCopiePDF();
    void _afficherExtraitPDF();
    MarriageDocuments::Source documentSource() const;

    bool m_isArchive;
    FormKit::Form* m_form = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
    QList<Row> m_signataires;
    std::optional<Row> m_mairie;
    qint64 m_idMariage = 0;
};
