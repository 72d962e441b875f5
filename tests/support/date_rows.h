#pragma once
// The rows of the registers' date-check tables (rule tests): a day, a month and a year as the agent left them,
// and the alert they give.

#include <QString>
#include <QTest>

namespace DateRows {

inline void addColumns() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("message"); // "" = no alert
}

inline void add(const char* tag, const QString& day, const QString& month, const QString& year,
                const QString& message) {
    QTest::newRow(tag) << day << month << year << message;
}

} // namespace DateRows
