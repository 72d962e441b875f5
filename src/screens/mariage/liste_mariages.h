#pragma once
// The marriage register: every marriage act of the town hall, four filters (the regime matched exactly), and
// per row printing and, for administrators and super-users, correction, marginal mentions and deletion.

#include "widgets/mention_dialog.h"
#include "widgets/register_list_page.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

class ListeMariagesPage : public RegisterListPage {
    Q_OBJECT
public:
    explicit ListeMariagesPage(QWidget* parent = nullptr);

    static RegisterList::Descriptor registerList();
    static MentionDialogConfig mentionDialog();
    // What the consultation is opened with: id_mariage (the row's id_sql), then the row's members.
    static QJsonObject mariageData(const QJsonObject& row);

    QCoro::Task<void> _fetchMariages() { return fetch(); }
    QCoro::Task<void> _handlePrint(QJsonObject row);
    QCoro::Task<void> _handleEdit(QJsonObject row);
    QCoro::Task<void> _confirmDelete(QJsonObject row) { return deleteRow(row); }
    MentionDialog* _openMentionDialog(const RowRef& row);

protected:
    void onAction(const QString& action, const RowRef& row) override;
};
