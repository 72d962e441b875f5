#pragma once
// Correcting a death act the server holds: the act is read back, shown in the death form, sent back whole, and
// its full copy and extract are offered. A load that failed or stopped keeps saving and documents off.

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include "screens/deces/stored_death_page.h"

class ModDecesPage : public StoredDeathPage {
    Q_OBJECT
public:
    ModDecesPage(QJsonObject decesData, bool isArchive, QWidget* parent = nullptr);

    // The update's 42 fields as the form holds them now.
    Fields updateFields();
    // The documents' 54 fields as the form holds them now.
    Fields _buildPdfBody() override;

private:
    void buildForm();
    void showAct() override;
    QCoro::Task<void> _sauvegarderModification();
    void setTypeActe(const QString& type);

    QWidget* m_declarantBody = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
};
