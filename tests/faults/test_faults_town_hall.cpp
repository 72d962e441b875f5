// The town-hall record's load and save against every bad answer of the shared table, and each left while its
// answer never comes.
#include "fault_checks.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/admin/config_mairie.h"
#include "widgets/theme.h"

#include <QHash>
#include <QTest>

namespace {

const QString kLoad = QStringLiteral("get_mairie_infos.php");
const QString kSave = QStringLiteral("update_mairie_infos.php");

// What the server holds for town hall 7.
QJsonObject serverRecord() {
    QJsonObject o{{"status", "success"}, {"mairie_id", 7}, {"code_registre", "SRV-7"}, {"logo_path", "uploads/l7.png"}};
    for (const char* key : {"region", "province", "departement", "commune", "nom_mairie"})
        o.insert(QLatin1String(key), QStringLiteral("Serveur ") + QLatin1String(key));
    return o;
}

// The row an earlier visit left, with the cached logo that the letterheads use.
Row earlierRow() {
    return {{"mairie_id", 7},
            {"nom_mairie", "Mairie de Réo"},
            {"code_registre", "LOC-7"},
            {"logo_data", "iVBORw0KGgo="},
            {"is_synced", 0}};
}

QList<Row> townHallRows(AdminWorld& w) {
    return w.db()->select("SELECT * FROM mairie_config ORDER BY mairie_id");
}

// The screen once its load and its logo's fetch have ended; null when they did not.
ConfigMairePage* openLoaded(AdminWorld& w) {
    auto* page = w.open<ConfigMairePage>();
    QLabel* logo = page->findChild<QLabel*>("logoFrame");
    const bool ready = QTest::qWaitFor(
        [&] { return !page->isLoading() && page->isLoaded() && logo->property("logoState").toString() != u"loading"; },
        20000);
    return ready ? page : nullptr;
}

struct Said {
    QString text;
    QColor colour;
};

// What the save says on each answer: a failed request in red, an answer without success in orange with the
// server's message or "Erreur", a success in green.
Said saveSays(const QString& fault) {
    const Said unreadable{"❌ Réponse invalide du serveur", Theme::error};
    const Said refused{"Erreur", Theme::warning};
    const Said synced{"✅ Synchronisation réussie", Theme::success};
    const QHash<QString, Said> said{
        {"unreachable", {"❌ Connexion refusée par le serveur", Theme::error}},
        {"timeout", {"❌ Délai d'attente dépassé", Theme::error}},
        {"empty_body", unreadable},
        {"not_json", unreadable},
        {"http500_html", refused},
        {"json_null", refused},
        {"json_array", refused},
        {"json_wrong_kinds", refused},
        {"status_error_no_message", refused},
        {"http500_json", {"Erreur serveur", Theme::warning}},
        {"success_id_empty", synced},
        {"success_id_zero", synced},
        {"success_id_true", synced},
        {"success_id_list", synced},
        // The logo's address, which the local row takes, is no text.
        {"success_wrong_kinds", unreadable},
    };
    if (!said.contains(fault)) qFatal("no notice decided for %s", qPrintable(fault));
    return said.value(fault);
}

} // namespace

