// The town-hall screen: which record it asks for, what it writes locally, and the multipart save.
#include "admin_layout.h"
#include "answer_or_fault.h"
#include "faults.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "app/my_app.h"
#include "screens/admin/config_mairie.h"
#include "widgets/theme.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>


namespace {

// Answer of a successful lookup for the given id. Only mairie_id varies; tests that need a
// deviating answer copy the object and then insert or remove a member.
QJsonObject record(int id) {
    return QJsonObject{{"status", "success"},
                       {"message", "Mairie trouvée"},
                       {"mairie_id", id},
                       {"region", "Centre"},
                       {"province", "Kadiogo"},
                       {"departement", "Ouagadougou"},
                       {"commune", "Ouagadougou"},
                       {"nom_mairie", "Mairie de l'arrondissement 4"},
                       {"code_registre", "C-77"},
                       {"contact_orange", "70000000"},
                       {"contact_moov", ""},
                       {"contact_telecel", "58000000"},
                       {"logo_path", "uploads/logo_mairie_7.png"}};
}

// Seeds a row that differs from record() in region and nom_mairie, so a test can tell which source
// a value came from. is_synced starts at 0, and logo_data is a column record() has no member for,
// which makes any overwrite by a server answer visible.
void insertLocalRow(AdminWorld& w, int id, const QString& code) {
    w.db()->insertOrReplace("mairie_config", Row{{"mairie_id", id},
                                                 {"region", "Ancienne région"},
                                                 {"nom_mairie", "Mairie locale"},
                                                 {"code_registre", code},
                                                 {"logo_data", "iVBORw0KGgo="},
                                                 {"is_synced", 0}});
}

// Reads the whole row back from the database instead of asking the page, so the checks cover what
// was really stored.
Row localRow(AdminWorld& w, int id) {
    return w.db()->select("SELECT * FROM mairie_config WHERE mairie_id = ?", {id}).value(0);
}

// The key must be the object name of a QLineEdit below the page, because the result of findChild
// is dereferenced directly.
QString fieldText(QWidget* page, const QString& key) {
    return page->findChild<QLineEdit*>(key)->text();
}

// Opens the page and waits for a completed load. It returns nullptr on failure because QVERIFY
// expands to a plain return and cannot be used in a function that returns a pointer; callers
// therefore check the result with QVERIFY(page). The server answer has to be set before this call.
ConfigMairePage* openLoaded(AdminWorld& w) {
    auto* page = w.open<ConfigMairePage>();
    // The end of loading does not prove that something was loaded, so both states are required.
    // qWaitFor keeps the event loop running, which lets the reply arrive meanwhile.
    if (!QTest::qWaitFor([&] { return !page->isLoading() && page->isLoaded(); }, 20000)) return nullptr;
    return page;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs each slot with the "_data"
// slot of the same name, running it once per row. Each test builds its own AdminWorld and prepares
// rows and answers before opening the page, because opening it triggers the request.
class TestConfigMairie : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    void asksForTheTownHallHeldLocally_data() {
        QTest::addColumn<int>("localId"); // 0: no local row
        QTest::addColumn<int>("mairieId");
        QTest::addColumn<QString>("asked"); // "" = no request
        // The id given to AdminWorld is only the fallback: with row 3 stored locally and 7
        // configured, 3 is asked for. Without a local row it is 7, and with 0 on both sides no
        // request goes out.
        QTest::newRow("local row wins") << 3 << 7 << "3";
        QTest::newRow("empty table") << 0 << 7 << "7";
        QTest::newRow("nothing to ask") << 0 << 0 << "";
    }
    void asksForTheTownHallHeldLocally() {
        QFETCH(int, localId);
        QFETCH(int, mairieId);
        QFETCH(QString, asked);
        AdminWorld w(mairieId);
        if (localId) insertLocalRow(w, localId, "L");
        // The answer must carry the id that was asked for, since an answer for another town hall
        // is not accepted. For the row without a request, toInt() gives 0 and the answer stays
        // unused.
        w.server.setJson("get_mairie_infos.php", record(asked.toInt()));
        // The last row has nothing to load, so this waits only for loading to end instead of using
        // openLoaded().
        auto* page = w.open<ConfigMairePage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        if (asked.isEmpty()) {
            // Gives a late request time to show up; a count of 0 taken at once would prove little.
            QTest::qWait(50);
            QCOMPARE(w.server.count("get_mairie_infos.php"), 0);
            QVERIFY(fieldText(page, "code_registre").isEmpty());
            // Nothing was loaded: saving stays off and the screen says so.
            QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
            QVERIFY(!page->findChild<QPushButton*>("saveButton")->isEnabled());
            return;
        }
        QCOMPARE(w.server.last("get_mairie_infos.php").queryValue("mairie_id"), asked);
        QCOMPARE(fieldText(page, "code_registre"), QString("C-77"));
        QVERIFY(page->findChild<QPushButton*>("saveButton")->isEnabled());
    }

    void serverRecordIsShownAndStoredKeepingTheLogo() {
        AdminWorld w;
        insertLocalRow(w, 7, "OLD");
        w.server.setJson("get_mairie_infos.php", record(7));
        // The image is fetched by a separate request, so it needs its own answer beside the
        // record.
        w.server.setAnswer("logo_mairie_7.png", FakeAnswer{200, pngBytes(), "image/png"});
        auto* page = openLoaded(w);
        QVERIFY(page);
        QCOMPARE(fieldText(page, "region"), QString("Centre"));
        QVERIFY(page->findChild<QLineEdit*>("region")->isReadOnly());
        QVERIFY(page->findChild<QLineEdit*>("nom_mairie")->isReadOnly());
        QVERIFY(!page->findChild<QLineEdit*>("code_registre")->isReadOnly());
        QCOMPARE(fieldText(page, "contact_telecel"), QString("58000000"));
        QCOMPARE(page->logoAddress(), std::optional<QString>(w.server.apiBase() + "/uploads/logo_mairie_7.png"));
        // The logo arrives after the record, so a loaded page may not show it yet and the state
        // needs its own wait.
        QTRY_COMPARE_WITH_TIMEOUT(page->findChild<QLabel*>("logoFrame")->property("logoState").toString(),
                                  QString("url"), 20000);

        // The answer is merged into the existing row: columns it supplies replace "OLD" and the
        // old region, and is_synced goes from 0 to 1. Replacing the whole row would drop
        // logo_data, which the answer does not contain.
        const Row row = localRow(w, 7);
        QCOMPARE(row.value("code_registre").toString(), QString("C-77"));
        QCOMPARE(row.value("region").toString(), QString("Centre"));
        QCOMPARE(row.value("contact_moov").toString(), QString(""));
        QCOMPARE(row.value("logo_path").toString(), QString("uploads/logo_mairie_7.png"));
        QCOMPARE(row.value("is_synced").toInt(), 1);
        // The cached logo that the menu and the documents use stays.
        QCOMPARE(row.value("logo_data").toString(), QString("iVBORw0KGgo="));
    }

    void logoAddressRule() {
        AdminWorld w;
        // A full address passes through unchanged, while a relative path is joined to the API base
        // with one slash.
        QCOMPARE(AdminRules::logoAddress("https://cdn.example.bf/l.png"), QString("https://cdn.example.bf/l.png"));
        QCOMPARE(AdminRules::logoAddress("uploads/l.png"), w.server.apiBase() + "/uploads/l.png");
    }

    void logoThatCannotBeLoadedShowsBroken() {
        AdminWorld w;
        w.server.setJson("get_mairie_infos.php", record(7));
        // The record loads normally and only the image request fails with 404. A missing picture
        // must not block editing, so saving stays enabled.
        w.server.setJsonText("logo_mairie_7.png", "pas une image", 404);
        auto* page = openLoaded(w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->findChild<QLabel*>("logoFrame")->property("logoState").toString(),
                                  QString("broken"), 20000);
        QVERIFY(page->findChild<QPushButton*>("saveButton")->isEnabled());
    }

    void unusableAnswerFallsBackToTheLocalRow_data() {
        QTest::addColumn<QString>("fault"); // a shared fault, or "" for the answer below
        QTest::addColumn<QByteArray>("answer");
        // The page asks for 7, so a well-formed record for 9 must be rejected as well.
        QJsonObject other = record(9);
        QJsonObject unnamed = record(7);
        unnamed.remove("mairie_id");
        QJsonObject wrongKind = record(7);
        // Puts an object where a string belongs; one such member makes the whole answer unusable,
        // not just that field.
        wrongKind.insert("commune", QJsonObject{{"nom", "x"}});
        QJsonObject error = record(7);
        error.insert("status", "error");
        const auto text = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
        QTest::newRow("another town hall") << QString() << text(other);
        QTest::newRow("no mairie_id") << QString() << text(unnamed);
        QTest::newRow("member of the wrong kind") << QString() << text(wrongKind);
        QTest::newRow("status error") << QString() << text(error);
        // Valid JSON, but not an object, so it gets past the parser and has to be caught
        // afterwards.
        QTest::newRow("json null") << QString() << QByteArray("null");
        QTest::newRow("not json") << "not_json" << QByteArray();
        QTest::newRow("http 500") << "http500_json" << QByteArray();
        QTest::newRow("timeout") << "timeout" << QByteArray();
    }
    void unusableAnswerFallsBackToTheLocalRow() {
        QFETCH(QString, fault);
        QFETCH(QByteArray, answer);
        AdminWorld w;
        insertLocalRow(w, 7, "LOCAL-1");
        answerOrFault(w.server, "get_mairie_infos.php", fault, answer);
        // Has to come before open(), since the request starts there.
        w.shortTimeoutsOnTimeoutRow();
        auto* page = w.open<ConfigMairePage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Exactly one request: a bad answer is not retried before the local row is used.
        QCOMPARE(w.server.count("get_mairie_infos.php"), 1);
        QCOMPARE(fieldText(page, "code_registre"), QString("LOCAL-1"));
        QCOMPARE(fieldText(page, "nom_mairie"), QString("Mairie locale"));
        QCOMPARE(page->recordId(), std::optional<qint64>(7));
        // The rejected answer must leave no trace: code and is_synced keep their seeded values,
        // and the count of 1 shows that the record for 9 was not added as a second row.
        const Row row = localRow(w, 7);
        QCOMPARE(row.value("code_registre").toString(), QString("LOCAL-1"));
        QCOMPARE(row.value("is_synced").toInt(), 0);
        QCOMPARE(w.db()->select("SELECT COUNT(*) AS n FROM mairie_config").value(0).value("n").toInt(), 1);
        // The fallback is silent; the user gets no notice.
        QVERIFY(Notices::history().isEmpty());
    }

    void saveSendsTheRecordAndTheLogoFile() {
        AdminWorld w;
        insertLocalRow(w, 7, "OLD");
        // A member missing from the answer is treated in two ways below: the form sends province
        // as an empty string, while the local column stays NULL.
        QJsonObject noProvince = record(7);
        noProvince.remove("province");
        w.server.setJson("get_mairie_infos.php", noProvince);
        w.server.setJson("update_mairie_infos.php",
                         QJsonObject{{"status", "success"}, {"logo_url", "uploads/logo_mairie_7.png"}});
        auto* page = openLoaded(w);
        QVERIFY(page);
        const QString logo = w.env.home() + "/logo test.png";
        {
            // The inner scope closes the file, so its bytes are on disk before the page reads
            // them.
            QFile f(logo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes());
        }
        // The reply has to be queued before the click, because the picker takes it while the click
        // is being handled.
        Dialogs::answerNextFile(logo);
        page->findChild<QPushButton*>("pickLogoButton")->click();
        // A picked file replaces the server address: logoFile() is set and logoAddress() becomes
        // empty, so only one source is active.
        QCOMPARE(page->logoFile(), std::optional<QString>(logo));
        QCOMPARE(page->logoAddress(), std::nullopt);
        QCOMPARE(page->findChild<QLabel*>("logoFrame")->property("logoState").toString(), QString("file"));
        // Outer spaces are trimmed before sending and inner ones kept: " C-9 " becomes "C-9" and "
        // 60 11 22 33 " becomes "60 11 22 33".
        page->findChild<QLineEdit*>("code_registre")->setText(" C-9 ");
        page->findChild<QLineEdit*>("contact_moov")->setText(" 60 11 22 33 ");
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("update_mairie_infos.php"), 1, 20000);
        const RecordedRequest req = w.server.last("update_mairie_infos.php");
        QVERIFY(req.contentType.startsWith("multipart/form-data"));
        // Compares the complete set, so an extra or missing field fails too. The read-only fields
        // are sent along with the editable ones.
        QCOMPARE(req.fields, (Fields{{"mairie_id", "7"},
                                     {"region", "Centre"},
                                     {"province", ""},
                                     {"departement", "Ouagadougou"},
                                     {"commune", "Ouagadougou"},
                                     {"nom_mairie", "Mairie de l'arrondissement 4"},
                                     {"code_registre", "C-9"},
                                     {"contact_orange", "70000000"},
                                     {"contact_moov", "60 11 22 33"},
                                     {"contact_telecel", "58000000"}}));
        QCOMPARE(req.files.size(), 1);
        QCOMPARE(req.files[0].name, QString("logo"));
        QCOMPARE(req.files[0].fileName, QString("logo test.png"));
        QCOMPARE(req.files[0].contentType, QString("application/octet-stream"));
        QCOMPARE(req.files[0].data, pngBytes());

        // The request count only shows that the server received the save. The notice and the local
        // row are checked once the page has finished handling the answer.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(lastNoticeText(), QString("✅ Synchronisation réussie"));
        QCOMPARE(Notices::last().color, Theme::success);
        const Row row = localRow(w, 7);
        QCOMPARE(row.value("code_registre").toString(), QString("C-9"));
        QVERIFY(row.value("province").isNull());
        QCOMPARE(row.value("logo_path").toString(), QString("uploads/logo_mairie_7.png"));
        QCOMPARE(row.value("logo_data").toString(), QString("iVBORw0KGgo="));
        // The preview keeps showing the picked file after the save instead of switching to the
        // stored address.
        QCOMPARE(page->findChild<QLabel*>("logoFrame")->property("logoState").toString(), QString("file"));
    }

