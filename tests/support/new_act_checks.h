#pragma once
// What the tests of the new-act screens (birth, marriage, death) do alike: the opening, leaving a field, the date
// check's moments, the duplicate check's answers and its dialog as the agent sees it, and the save pressed
// against the fake server's answers.
// A check fails the running test and returns; the test's remaining lines are its own.

#include "fake_server.h"
#include "faults.h"
#include "screen_world.h"
#include "widgets/controls.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace NewActChecks {

// The scripts one register's new-act screen posts to.
struct Scripts {
    QString verif;
    QString save;
};

// The centres and signatories of the town hall 7 that the new-act screens offer; ZONGO Ali signs as `delegue`.
inline void seedCentresAndSignatories(Database* d, const QString& delegue) {
    d->insertOrReplace("centres", {{"nom_centre", "Centre principal"}, {"code_centre", "C1"}, {"localisation", "x"}});
    d->insertOrReplace("centres", {{"nom_centre", "Centre secondaire"}, {"code_centre", "C2"}, {"localisation", "y"}});
    d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", delegue}, {"mairie_id", 7}});
    d->insertOrReplace("signataires", {{"nom", "SANOU Léa"}, {"fonction", "Maire"}, {"mairie_id", 7}});
}

// Each field filled with its own key between blanks: every text distinct, blanks kept.
inline Pairs ownKeys(const QStringList& keys) {
    Pairs values;
    for (const QString& key : keys)
        values.append(qMakePair(key, " " + key + " "));
    return values;
}

// The field loses the focus as when the agent tabs away (or the window is left).
inline void blur(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason) {
    QFocusEvent e(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(w, &e);
}

inline QStringList buttonTexts(QWidget* within) {
    QStringList out;
    for (QAbstractButton* b : within->findChildren<QAbstractButton*>())
        if (!b->isHidden()) out << b->text();
    return out;
}

inline QStringList visibleSectionTitles(QWidget* page) {
    QStringList titles;
    for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("sectionTitle")))
        if (l->isVisible()) titles << l->text();
    return titles;
}

// At the opening the officer is chosen by the rule in a new act (ZONGO Ali, who signs as `delegue`) and typed in
// archive entry, whose quality shows nothing chosen, as it is sent; no save is under way.
inline void checkOpeningOfficer(QWidget* page, bool archive, const QString& delegue) {
    QCOMPARE(page->findChild<FormKit::ChoiceBox*>("officier_nom") != nullptr, !archive);
    QCOMPARE(page->findChild<QLineEdit*>("officier_nom_saisi") != nullptr, archive);
    if (!archive) QCOMPARE(ScreenKit::choice(page, "officier_nom")->currentText(), QString("ZONGO Ali"));
    QCOMPARE(ScreenKit::choice(page, "officier_qualite")->value(), archive ? QString() : delegue);
    QCOMPARE(ScreenKit::choice(page, "officier_qualite")->currentText(), archive ? QString() : delegue);
    QVERIFY(!page->findChild<QWidget*>("savingBar")->isVisible());
}

// "Jugement" chosen after the declarant's name: section 4 shows the judgment instead of the declarant.
inline void checkJudgmentReplacesTheDeclarant(QWidget* page) {
    ScreenKit::edit(page, "declarant_nom_prenoms")->setText("KONÉ Ali");
    ScreenKit::choice(page, "type_acte")->choose("Jugement");
    QVERIFY(ScreenKit::edit(page, "jugement_num")->isVisible());
    QVERIFY(!ScreenKit::edit(page, "declarant_nom_prenoms")->isVisible());
    const QStringList titles = visibleSectionTitles(page);
    QVERIFY(titles.contains("4. JUGEMENT"));
    QVERIFY(!titles.contains("4. DÉCLARANT"));
}

inline QAbstractButton* saveButton(QWidget* page) {
    return page->findChild<QAbstractButton*>(QStringLiteral("saveButton"));
}

// The day, month and year fields of a date that the screen checks while the agent types it.
struct DateKeys {
    QString day;
    QString month;
    QString year;
};

// For a _data() function: the screen opened as a new act and as an archive entry.
inline void addArchiveRows() {
    QTest::addColumn<bool>("archive");
    QTest::newRow("new act") << false;
    QTest::newRow("archive entry") << true;
}

// For the date check's moments: what the agent does (see enterDate), the month set before it (choose-month: the
// month chosen), the day typed (type-day) or already there, the year, and the alerts the screen shows.
inline void addDateMomentColumns() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("alerts");
}
inline void addDateMomentRow(const char* tag, const QString& action, const QString& month, const QString& day,
                             const QString& year, const QStringList& alerts = {}) {
    QTest::newRow(tag) << action << month << day << year << alerts;
}

