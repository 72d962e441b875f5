#pragma once
// Correcting a death act the server holds: the act is read back, shown in the death form, sent back whole, and
// its full copy and extract are offered. A load that failed or stopped keeps saving and documents off.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "services/api.h"
#include "services/database_helper.h"
#include "widgets/form_kit.h"

class ModDecesPage : public FormKit::FormPage {
    Q_OBJECT
public:
    ModDecesPage(QJsonObject decesData, bool isArchive, QWidget* parent = nullptr);

    FormKit::Form* form() const { return m_form; }
    // The act's server identifier as loaded (sent as id_sql and id_deces_sql).
    QString idSql() const { return m_idSql; }
    const std::optional<Row>& layoutRow() const { return m_layout; }
    // The update's 42 fields as the form holds them now.
    Fields updateFields() const;
    // The documents' 54 fields as the form holds them now.
    Fields _buildPdfBody() const;

private:
    void buildForm();
    QCoro::Task<void> _chargerDonneesCompletes();
    QCoro::Task<void> _sauvegarderModification();
    void _afficherCopiePDF();
    void _afficherExtraitPDF();
    void setTypeActe(const QString& type);
    void setSituation(const QString& situation);

    const QJsonObject m_decesData;
    FormKit::Form* m_form = nullptr;
    QWidget* m_mariageRow = nullptr;
    QWidget* m_declarantBody = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
    QString m_idSql;
    QList<Row> m_signataires;
    std::optional<Row> m_mairie;
    std::optional<Row> m_layout;
};