class TestFaultsTownHall : public FaultTestBase, ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    // The load reads the record and the town hall it names, so every case fails it: the screen falls back on
    // the row an earlier visit stored, says nothing, and stores nothing; without a row it says in red that
    // nothing was loaded and keeps its save off.
    void load_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("earlier");
        for (const FaultCase& c : faultCases()) {
            QTest::newRow(qPrintable(c.name + " / earlier row")) << c.name << true;
            QTest::newRow(qPrintable(c.name + " / empty table")) << c.name << false;
        }
    }
    void load() {
        QFETCH(QString, fault);
        QFETCH(bool, earlier);
        QVERIFY(faultFails(fault, FaultReads::Id));
        AdminWorld w;
        if (earlier) w.db()->insertOrReplace("mairie_config", earlierRow());
        const QList<Row> before = townHallRows(w);
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(w.server, kLoad, fault);
        w.shortTimeoutsOnTimeoutRow();
        auto* page = w.open<ConfigMairePage>();
        if (fault != "unreachable") QVERIFY(w.server.waitForRequest(kLoad));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);

        QCOMPARE(townHallRows(w), before);
        QVERIFY(Notices::history().isEmpty());
        QCOMPARE(w.nav.current(), page);
        auto* loadError = page->findChild<QLabel*>("loadError");
        if (earlier) {
            QCOMPARE(textOf(page, "code_registre"), QString("LOC-7"));
            QCOMPARE(textOf(page, "nom_mairie"), QString("Mairie de Réo"));
            QCOMPARE(page->recordId(), std::optional<qint64>(7));
            QVERIFY(!loadError->isVisible());
            QVERIFY(button(page, "saveButton")->isEnabled());
        } else {
            QCOMPARE(textOf(page, "code_registre"), QString());
            QVERIFY(loadError->isVisible());
            QVERIFY(loadError->text().startsWith("❌ Erreur : "));
            QVERIFY(!button(page, "saveButton")->isEnabled());
        }
    }

    // A load asks nothing before the screen is left: the screen goes at once and its answer changes nothing.
    void loadLeftWhilePending() {
        AdminWorld w;
        w.db()->insertOrReplace("mairie_config", earlierRow());
        const QList<Row> before = townHallRows(w);
        w.server.hold(kLoad);
        auto* page = w.open<ConfigMairePage>();
        bool asked = true;
        leaveWhileHeld(
            w.server, kLoad, page, [] {}, &asked);
        RETURN_IF_FAILED();
        QVERIFY(!asked);
        QCOMPARE(townHallRows(w), before);
        QVERIFY(Notices::history().isEmpty());
    }

    // Only a save the server took is stored; whatever the answer, one notice says what became of it and the
    // screen offers the save again with the typed record.
    void save_data() { addFaultRows(); }
    void save() {
        QFETCH(QString, fault);
        const Said expected = saveSays(fault);
        // The save reads the status and the logo's address.
        const bool stored = !faultFails(fault, FaultReads::Members);
        QCOMPARE(expected.colour == Theme::success, stored);
        AdminWorld w;
        w.server.setJson(kLoad, serverRecord());
        auto* page = openLoaded(w);
        QVERIFY(page);
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(w.server, kSave, fault);
        w.shortTimeoutsOnTimeoutRow();
        type(page, "code_registre", "NEW-7");
        press(page, "saveButton");
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);

        QCOMPARE(Notices::history().size(), 1);
        QCOMPARE(Notices::last().text, expected.text);
        QCOMPARE(Notices::last().color, expected.colour);
        const QList<Row> rows = townHallRows(w);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("code_registre").toString(), QString(stored ? "NEW-7" : "SRV-7"));
        // None of these answers names a logo: a stored save keeps none.
        QCOMPARE(rows.first().value("logo_path").toString(), QString(stored ? "" : "uploads/l7.png"));
        QCOMPARE(w.nav.current(), page);
        QCOMPARE(textOf(page, "code_registre"), QString("NEW-7"));
        QVERIFY(button(page, "saveButton")->isEnabled());
    }

    // Leaving while the save is on its way asks first; after "QUITTER" its failure is still told, in red, and
    // nothing is stored.
    void saveLeftWhilePending() {
        AdminWorld w;
        w.server.setJson(kLoad, serverRecord());
        auto* page = openLoaded(w);
        QVERIFY(page);
        type(page, "code_registre", "NEW-7");
        bool asked = false;
        leaveWhileHeld(
            w.server, kSave, page, [page] { press(page, "saveButton"); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(asked);
        QCOMPARE(Notices::history().size(), 1);
        QVERIFY2(Notices::last().text.startsWith("❌ "), qPrintable(Notices::last().text));
        QCOMPARE(Notices::last().color, Theme::error);
        QCOMPARE(townHallRows(w).value(0).value("code_registre").toString(), QString("SRV-7"));
    }
};

VELTARO_TEST_MAIN(TestFaultsTownHall)
#include "test_faults_town_hall.moc"