    void saveOutcomes_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("answer");
        // The HTTP status accompanies a literal answer; rows that name a fault pass 0.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("logoPath"); // local logo_path afterwards
        // Success without logo_url empties the local logo_path, whereas the failing rows keep the
        // path stored by the load.
        QTest::newRow("success without logo_url") << QString() << QByteArray(R"({"status":"success"})") << 200
                                                  << "✅ Synchronisation réussie" << Theme::success << "";
        QTest::newRow("refused with message")
            << QString() << QByteArray(R"({"status":"error","message":"Code invalide"})") << 200 << "Code invalide"
            << Theme::warning << "uploads/logo_mairie_7.png";
        // The HTTP status outranks the body: "success" under 403 still counts as refused, and
        // without a message the notice falls back to "Erreur".
        QTest::newRow("refused under 403") << QString() << QByteArray(R"({"status":"success"})") << 403 << "Erreur"
                                           << Theme::warning << "uploads/logo_mairie_7.png";
        // An HTML page under 500 is reported as a refusal in the warning colour, not as an
        // unreadable answer like the next row.
        QTest::newRow("html 500") << "http500_html" << QByteArray() << 0 << "Erreur" << Theme::warning
                                  << "uploads/logo_mairie_7.png";
        QTest::newRow("not json") << "not_json" << QByteArray() << 0 << "❌ Réponse invalide du serveur" << Theme::error
                                  << "uploads/logo_mairie_7.png";
        QTest::newRow("timeout") << "timeout" << QByteArray() << 0 << "❌ Délai d'attente dépassé" << Theme::error
                                 << "uploads/logo_mairie_7.png";
    }
    void saveOutcomes() {
        QFETCH(QString, fault);
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        QFETCH(QString, logoPath);
        AdminWorld w;
        w.server.setJson("get_mairie_infos.php", record(7));
        answerOrFault(w.server, "update_mairie_infos.php", fault, answer, status);
        auto* page = openLoaded(w);
        QVERIFY(page);
        page->findChild<QLineEdit*>("code_registre")->setText("NEW");
        // Called after the load and before the click, so that it concerns the save and not the
        // opening request.
        w.shortTimeoutsOnTimeoutRow();
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("update_mairie_infos.php"), 1, 20000);
        // No file was picked, so no file part is sent even though the record has a logo.
        QVERIFY(w.server.last("update_mairie_infos.php").files.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(lastNoticeText(), notice);
        QCOMPARE(Notices::last().color, colour);
        const Row row = localRow(w, 7);
        // The success colour doubles as the flag for a stored save. Otherwise the row must still
        // hold "C-77" from the load, showing that "NEW" is written locally only after the server
        // accepts it.
        const bool stored = colour == Theme::success;
        QCOMPARE(row.value("code_registre").toString(), stored ? QString("NEW") : QString("C-77"));
        QCOMPARE(row.value("logo_path").toString(), logoPath);
    }

    void unreadableLogoStopsTheSave() {
        AdminWorld w;
        w.server.setJson("get_mairie_infos.php", record(7));
        auto* page = openLoaded(w);
        QVERIFY(page);
        // The path names a file that was never created, so picking works but reading it fails.
        Dialogs::answerNextFile(w.env.home() + "/absent.png");
        page->_pickImage();
        QCOMPARE(page->findChild<QLabel*>("logoFrame")->property("logoState").toString(), QString("broken"));
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QVERIFY(lastNoticeText().startsWith("❌ Impossible de lire le fichier logo"));
        QCOMPARE(Notices::last().color, Theme::error);
        QVERIFY(!page->isLoading());
        // The file is read before anything is sent, so a failure there ends the save without a
        // request and the page leaves its loading state.
        QCOMPARE(w.server.count("update_mairie_infos.php"), 0);
    }

    void cancelledPickerChangesNothing() {
        AdminWorld w;
        w.server.setJson("get_mairie_infos.php", record(7));
        auto* page = openLoaded(w);
        QVERIFY(page);
        // With no reply queued, the picker behaves as if cancelled. The address from the record
        // must survive, so the page may only clear it once a file has really been chosen.
        page->_pickImage(); // unanswered: cancelled
        QCOMPARE(page->logoFile(), std::nullopt);
        QVERIFY(page->logoAddress().has_value());
    }

    void registryCodeIsRequired() {
        AdminWorld w;
        w.server.setJson("get_mairie_infos.php", record(7));
        auto* page = openLoaded(w);
        QVERIFY(page);
        // Spaces alone count as empty because the check works on the trimmed text.
        page->findChild<QLineEdit*>("code_registre")->setText("   ");
        page->findChild<QPushButton*>("saveButton")->click();
        QCOMPARE(fieldError(page, "code_registre"), QString("Requis"));
        // The error appears at once, but a request could follow later, so the count is taken after
        // a short wait.
        QTest::qWait(50);
        QCOMPARE(w.server.count("update_mairie_infos.php"), 0);
        QVERIFY(!page->isLoading());
    }

    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // The two rows sit on either side of the breakpoint: 749 is still narrow, 750 is already
        // wide.
        QTest::newRow("749") << 749 << true;
        QTest::newRow("750") << 750 << false;
    }
    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        AdminWorld w;
        w.server.setJson("get_mairie_infos.php", record(7));
        auto* page = openLoaded(w);
        QVERIFY(page);
        AdminLayout::resizeTo(w, page, width);
        // A failed check inside resizeTo() only returns from that helper, so the test has to stop
        // itself before comparing positions.
        RETURN_IF_FAILED();
        // Positions are taken relative to the page, which makes widgets in different containers
        // comparable.
        const auto top = [page](const char* name) { return AdminLayout::posIn(page, name); };
        if (narrow) {
            QVERIFY(top("logoFrame").y() < top("region").y());            // logo above
            QVERIFY(top("contact_moov").y() > top("contact_orange").y()); // stacked
            QVERIFY(top("province").y() > top("region").y());
        } else {
            // In the wide layout the logo stands to the right of the fields, and fields of one row
            // share the same y.
            QVERIFY(top("logoFrame").x() > top("region").x());
            QCOMPARE(top("contact_moov").y(), top("contact_orange").y()); // in a row
            QCOMPARE(top("province").y(), top("region").y());
        }
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class definition.
VELTARO_TEST_MAIN(TestConfigMairie)
#include "test_config_mairie.moc"
