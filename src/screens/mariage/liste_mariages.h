#pragma once
// The marriage register: every marriage act of the town hall, four filters (the regime matched exactly), and
// per row printing and, for administrators and super-users, correction, marginal mentions and deletion.

#include "screens/registres/mention_dialog.h"
#include "screens/registres/register_list_page.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

class ListeMariagesPage : public RegisterListPage {
    Q_OBJECT
public:
    explicit ListeMariagesPage(QWidget* parent = nullptr);

    static RegisterList::Descriptor registerList();
    static MentionDialogConfig mentionDialog();

    QCoro::Task<void> _fetchMariages() { return fetch(); }
};