// The running row of the date check's moments.
struct DateMoment {
    QString action;
    QString month;
    QString day;
    QString year;
    QStringList alerts;
};
inline DateMoment fetchDateMoment() {
    QFETCH(QString, action);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, year);
    QFETCH(QStringList, alerts);
    return {action, month, day, year, alerts};
}

// Enters the date as a row of the date check's moments says: "type-day" and "type-year" type that field key
// by key, "choose-month" picks the month last, "leave-day", "leave-year" and "deactivate-year" (the window
// left) take the focus from the field; every other value is set without a check.
inline void enterDate(QWidget* page, const DateKeys& k, const DateMoment& m) {
    const QString& action = m.action;
    if (action != "choose-month") ScreenKit::choice(page, k.month)->setValue(m.month);
    if (action == "type-year") {
        ScreenKit::edit(page, k.day)->setText(m.day);
        QTest::keyClicks(ScreenKit::edit(page, k.year), m.year);
    } else {
        ScreenKit::edit(page, k.year)->setText(m.year);
    }
    if (action == "type-day")
        QTest::keyClicks(ScreenKit::edit(page, k.day), m.day);
    else if (action != "type-year")
        ScreenKit::edit(page, k.day)->setText(m.day);
    if (action == "choose-month") ScreenKit::choice(page, k.month)->choose(m.month);
    if (action == "leave-year") blur(ScreenKit::edit(page, k.year));
    if (action == "deactivate-year") blur(ScreenKit::edit(page, k.year), Qt::ActiveWindowFocusReason);
    if (action == "leave-day") blur(ScreenKit::edit(page, k.day));
}

// The duplicate check's answer that found these acts.
inline QByteArray found(const QJsonArray& records) {
    return QJsonDocument(QJsonObject{{"status", "found"}, {"records", records}}).toJson(QJsonDocument::Compact);
}

// Presses the save; true once it has ended within `timeoutMs`.
template <typename Page> bool saveUntilSettled(Page* page, int timeoutMs = 20000) {
    saveButton(page)->click();
    return QTest::qWaitFor([page] { return !page->isSaving(); }, timeoutMs);
}

// A user who may not override pressed the save: a dialog ends it without a notice; without one the act is saved.
template <typename Page> void checkDuplicateRefusal(FakeServer& server, const Scripts& s, Page* page, bool dialog) {
    QVERIFY(saveUntilSettled(page));
    QCOMPARE(Dialogs::shownTitles().contains("Acte similaire détecté"), dialog);
    QCOMPARE(server.count(s.save), dialog ? 0 : 1);
    QCOMPARE(Notices::history().isEmpty(), dialog);
    QCOMPARE(page->isSaved(), !dialog);
}

// A fault of the duplicate check never stops the save: no dialog, and the act saved unless the server is gone.
template <typename Page>
void checkFaultLetsTheSaveGoOn(FakeServer& server, const Scripts& s, Page* page, const QString& fault) {
    applyFault(server, s.verif, fault, false);
    QVERIFY(saveUntilSettled(page, 10000));
    QVERIFY(Dialogs::shownTitles().isEmpty());
    // Only a stopped server keeps the save itself from arriving.
    QCOMPARE(page->isSaved(), fault != "unreachable");
}

// What the duplicate dialog showed before it was answered.
struct DoublonSeen {
    QStringList buttons;
    QStringList cardLines;
    bool question = false;
    bool locked = false;
    QString overrideStyle; // of "ENREGISTRER QUAND MÊME"
};

// Answers the next duplicate dialog with `button`, noting what it showed in `seen`.
inline void answerDoublon(DoublonSeen* seen, const QString& button) {
    Dialogs::answerNext([seen, button](QDialog* d) {
        seen->buttons = buttonTexts(d);
        seen->question = d->findChild<QLabel*>("doublonQuestion") != nullptr;
        seen->locked = d->findChild<QWidget*>("doublonLocked") != nullptr;
        for (QWidget* card : d->findChildren<QWidget*>("doublonCard"))
            for (QLabel* l : card->findChildren<QLabel*>())
                seen->cardLines << l->text();
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            if (b->text() == "ENREGISTRER QUAND MÊME") seen->overrideStyle = b->styleSheet();
        clickButton(d, button);
    });
}

// For a _data() function: the roles, and whether each may save over a likely duplicate.
inline void addOverrideRoleRows(const char* otherCapitalsTag) {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("mayOverride");
    QTest::newRow("Administrateur") << "Administrateur" << true;
    QTest::newRow(otherCapitalsTag) << "SuperADMIN" << true;
    QTest::newRow("Super-Utilisateur") << "Super-Utilisateur" << false;
    QTest::newRow("Utilisateur") << "Utilisateur" << false;
    QTest::newRow("no role") << "" << false;
}

