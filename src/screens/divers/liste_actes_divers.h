#pragma once
// Every miscellaneous act of the town hall: search, correction by act type, deletion.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;

class ListeActesDiversPage : public QWidget {
    Q_OBJECT
public:
    explicit ListeActesDiversPage(QWidget* parent = nullptr);

    // The correction screen of an act type (compared exactly); nullptr when it has none yet.
    using CorrectionMaker = std::function<QWidget*(const QJsonObject& acteData)>;
    static CorrectionMaker correctionScreenFor(const QString& typeActe);

    QCoro::Task<void> _initSessionAndLoad();
    QCoro::Task<void> _fetchActesFromServer();
    void _filterActes();
    QCoro::Task<void> _handleEdit(QJsonObject row);
    QCoro::Task<void> _handleDelete(QJsonObject row);

    const QList<QJsonObject>& shownActes() const { return m_shown; }
    bool isLoading() const { return m_busy > 0; }
    qint64 mairieIdentifier() const { return m_mairieId; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void setBusy(bool busy);
    void redraw();
    void fillTable();
    void applyWidth();

    QList<QJsonObject> m_all;
    QList<QJsonObject> m_shown;
    qint64 m_mairieId = 0;
    int m_busy = 0;
    int m_fetchGeneration = 0;
    QString m_loadError; // the last load's failure, "" once a load is accepted
    bool m_wide = false;

    QWidget* m_column = nullptr;
    QWidget* m_searchBox = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_card = nullptr;
    QLabel* m_empty = nullptr;
    QTableWidget* m_table = nullptr;
};
