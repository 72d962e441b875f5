#pragma once
// The base of a register list's screen test: the list opened as a role, or opened on the rows its test
// usually shows.

#include "screen_world.h"

#include <QJsonArray>

template <typename Page> class RegisterListTestOf : public RegisterListTestBase {
protected:
    // `list` is the list's script; `rows` the rows it usually answers.
    RegisterListTestOf(QString list, QJsonArray rows) : m_list(std::move(list)), m_rows(std::move(rows)) {}

    Page* openList(Server& server, const QString& role = QStringLiteral("Administrateur")) {
        return openRegisterList<Page>(server, role);
    }
    Page* openRows(Server& server, const QString& role = QStringLiteral("Administrateur")) {
        server.setJson(m_list, listAnswer(m_rows));
        return openList(server, role);
    }

private:
    QString m_list;
    QJsonArray m_rows;
};