// The check found two acts; a role that may override saves anyway, the others can only close the dialog.
template <typename Page>
void checkDialogForRole(FakeServer& server, const Scripts& s, Page* page, bool mayOverride, DoublonSeen& seen,
                        const QStringList& cardLines) {
    answerDoublon(&seen, mayOverride ? "ENREGISTRER QUAND MÊME" : "FERMER");
    QVERIFY(saveUntilSettled(page));
    QCOMPARE(seen.buttons, mayOverride ? (QStringList{"FERMER", "ENREGISTRER QUAND MÊME"}) : QStringList{"FERMER"});
    QCOMPARE(seen.question, mayOverride);
    QCOMPARE(seen.locked, !mayOverride);
    QCOMPARE(seen.cardLines, cardLines);
    QCOMPARE(server.count(s.save), mayOverride ? 1 : 0);
    QCOMPARE(page->isSaved(), mayOverride);
}

// An administrator closing the dialog cancels the save, which can be pressed again.
template <typename Page>
void checkClosingTheDialogCancels(FakeServer& server, const Scripts& s, Page* page, const QByteArray& foundAnswer) {
    server.setJsonText(s.verif, foundAnswer);
    Dialogs::answerNextWithButton("FERMER");
    QVERIFY(saveUntilSettled(page));
    QCOMPARE(server.count(s.save), 0);
    QVERIFY(Notices::history().isEmpty());
    // The save can be pressed again.
    server.setJsonText(s.verif, R"({"status":"none"})");
    saveButton(page)->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
}

// The screen is destroyed while its duplicate dialog is open: nothing is sent, nothing said.
template <typename Page>
void checkClosedDuringDialog(FakeServer& server, const Scripts& s, Page* page, const QByteArray& foundAnswer) {
    server.setJsonText(s.verif, foundAnswer);
    QPointer<Page> p(page);
    Dialogs::answerNext([p](QDialog*) {
        if (p) p->deleteLater();
    });
    saveButton(page)->click();
    QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 20000);
    QTest::qWait(100);
    QCOMPARE(server.count(s.save), 0);
    QVERIFY(Notices::history().isEmpty());
}

// The save met `fault`: one notice, `notice`; the late answer of a time-out and the odd successes save.
template <typename Page>
void checkSaveFault(FakeServer& server, const Scripts& s, Page* page, const QString& fault, const QString& notice) {
    applyFault(server, s.save, fault, false);
    QVERIFY(saveUntilSettled(page, 10000));
    QCOMPARE(Notices::history().size(), 1);
    QCOMPARE(Notices::last().text, notice);
    const bool saved = fault == "timeout" || !faultFails(fault, FaultReads::Status);
    QCOMPARE(Notices::last().color, saved ? Theme::success : Theme::error);
    QCOMPARE(page->isSaved(), saved);
    QCOMPARE(saveButton(page)->text(), saved ? QString("ENREGISTRÉ") : QString("ENREGISTRER"));
}

// A refusal shows the server's message, as plain text.
template <typename Page> void checkRefusalAsPlainText(FakeServer& server, const Scripts& s, Page* page) {
    server.setJsonText(s.save, R"({"status":"error","message":"Identifiant <b>déjà</b> utilisé"})");
    saveButton(page)->click();
    QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
    QCOMPARE(Notices::last().text, QString("❌ Erreur: Identifiant <b>déjà</b> utilisé"));
    QCOMPARE(page->window()->template findChild<QLabel*>("notice")->textFormat(), Qt::PlainText);
}

// Presses the save while the duplicate check answers late; the save is under way, its bar shown.
template <typename Page> void checkSavingWithSlowCheck(FakeServer& server, const Scripts& s, Page* page) {
    FakeAnswer slow = FakeServer::jsonText(R"({"status":"none"})");
    slow.delayMs = 300;
    server.setAnswer(s.verif, slow);
    saveButton(page)->click();
    QVERIFY(page->isSaving());
    QVERIFY(page->template findChild<QWidget*>("savingBar")->isVisible());
}

// The save posted `body` after the check's `check`, then ended saved with `notice`.
template <typename Page>
void checkSavedWith(FakeServer& server, const Scripts& s, Page* page, const Fields& body, const Fields& check,
                    const QString& notice) {
    QCOMPARE(server.last(s.save).fields, body);
    QCOMPARE(server.last(s.save).method, QString("POST"));
    QVERIFY(server.last(s.save).contentType.startsWith("application/x-www-form-urlencoded"));
    // The duplicate check, before it, sends its nine keys trimmed.
    QCOMPARE(server.last(s.verif).fields, check);
    QCOMPARE(server.requests().last().script, s.save);
    QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
    QCOMPARE(Notices::last().text, notice);
    QCOMPARE(Notices::last().color, Theme::success);
    QCOMPARE(saveButton(page)->text(), QString("ENREGISTRÉ"));
    QVERIFY(!page->template findChild<QWidget*>("savingBar")->isVisible());
}

} // namespace NewActChecks
