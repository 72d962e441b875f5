#pragma once
// The death register: every death act of the town hall as the server lists it, five filters, and per row its
// consultation and, for administrators and super-users, its correction, a marginal mention and its deletion.

#include "screens/registres/mention_dialog.h"
#include "screens/registres/register_list_page.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

class ListeDecesPage : public RegisterListPage {
    Q_OBJECT
public:
    // The drawer always opens the list with false; the request asks for 0 whatever it holds.
    explicit ListeDecesPage(bool isArchive = false, QWidget* parent = nullptr);

    static RegisterList::Descriptor registerList();
    static MentionDialogConfig mentionDialog();

    bool isArchive() const { return m_isArchive; }
    QCoro::Task<void> _fetchDeces() { return fetch(); }

private:
    const bool m_isArchive;
};
