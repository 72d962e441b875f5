#pragma once

#include "widgets/admin_list_kit.h"

// The agents of the workstation's town hall, kept on the server only.
class GestionUtilisateursPage : public AdminListPage {
    Q_OBJECT
public:
    explicit GestionUtilisateursPage(QWidget* parent = nullptr);

    QCoro::Task<void> _fetchUsersFromServer();
    void _showUserForm(const std::optional<QJsonObject>& row);
    QCoro::Task<void> _saveUserOnline(Fields values, bool isEdit);
    void _confirmDelete(const QJsonObject& row);
    QCoro::Task<void> _deleteUserOnline(QString userId);

protected:
    QCoro::Task<HttpResult> requestList(AbortHandle abort) override;
    AdminRules::ListAnswer readList(const HttpResult& r) override;
    QWidget* buildRow(const QJsonObject& row) override;
    void openForm(const std::optional<QJsonObject>& row) override { _showUserForm(row); }
};
