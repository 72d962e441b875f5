#pragma once
// Every miscellaneous act of the town hall: search, correction by act type, deletion.

#include "screens/registres/register_list_page.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

class ListeActesDiversPage : public RegisterListPage {
    Q_OBJECT
public:
    explicit ListeActesDiversPage(QWidget* parent = nullptr);

    // The name of the correction screen registered for an act type (compared exactly); nullopt when none.
    static std::optional<QString> correctionScreenFor(const QString& typeActe);

    QCoro::Task<void> _initSessionAndLoad();
    QCoro::Task<void> _fetchActesFromServer() { return fetch(); }
    QCoro::Task<void> _handleEdit(QJsonObject row);
    QCoro::Task<void> _handleDelete(QJsonObject row);

    QList<QJsonObject> shownActes() const { return shownRows(); }

protected:
    Send::Call listCall() const override;
    RegisterList::Fetched readList(const HttpResult& result, ListRows::ListAnswer answer) override;
    void onAction(const QString& action, const RowRef& row) override;
};
