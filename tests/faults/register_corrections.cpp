#include "register_corrections.h"

#include "fault_checks.h"
#include "held_checks.h"
#include "pending_form_world.h"

namespace CorrectionFaults {

using namespace PendingForms;

namespace {

// The death list reads itself again whatever its correction hands back: that correction hands back nothing.
bool handsBackTrue(const Screen& s) {
    return s.factory != QLatin1String("ModDecesPage");
}

// A screen whose load is run against the table: how it opens, what it reads, and whether it also saves.
struct Load {
    QString factory;
    ScreenArgs args;
    QString script;
    bool saves;
};

const QMap<QString, Load>& loads() {
    static const QMap<QString, Load> map{
        {"birth correction",
         {"ModNaissancePage", {{"naissanceData", QJsonObject{{"id_sql", 12}}}}, "sync_naissance.php", true}},
        {"birth consultation",
         {"ImprNaissancePage", {{"naissanceData", QJsonObject{{"id_sql", 12}}}}, "sync_naissance.php", false}},
        {"death correction", {"ModDecesPage", {{"decesData", QJsonObject{{"id_sql", 41}}}}, "sync_deces.php", true}},
        {"death consultation",
         {"ImprDecesPage", {{"decesData", QJsonObject{{"id_sql", 41}}}}, "sync_deces.php", false}},
        {"marriage correction", {"ModMariagePage", {{"mariageId", 17}}, "get_mariage.php", true}},
        {"marriage consultation",
         {"ImprMariagePage", {{"mariageData", QJsonObject{{"id_mariage", 17}}}}, "get_mariage.php", false}},
    };
    return map;
}

// Successes that bring no act, beside the shared table: a load exists for its act, so each is a failed load.
const QMap<QString, QByteArray>& actlessSuccesses() {
    static const QMap<QString, QByteArray> map{
        {"success_without_data", R"({"status":"success","message":"Acte trouvé"})"},
        {"success_data_empty", R"({"status":"success","message":"Acte trouvé","data":{}})"},
        {"success_data_null", R"({"status":"success","data":null})"},
        {"success_data_foreign", R"({"status":"success","data":{"inconnu":"x","id_naissance":null}})"},
    };
    return map;
}

FormKit::FormPage* create(const Load& l) {
    auto* page = qobject_cast<FormKit::FormPage*>(ScreenFactory::create(l.factory, l.args));
    if (!page) qFatal("no screen %s", qPrintable(l.factory));
    return page;
}

// The update pressed; true once its outcome is shown.
bool updateUntilOutcome(FormKit::FormPage* page) {
    Notices::clearHistory();
    NewActChecks::saveButton(page)->click();
    return QTest::qWaitFor([page] { return !Notices::history().isEmpty() && !page->isSaving(); }, 20000);
}

// The screen that `open` puts over a stand-in list, left by the agent while `script` holds the answer to
// what `press` sent (asked or not as `asks`): once the server stopped, the list is back and has heard that
// there is nothing to reload.
void leaveOverTheList(FormsWorld& w, const std::function<FormKit::FormPage*()>& open, const QString& script,
                      const std::function<void(FormKit::FormPage*)>& press, bool asks) {
    auto* list = new QWidget;
    w.nav.open(list);
    FormKit::FormPage* page = open();
    bool asked = !asks;
    leaveWhileHeld(
        w.server, script, page, [&press, page] { press(page); }, &asked);
    RETURN_IF_FAILED();
    QCOMPARE(asked, asks);
    QTRY_VERIFY_WITH_TIMEOUT(w.resumed, 20000);
    QCOMPARE(w.nav.current(), list);
    QCOMPARE(w.result, QVariant());
}

// The update of `screen` (a name of the pending-forms table) answered as `fault` says.
void update(const QString& screen, const QString& fault) {
    const Screen s = screens().value(screen);
    FormsWorld w;
    FormKit::FormPage* page = w.open(s);
    const QString typed = QStringLiteral("KABORÉ Alima");
    ScreenKit::type(page, s.nameKey, typed);
    const bool unreachable = fault == QLatin1String("unreachable");
    if (unreachable) Api::resetNetwork();
    applyFault(w.server, s.save, fault, false);
    const qsizetype before = w.server.requests().size();
    QVERIFY(updateUntilOutcome(page));
    // None of these updates has a time-out of its own, and none reads more than the status.
    const bool fails = FaultChecks::failsWithin(fault, FaultReads::Status, false);
    FaultChecks::checkLastNotice(fails, s.success);
    RETURN_IF_FAILED();
    QCOMPARE(Notices::history().size(), 1);
    if (fails) QVERIFY2(Notices::last().text.startsWith(s.failurePrefix), qPrintable(Notices::last().text));
    // One update of what was typed, then nothing: no retry, no reload over the typing.
    QCOMPARE(w.server.requests().size(), before + (unreachable ? 0 : 1));
    if (!unreachable) QCOMPARE(w.server.last(s.save).field(s.nameKey), typed);
    QCOMPARE(w.nav.current(), page);
    QVERIFY(!w.resumed);
    QCOMPARE(ScreenKit::textOf(page, s.nameKey), typed);
    QCOMPARE(s.stored(page), !fails);
    QCOMPARE(page->property("screenResult"), !fails && handsBackTrue(s) ? QVariant(true) : QVariant());
    if (!fails) return;

    // The update is offered again on the form as typed, and goes through once the server answers well.
    QVERIFY(HeldChecks::formEditable(page, s.nameKey));
    QVERIFY(NewActChecks::saveButton(page)->isEnabled());
    if (unreachable) return; // a stopped test server does not come back
    w.server.setJsonText(s.save, kSuccess);
    QVERIFY(updateUntilOutcome(page));
    FaultChecks::checkLastNotice(false, s.success);
    RETURN_IF_FAILED();
    QCOMPARE(w.server.last(s.save).field(s.nameKey), typed);
    QVERIFY(s.stored(page));
}

// The update of `screen` held while the agent leaves: asked, the outcome told on the window in red first,
// then the list hears that there is nothing to reload.
void updateNeverAnswers(const QString& screen) {
    const Screen s = screens().value(screen);
    FormsWorld w;
    leaveOverTheList(
        w, [&w, &s] { return w.open(s); }, s.save,
        [](FormKit::FormPage* page) { NewActChecks::saveButton(page)->click(); }, true);
    RETURN_IF_FAILED();
    // Told on the window first, then the list hears: nothing to reload.
    QCOMPARE(w.noticesAtResume, 1);
    QCOMPARE(Notices::history().size(), 1);
    FaultChecks::checkLastNotice(true, QString());
    RETURN_IF_FAILED();
    QVERIFY2(Notices::last().text.startsWith(s.failurePrefix), qPrintable(Notices::last().text));
}

// The load of `screen` (a name of loads()) answered as `fault` says: it fails, says so in red and keeps the
// saving and the documents off.
void failedLoad(const QString& screen, const QString& fault) {
    const Load l = loads().value(screen);
    FormsWorld w;
    if (actlessSuccesses().contains(fault))
        w.server.setJsonText(l.script, actlessSuccesses().value(fault));
    else
        applyFault(w.server, l.script, fault);
    FormKit::FormPage* page = create(l);
    w.nav.open(page);
    ScreenKit::waitLoaded(page);
    QVERIFY(!page->isLoaded());
    auto* line = page->findChild<QLabel*>("loadError");
    QVERIFY(line->isVisible());
    QVERIFY2(line->text().startsWith("❌ Erreur : chargement impossible ("), qPrintable(line->text()));
    QVERIFY2(line->text().endsWith(l.saves ? "). Enregistrement et documents désactivés." : "). Documents désactivés."),
             qPrintable(line->text()));
    if (auto* tabs = qobject_cast<FormKit::TabbedFormPage*>(page)) tabs->setCurrentTab(4);
    QStringList names{"copieButton", "extraitButton"};
    if (l.saves) names << "saveButton";
    for (const QString& name : names) {
        QPushButton* b = ScreenKit::button(page, qPrintable(name));
        QVERIFY2(!b->isEnabled(), qPrintable(name));
        b->click();
    }
    QVERIFY(waitForNetworkIdle());
    QCOMPARE(w.server.requests().size(), fault == "unreachable" ? 0 : 1);
    QVERIFY(Dialogs::shownTitles().isEmpty());
}

// A load held while the agent leaves: no question, the screen goes at once, and the end of its load shows
// nothing and hands nothing back.
void loadNeverAnswers(const QString& screen) {
    const Load l = loads().value(screen);
    FormsWorld w;
    // Held before the screen is made: its load leaves as it opens.
    const auto open = [&w, &l] {
        w.server.hold(l.script);
        return create(l);
    };
    leaveOverTheList(
        w, open, l.script, [&w](FormKit::FormPage* page) { w.awaitPush(page); }, false);
    RETURN_IF_FAILED();
    QVERIFY(waitForNetworkIdle());
    QVERIFY(Notices::history().isEmpty());
}

// The request of `screen`, an update or a load, held while the agent leaves.
void leftWhileHeld(const QString& screen) {
    if (loads().contains(screen))
        loadNeverAnswers(screen);
    else
        updateNeverAnswers(screen);
}

} // namespace

void addRows(const QString& registre, bool withLoads) {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("fault");
    const QString update = registre + QStringLiteral(" correction, update");
    const QStringList loaded{registre + QStringLiteral(" correction"), registre + QStringLiteral(" consultation")};
    QStringList answered{update};
    if (withLoads) answered << loaded;
    for (const QString& screen : answered)
        for (const FaultCase& c : faultCases())
            QTest::newRow(qPrintable(screen + QStringLiteral(" / ") + c.name)) << screen << c.name;
    // Every register's two loads, whether or not its own tests run the shared table on them.
    for (const QString& screen : loaded)
        for (const QString& name : actlessSuccesses().keys())
            QTest::newRow(qPrintable(screen + QStringLiteral(" / ") + name)) << screen << name;
    for (const QString& screen : QStringList{update} + loaded)
        QTest::newRow(qPrintable(screen + QStringLiteral(" / ") + heldFaultCase().name))
            << screen << heldFaultCase().name;
}

void run() {
    QFETCH(QString, screen);
    QFETCH(QString, fault);
    if (fault == heldFaultCase().name)
        leftWhileHeld(screen);
    else if (loads().contains(screen))
        failedLoad(screen, fault);
    else
        update(screen, fault);
}

void CorrectionTests::cleanup() {
    FaultTestBase::cleanup();
    Notices::clearHistory();
}

void CorrectionTests::faults_data() {
    addRows(m_registre, m_withLoads);
}

void CorrectionTests::faults() {
    run();
}

} // namespace CorrectionFaults

// Here, not in the target's file of mocs, which would compile them alone without the precompiled header.
#include "moc_register_corrections.cpp"
