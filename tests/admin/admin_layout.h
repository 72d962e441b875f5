#pragma once
// The administration screens' layout checks: the stack resized, and where a field then stands.

#include "screen_world.h"

#include <QPoint>
#include <QTest>
#include <QWidget>

namespace AdminLayout {

// The world's stack resized to `width` and the screen laid out again; the caller ends on RETURN_IF_FAILED().
inline void resizeTo(AdminWorld& w, QWidget* page, int width) {
    w.stack.resize(width, 900);
    QTRY_COMPARE_WITH_TIMEOUT(page->width(), width, 20000);
    QTest::qWait(20);
}

// Where the named child stands, from the screen's top left corner.
inline QPoint posIn(QWidget* page, const char* name) {
    return page->findChild<QWidget*>(name)->mapTo(page, QPoint(0, 0));
}

} // namespace AdminLayout
