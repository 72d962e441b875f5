#pragma once
// What the road tests of the registers (an act from the menu to the trial server and back) do alike: find a
// widget or stop, wait for the act's screen, open it from the drawer, go back to the menu.

#include "screen_world.h"

#include "machinery/navigator.h"
#include "machinery/pending.h"
#include "widgets/dialogs.h"

#include <QPointer>
#include <QTest>

namespace RoadSteps {

template <typename T> T* find(QWidget* in, const char* name) {
    T* w = in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!w) qFatal("no widget %s", name);
    return w;
}

// The screen of type Page on top, once loaded (fatal when it does not come).
template <typename Page> Page* loaded(TrialRoadWorld& world, int timeoutMs) {
    Page* page = world.current<Page>();
    if (!QTest::qWaitFor([page] { return !page->isLoading(); }, timeoutMs)) qFatal("still loading");
    return page;
}

// The menu's drawer entry "drawer" + id pressed (fatal when it is missing or off), its screen once loaded.
template <typename Page> Page* fromDrawer(TrialRoadWorld& world, const QString& id, int timeoutMs) {
    if (!world.openFromDrawer(id)) qFatal("no drawer entry %s, or it is off", qPrintable(id));
    return loaded<Page>(world, timeoutMs);
}

// Back from an act to the menu.
inline void backToMenu(Navigator* nav, QWidget* page) {
    QPointer<QWidget> p(page);
    // An act stopped as a duplicate is typed work not saved: leaving it is confirmed.
    if (Pending::unsaved(page)) Dialogs::answerNextWithButton(QStringLiteral("QUITTER"));
    QTest::mouseClick(find<QWidget>(page, "backButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(nav->current()->objectName(), QString("MenuPrincipal"), 20000);
}

} // namespace RoadSteps
