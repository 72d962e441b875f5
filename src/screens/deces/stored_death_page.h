#pragma once
// What the death correction and consultation screens share: the death form in their mode with its marriage
// row, the load of the stored act and of the local reference data, the load gate, and the two documents.

#include <QJsonObject>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "screens/registres/form_page.h"
#include "services/api.h"
#include "services/death_documents.h"
#include "services/death_rules.h"
#include "services/local_refs.h"

class StoredDeathPage : public FormKit::FormPage {
    Q_OBJECT
public:
    StoredDeathPage(QJsonObject decesData, FormKit::Mode mode, const QString& title, const QColor& colour,
                    QWidget* parent = nullptr);

    FormKit::Form* form() const { return m_form; }
    // The act's server identifier as read (the record's id_deces; sent as id_sql and id_deces_sql).
    QString idSql() const { return m_idSql; }
    const std::optional<Row>& layoutRow() const { return m_refs.extrait; }
    // The documents' fields as the screen holds them now (names re-cased where typed).
    virtual Fields _buildPdfBody() = 0;

protected:
    // Reads the act by the row's id_sql (else id_deces) and the local tables; says why in red when either
    // fails, keeping the documents (and the save) off.
    QCoro::Task<void> _chargerDonneesCompletes();
    // What the read act decides on the screen (sections, rows); run after every fill.
    virtual void showAct() = 0;
    // The screen's own readings of a record that was read whole.
    virtual void readRecord(const DeathRules::StoredAct&) {}
    // The lines both screens show, in their mode: `own` is the correction's declarant body (section 4) or the
    // consultation's mentions (section 6). Sections "jugement", and in the correction "declarant", by id.
    QList<FormKit::Line> storedLines(FormKit::Line own);
    // The extract and the full copy, in the action bar.
    void addDocumentActions();
    // The marriage row, shown only while the situation names a marriage.
    void showMariage();
    // The documents' source for these act values: identifier, town-hall row, layout row and signatories.
    DeathDocuments::Source source(DeathRules::Values act) const;
    void _afficherCopiePDF();
    void _afficherExtraitPDF();

    const QJsonObject m_decesData;
    FormKit::Form* m_form = nullptr;

private:
    bool documentsAllowed();
    FormKit::Line mariageLine();
    QWidget* m_mariageRow = nullptr;
    QString m_idSql;
    LocalRefs::Refs m_refs;
};
