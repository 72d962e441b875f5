#pragma once

#include "screens/admin/admin_list_kit.h"

// The civil-status centres of the town hall, edited on the server only: the local table learns of a
// change at the next login.
class CentrePage : public AdminListPage {
    Q_OBJECT
public:
    explicit CentrePage(QWidget* parent = nullptr);

    QCoro::Task<void> _fetchCentresFromServer();
    void _showCentreForm(const std::optional<QJsonObject>& row);
    QCoro::Task<std::optional<AdminRules::Outcome>> _saveCentreOnline(Fields values, bool isEdit);
    void _confirmDelete(const QJsonObject& row);
    QCoro::Task<void> _deleteCentreOnline(QString centreId);
    // The glyph of a centre type; the office building for any other value or none.
    static QString _iconPourType(const std::optional<QString>& type);

protected:
    // The dialog, filled with what was typed (else the row) and the refusal when there is one.
    std::optional<FormKit::Values> askCentre(const std::optional<QJsonObject>& row, const FormKit::Values& typed,
                                             const AdminRules::Outcome& refusal);
    Fields requestFields(const std::optional<QJsonObject>& row, const FormKit::Values& values);

    Send::Request<AdminRules::ListAnswer> listRequest() const override;
    QWidget* buildRow(const QJsonObject& row) override;
    void openForm(const std::optional<QJsonObject>& row) override { _showCentreForm(row); }
};
