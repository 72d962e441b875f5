#pragma once
// The consultation of a stored marriage act, opened from the marriage list's "Imprimer" with the row behind its
// id_mariage: five numbered sections nobody can edit, and the act's extract and copy. A load that failed or
// stopped part-way keeps both documents off.

#include "screens/registres/form_page.h"
#include "services/api.h"
#include "services/local_refs.h"
#include "services/marriage_documents.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

class ImprMariagePage : public FormKit::FormPage {
    Q_OBJECT
public:
    explicit ImprMariagePage(QJsonObject mariageData, QWidget* parent = nullptr);

    FormKit::Form* form() const { return m_form; }
    // The act's identifier as the server's record gives it ("" until loaded).
    QString idMariage() const { return m_idMariage; }
    // The copy's 52 fields as the screen holds them now.
    Fields _buildBodyData() const;

    void _afficherCopiePDF();
    void _afficherExtraitPDF();

private:
    QCoro::Task<void> _chargerDonnees();
    MarriageDocuments::Source documentSource() const;

    const QJsonObject m_mariageData;
    FormKit::Form* m_form = nullptr;
    QString m_idMariage;
    QString m_moisMariage; // the stored month, which the screen does not show: it decides the documents
    QList<QPointer<FormKit::ActionButton>> m_documentButtons;
    LocalRefs::Refs m_refs;
};
