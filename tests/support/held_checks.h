#pragma once
// Checks of a screen while one of its requests is held by the test server: every control the agent could try
// leaves the form and the server untouched.

#include "fake_server.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace HeldChecks {

// What a held request is released with when it fails: a refusal, and a page that is not JSON.
inline const QJsonObject kRefusal{{"status", "error"}, {"message", "Refus du serveur"}};
inline const FakeAnswer kNotJson{200, "oops", "text/html"};

// Types into every text, picks in every drop-down, ticks every box, taps every date and presses every button
// of `page` like the agent, but for the buttons named in `usable` (they are only checked to be on): nothing
// changes, no request leaves and no dialog opens.
inline void tryEveryControl(FakeServer& server, QWidget* page, const QStringList& usable = {}) {
    const qsizetype requestsBefore = server.requests().size();
    const qsizetype dialogsBefore = Dialogs::shownTitles().size();
    for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
        if (!e->isVisible()) continue;
        const QString before = e->text();
        QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        QTest::mouseClick(e, Qt::LeftButton); // a date opens its picker at a tap
        QTest::keyClicks(e, "x9");
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), before);
    }
    for (FormKit::ChoiceBox* c : page->findChildren<FormKit::ChoiceBox*>()) {
        if (!c->isVisible()) continue;
        const QString before = c->value();
        QTest::keyClick(c, Qt::Key_Down);
        QTest::keyClick(c, Qt::Key_Up);
        QTest::mouseClick(c, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY2(!c->view()->isVisible(), qPrintable(c->objectName()));
        QCOMPARE(c->value(), before);
    }
    for (QCheckBox* t : page->findChildren<QCheckBox*>()) {
        if (!t->isVisible()) continue;
        const bool before = t->isChecked();
        QTest::mouseClick(t, Qt::LeftButton);
        QTest::keyClick(t, Qt::Key_Space);
        QCOMPARE(t->isChecked(), before);
    }
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->objectName() == QLatin1String("backButton")) continue;
        if (usable.contains(b->objectName())) {
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
            continue;
        }
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName() + QStringLiteral(" ") + b->text()));
        b->click();
    }
    QCoreApplication::processEvents();
    QCOMPARE(server.requests().size(), requestsBefore);
    QCOMPARE(Dialogs::shownTitles().size(), dialogsBefore);
}

// The form takes typing again: its first visible text that the agent may type into.
inline bool formEditable(QWidget* page, const QString& key) {
    auto* e = page->findChild<QLineEdit*>(key);
    return e && !e->isReadOnly();
}

} // namespace HeldChecks
