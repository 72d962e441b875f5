#pragma once
// What the birth correction and consultation screens share: the birth form in their mode, the load of the
// stored act and of the local reference data, the load gate, and the two documents' data.

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "screens/registres/form_page.h"
#include "services/birth_documents.h"
#include "services/local_refs.h"

class StoredBirthPage : public FormKit::FormPage {
    Q_OBJECT
public:
    StoredBirthPage(QJsonObject naissanceData, FormKit::Mode mode, const QString& title, const QColor& colour,
                    QWidget* parent = nullptr);

    FormKit::Form* form() const { return m_form; }
    QString idSql() const { return m_idSql; }
    // The form's values (names re-cased) with the act id and the mentions, and the reference data, for the documents.
    BirthDocuments::StoredAct storedAct();

protected:
    // Loads the act by the row's id_sql (else id_naissance) and the local tables; says why in red when either
    // fails, keeping the documents (and the save) off.
    QCoro::Task<void> _chargerDonneesCompletes();
    void setTypeActe(const QString& type);

    QJsonObject m_naissanceData;
    FormKit::Form* m_form = nullptr;
    QString m_idSql;
    FormValues::Values m_mentions;
    LocalRefs::Refs m_refs;
};
