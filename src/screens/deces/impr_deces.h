#pragma once
// One death act as the server holds it, read only, with its marginal mentions; its full copy and its extract.
// A load that failed or stopped keeps the documents off.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "services/api.h"
#include "services/database_helper.h"
#include "services/form_values.h"
#include "widgets/form_kit.h"

class QLabel;

class ImprDecesPage : public FormKit::FormPage {
    Q_OBJECT
public:
    explicit ImprDecesPage(QJsonObject decesData, QWidget* parent = nullptr);

    FormKit::Form* form() const { return m_form; }
    // The three mention texts by member (mention_rectification, mention_mort_bf, autres_mentions).
    const FormValues::Values& mentions() const { return m_mentions; }
    const std::optional<Row>& layoutRow() const { return m_layout; }
    // The act's server identifier as read (sent as id_deces_sql).
    QString idDeces() const { return m_idDeces; }
    // The documents' 57 fields as the screen holds them now.
    Fields _buildPdfBody() const;

private:
    void buildForm();
    QCoro::Task<void> _chargerDonneesCompletes();
    void _afficherCopiePDF();
    void _afficherExtraitPDF();
    void showLoaded();

    const QJsonObject m_decesData;
    FormKit::Form* m_form = nullptr;
    QWidget* m_mariageRow = nullptr;
    QString m_idDeces;
    QList<QWidget*> m_mentionBoxes;
    QList<QLabel*> m_mentionTexts;
    FormValues::Values m_mentions;
    QList<Row> m_signataires;
    std::optional<Row> m_mairie;
    std::optional<Row> m_layout;
};
