#pragma once

#include "screens/admin/admin_list_kit.h"

// The agents of the workstation's town hall, kept on the server only.
class GestionUtilisateursPage : public AdminListPage {
    Q_OBJECT
public:
    explicit GestionUtilisateursPage(QWidget* parent = nullptr);

    QCoro::Task<void> _fetchUsersFromServer();
    void _showUserForm(const std::optional<QJsonObject>& row);
    QCoro::Task<std::optional<AdminRules::Outcome>> _saveUserOnline(Fields values, bool isEdit);
    void _confirmDelete(const QJsonObject& row);
    QCoro::Task<void> _deleteUserOnline(QString userId);

protected:
    // The dialog, filled with what was typed (else the row) and the refusal when there is one.
    std::optional<FormKit::Values> askUser(const std::optional<QJsonObject>& row, const FormKit::Values& typed,
                                           const AdminRules::Outcome& refusal);
    Fields requestFields(const std::optional<QJsonObject>& row, const FormKit::Values& values);

    Send::Request<AdminRules::ListAnswer> listRequest() const override;
    QWidget* buildRow(const QJsonObject& row) override;
    void openForm(const std::optional<QJsonObject>& row) override { _showUserForm(row); }
};
