#pragma once
// The birth register: every birth act of the town hall, five filters, and per row printing and, for
// administrators and super-users, correction, marginal mentions and deletion.

#include "widgets/mention_dialog.h"
#include "widgets/register_list_page.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

class ListeNaissancesPage : public RegisterListPage {
    Q_OBJECT
public:
    explicit ListeNaissancesPage(QWidget* parent = nullptr);

    static RegisterList::Descriptor registerList();
    static MentionDialogConfig mentionDialog();

    QCoro::Task<void> _fetchNaissances() { return fetch(); }
    QCoro::Task<void> _handlePrint(QJsonObject row);
    QCoro::Task<void> _handleEdit(QJsonObject row);
    QCoro::Task<void> _confirmDelete(QJsonObject row) { return deleteRow(row); }
    MentionDialog* _openMentionDialog(const RowRef& row);

protected:
    QCoro::Task<HttpResult> requestList(AbortHandle abort) override;
    RegisterList::Fetched readList(const HttpResult& result) override;
    void onAction(const QString& action, const RowRef& row) override;
};
