#pragma once
// The birth register: every birth act of the town hall, five filters, and per row printing and, for
// administrators and super-users, correction, marginal mentions and deletion.

#include "screens/registres/mention_dialog.h"
#include "screens/registres/register_list_page.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

class ListeNaissancesPage : public RegisterListPage {
    Q_OBJECT
public:
    explicit ListeNaissancesPage(QWidget* parent = nullptr);

    static RegisterList::Descriptor registerList();
    static MentionDialogConfig mentionDialog();

    QCoro::Task<void> _fetchNaissances() { return fetch(); }

protected:
    Send::Call listCall() const override;
    RegisterList::Fetched readList(const HttpResult& result, ListRows::ListAnswer answer) override;
};
