#pragma once
// What the fault-table tests of many requests share: rows crossing each request with every case, and the
// judgement of what the screen said.

#include "faults.h"
#include "screen_test_base.h"
#include "services/api.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

// A fault-table test class: the screen tests' set-up, and the program's own time-outs back after each row (a
// "timeout" row shortens them below the late answer's delay).
class FaultTestBase : public ScreenTestBase {
protected:
    void cleanup() override {
        Api::setTimeoutScale(1.0);
        ScreenTestBase::cleanup();
    }
};

// The same for a class that lives in one world (screen_world.h), begun before each row and ended after it.
template <typename World> class FaultWorldTestBase : public WorldTestBase<World> {
protected:
    void cleanup() override {
        Api::setTimeoutScale(1.0);
        WorldTestBase<World>::cleanup();
    }
};

namespace FaultChecks {

// The names of a table's requests, for addRequestRows(): the member `name` of each of its entries.
template <typename Entries, typename Name> QStringList namesOf(const Entries& entries, Name name) {
    QStringList names;
    for (const auto& e : entries)
        names << e.*name;
    return names;
}

// For a _data() function: an int column "request" (an index into `requestNames`) and the QString column
// "fault", a row "<name> / <case>" per request (those of `chosen`, or all when it is empty) and answered case.
inline void addRequestRows(const QStringList& requestNames, const QStringList& chosen = {}) {
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("fault");
    for (int i = 0; i < requestNames.size(); ++i)
        if (chosen.isEmpty() || chosen.contains(requestNames.at(i)))
            for (const FaultCase& c : faultCases())
                QTest::newRow(qPrintable(requestNames.at(i) + QStringLiteral(" / ") + c.name)) << i << c.name;
}

// For a _data() function: an int column "request" (an index into `requestNames`) and a row per request, for a
// case run once per request (the held answer).
inline void addRequestNameRows(const QStringList& requestNames) {
    QTest::addColumn<int>("request");
    for (int i = 0; i < requestNames.size(); ++i)
        QTest::newRow(qPrintable(requestNames.at(i))) << i;
}

// The "timeout" case answers a success late, without an id: a request without a time-out of its own waits for
// it, and fails on it only when it needs the id.
inline bool failsWithin(const QString& fault, FaultReads reads, bool hasTimeout) {
    if (fault == QLatin1String("timeout") && !hasTimeout) return reads == FaultReads::Id;
    return faultFails(fault, reads);
}

inline bool isRed(const QColor& c) {
    return c == Theme::error || c == Theme::darkRed;
}

// The last notice is a failure said in red ("❌ …" or "Erreur …"), or, when the request did not fail,
// `successNotice` in its colour.
inline void checkLastNotice(bool fails, const QString& successNotice, const QColor& successColour = Theme::success) {
    QVERIFY(!Notices::history().isEmpty());
    const Notice shown = Notices::last();
    if (fails) {
        QVERIFY2(shown.text.startsWith(QStringLiteral("❌ ")) || shown.text.startsWith(QStringLiteral("Erreur")),
                 qPrintable(shown.text));
        QVERIFY2(isRed(shown.color), qPrintable(shown.color.name()));
    } else {
        QCOMPARE(shown.text, successNotice);
        QCOMPARE(shown.color, successColour);
    }
}

} // namespace FaultChecks
