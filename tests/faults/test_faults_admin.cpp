// The administration and menu requests that no screen test runs against the shared fault table: the extract
// layout's push and the dashboard counts.
#include "fault_checks.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/admin/format_extraits.h"
#include "screens/menu/menu_principal.h"
#include "widgets/theme.h"

#include <QTest>

namespace {

// Runs two background requests through each fault of the shared table and checks what is left on
// screen and in the local database. Both tests seed an AdminWorld, put the fault on one script of
// its fake server, act, then wait for the network to go idle before checking, since an earlier
// look could miss a late change. The push test derives its expected outcome from the fault's name,
// while the dashboard test expects the same untouched zeros for every fault and then a good
// refresh.
Row townHallSettings() {
    return Row{{"id", 1},
               {"mairie_id", 7},
               {"format_extrait", "A4"},
               {"afficher_sexe", 0},
               {"modele_selectionne", "Modèle 2"},
               {"marge_haut", 30.0},
               {"marge_bas", 20.0},
               {"marge_gauche", 15.0},
               {"marge_droite", 15.0},
               {"taille_titre", 16.0},
               {"taille_corps", 12.0},
               {"afficher_logo", 1},
               {"afficher_timbre", 0},
               {"alignement_timbre", "Gauche"},
               {"is_synced", 0}};
}

// The eight counts all differ, so a tile showing another tile's number, or year and total swapped,
// fails the comparison.
QJsonObject dashboard() {
    return {{"status", "success"},
            {"current_year", QJsonObject{{"naissances", 3}, {"mariages", 2}, {"deces", 1}, {"divers", 4}}},
            {"total", QJsonObject{{"naissances", 30}, {"mariages", 20}, {"deces", 10}, {"divers", 40}}}};
}

QStringList countsShown(MenuPrincipal* menu) {
    QStringList out;
    // The order here is that of the expected lists: with dashboard() the first tile reads "3 /
    // 30", year then total, and the last, statAutres, shows "divers" as "4 / 40".
    for (const char* id : {"statNaissances", "statMariages", "statDeces", "statAutres"})
        out << menu->findChild<QWidget*>(id)->findChild<QLabel*>("statValue")->text();
    return out;
}

// False if the sync or the counts are still running after 20 seconds; the network is waited for
// only once both have ended.
bool menuIdle(MenuPrincipal* menu) {
    return QTest::qWaitFor([menu] { return !menu->isSyncing() && !menu->isLoadingStats(); }, 20000) &&
           waitForNetworkIdle();
}

} // namespace

class TestFaultsAdmin : public FaultTestBase {
    Q_OBJECT

private Q_SLOTS:
    // The settings are saved locally whatever the push meets; only a push the server took marks them synced,
    // and the push says nothing on screen.
    void extractPush_data() { addFaultRows(); }
    void extractPush() {
        QFETCH(QString, fault);
        AdminWorld w;
        w.db()->insertOrReplace("extrait_config", townHallSettings());
        // The load gets an error so that the row inserted above, with is_synced at 0, stays the
        // one shown and the page starts unsynced.
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        auto* page = w.open<FormatExtraitsPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(!page->isSynced());
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(w.server, "sync_extrait_config.php", fault);
        // Below the late answer's delay, and long enough for the request to leave on a loaded machine.
        if (fault == "timeout") Api::setTimeoutScale(0.4);
        // Typed with a decimal comma; the stored value must come back as the number 12.5, in place
        // of the seeded 20.0.
        page->findChild<QLineEdit*>("marge_bas")->setText("12,5");
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        if (fault != "unreachable" && fault != "timeout") QVERIFY(w.server.waitForRequest("sync_extrait_config.php"));
        QVERIFY(waitForNetworkIdle());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Only the answer's status decides here, so an odd answer that still counts as a success
        // must mark both the page and the row synced.
        const bool synced = !faultFails(fault, FaultReads::Status);
        QTRY_COMPARE_WITH_TIMEOUT(page->isSynced(), synced, 20000);
        const Row row = w.db()->select("SELECT * FROM extrait_config WHERE mairie_id = 7").value(0);
        QCOMPARE(row.value("is_synced").toInt(), synced ? 1 : 0);
        QCOMPARE(row.value("marge_bas").toDouble(), 12.5);
        // Counted again now that the push has ended: the single notice is still the local save's,
        // so a failed push added none.
        QCOMPARE(Notices::history().size(), 1);
        QCOMPARE(lastNoticeText(), QString("✅ Configuration enregistrée"));
        QCOMPARE(w.nav.current(), page);
    }

    // The counts are a background load: whatever the server answers, the menu opens, says nothing, keeps the
    // counts it had, and the next refresh that succeeds shows them.
    void dashboardCounts_data() { addFaultRows(); }
    void dashboardCounts() {
        QFETCH(QString, fault);
        AdminWorld w;
        Params::userName = QStringLiteral("Awa Ouédraogo");
        w.server.setJson("get_mairie_info.php",
                         QJsonObject{{"status", "success"}, {"mairie", QJsonObject{{"nom_mairie", "Koudougou"}}}});
        w.server.setJson("get_extrait_config.php", QJsonObject{{"status", "success"}, {"format_extrait", "A5"}});
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(w.server, "get_stat_dashboard.php", fault);
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        auto* menu = new MenuPrincipal;
        w.nav.replaceAll(menu);
        QVERIFY(menuIdle(menu));
        if (fault != "unreachable") QVERIFY(w.server.count("get_stat_dashboard.php") >= 1);
        QVERIFY(menuIdle(menu));
        QCOMPARE(w.nav.current(), menu);
        QVERIFY(menu->findChild<QWidget*>("statsSection")->isVisible());
        QCOMPARE(countsShown(menu), (QStringList{"0 / 0", "0 / 0", "0 / 0", "0 / 0"}));
        QVERIFY(Notices::history().isEmpty());
        // No server is left to answer a refresh after this fault, so the recovery half is skipped.
        if (fault == "unreachable") return;
        Api::setTimeoutScale(1.0);
        w.server.setJson("get_stat_dashboard.php", dashboard());
        // Taken before the click, so that the wait below is met by the refresh's own request and
        // not by one from the menu's opening.
        const int before = w.server.count("get_stat_dashboard.php");
        menu->findChild<QAbstractButton*>("refreshButton")->click();
        QVERIFY(w.server.waitForRequest("get_stat_dashboard.php", before + 1));
        QVERIFY(menuIdle(menu));
        QCOMPARE(countsShown(menu), (QStringList{"3 / 30", "2 / 20", "1 / 10", "4 / 40"}));
        QVERIFY(Notices::history().isEmpty());
    }
};

VELTARO_TEST_MAIN(TestFaultsAdmin)
#include "test_faults_admin.moc"
