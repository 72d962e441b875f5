#pragma once
// One death act as the server holds it, read only, with its marginal mentions; its full copy and its extract.
// A load that failed or stopped keeps the documents off.

#include <QJsonObject>
#include <QList>

#include "screens/deces/stored_death_page.h"
#include "services/form_values.h"

class QLabel;

class ImprDecesPage : public StoredDeathPage {
    Q_OBJECT
public:
    explicit ImprDecesPage(QJsonObject decesData, QWidget* parent = nullptr);

    // The three mention texts by member (mention_rectification, mention_mort_bf, autres_mentions).
    const FormValues::Values& mentions() const { return m_mentions; }
    // The documents' 57 fields as the screen holds them now.
    Fields _buildPdfBody() override;

private:
    void buildForm();
    void showAct() override;
    void readRecord(const DeathRules::StoredAct& stored) override;

    QList<QWidget*> m_mentionBoxes;
    QList<QLabel*> m_mentionTexts;
    FormValues::Values m_mentions;
};
