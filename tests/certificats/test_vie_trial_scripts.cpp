// The trial server's residence, life-certificate and booklet scripts, run as a process and reached through
// the workstation's own request layer.
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_server_process.h"

#include "services/api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// The match goes through toInteger, which gives 0 for a member that is not an integer, so a row
// whose id_acte came back as text would not be found. With no match the result is an empty object:
// its members read as empty strings, and the caller's comparison fails there instead of crashing.
QJsonObject findActe(const QJsonArray& list, qint64 id) {
    for (const QJsonValue& v : list)
        if (v.toObject().value("id_acte").toInteger() == id) return v.toObject();
    return {};
}

// Serves as the base for the residence posts, with variants made through with(). The dates are
// written in several ways on purpose of the checks below: 05/03/2025 and 1/2/2020 are day first,
// 1985 is a bare year, 2010-01-09 is already ISO and quittance_date is empty. The id_acte of "0"
// asks for a new act.
const Fields kResidence{{"id_acte", "0"},
                        {"mairie_id", "1"},
                        {"identifiant_complet", "R-1/2025"},
                        {"date_delivrance", "05/03/2025"},
                        {"civilite_titulaire", "Mademoiselle"},
                        {"nom_complet_titulaire", "KABORÉ Awa"},
                        {"date_naissance", "1985"},
                        {"lieu_naissance", "Ouagadougou"},
                        {"domicile_titulaire", "Secteur 4"},
                        {"date_residence", "2010-01-09"},
                        {"profession_titulaire", "Commerçante"},
                        {"type_piece", "CNIB"},
                        {"num_piece", "B123"},
                        {"date_etablissement_piece", "1/2/2020"},
                        {"quittance_num", "Q-77"},
                        {"quittance_date", ""},
                        {"nom_officier", "ZONGO Marc"},
                        {"qualite_officier", "Officier de l'Etat Civil"}};

// Works on its own copy, so the constant lists passed in stay unchanged and calls can be nested.
// It replaces the value of a key that is already there; an absent key is not added, so a new field
// has to be appended or inserted by the caller.
Fields with(Fields fields, const QString& key, const QString& value) {
    for (auto& f : fields)
        if (f.first == key) f.second = value;
    return fields;
}

} // namespace

// Runs the PHP scripts in a real server process and talks to them through Api, so request
// encoding, script and stored data are checked together. Each test gets its own server and
// directory from init(), which lets tests count rows and predict ids. The usual path is a post
// that saves, then a separate read through the list or a details script, with the read compared to
// what was sent.
class TestVieTrialScripts : public TestBase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the directory, so member destruction, which runs in reverse order, also ends
    // the server before its directory is removed.
    std::unique_ptr<TrialServerProcess> m_server;

    // Needs a server created by init(), since the port is read from it on each call. The script
    // name is substituted last, so percent signs in it are not taken for placeholders, and it may
    // carry a query string, as get_actes_divers.php does.
    QString url(const QString& script) const {
        return QStringLiteral("http://127.0.0.1:%1/veltaro/api/%2").arg(m_server->port()).arg(script);
    }
    // Blocks on the coroutine while the event loop keeps running, so the tests can be written as
    // plain sequential steps. The flag picks the body encoding: the scripts are posted to as
    // multipart in some calls and as an ordinary form in others.
    HttpResult post(const QString& script, const Fields& fields, bool multipart = false) {
        return multipart ? QCoro::waitFor(Api::postMultipart(url(script), fields))
                         : QCoro::waitFor(Api::postForm(url(script), fields));
    }
    // A body that is not a JSON object becomes an empty object, so a missing "status" then shows
    // up as an empty string in the caller's checks.
    QJsonObject json(const HttpResult& r) { return r.jsonObject().value_or(QJsonObject{}); }
    // Returns the parsed answer even when the script refused, after logging the status and raw
    // body. It does not fail the test itself: a caller that depends on success has to check
    // something in the returned object or in a later read.
    QJsonObject ok(const HttpResult& r) {
        const QJsonObject o = json(r);
        if (r.status != 200 || o.value("status").toString() != "success")
            qWarning("refused: %d %s", r.status, r.body.constData());
        return o;
    }
    // Asks for town hall 1, the mairie_id the saved acts are posted with. An answer without a
    // "data" array gives an empty list.
    QJsonArray list() {
        return json(QCoro::waitFor(Api::get(url("get_actes_divers.php?mairie_id=1")))).value("data").toArray();
    }
    // A request the server must refuse with a JSON error.
    void refused(const HttpResult& r) {
        // The raw body is used as the failure message, so an unexpected success shows what the
        // script answered. A failed check returns from this helper, not from the test that called
        // it; the test is still recorded as failed.
        QVERIFY2(r.status >= 400, r.body.constData());
        const QJsonObject o = json(r);
        QCOMPARE(o.value("status").toString(), QString("error"));
        // The refusal has to carry a text as well as the error status, because an empty message
        // would leave the workstation with nothing to show.
        QVERIFY(!o.value("message").toString().isEmpty());
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so every row
    // starts on a new directory and server. The directory must exist first because the server is
    // given its path. If the process is not running, the failure prints its error output and the
    // test body is skipped.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TrialServerProcess>(m_dir->path());
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorOutput()));
    }
    // The order matters: the network layer is reset while the server still exists, then the
    // process ends, and the directory it was given is deleted last.
    void cleanup() {
        Api::resetNetwork();
        m_server.reset();
        m_dir.reset();
    }

    // The residence keys land on the list row's members; dates read as dates come back as yyyy-mm-dd.
    void residenceSavedListedUpdated() {
        // The prediction is read before saving and must equal the id the save then returns. Asking
        // does not reserve an id: the second query gives id + 1 because a save took place in
        // between.
        const QJsonObject next = json(QCoro::waitFor(Api::get(url("get_next_acte_id.php"))));
        const qint64 predicted = next.value("next_id").toInteger();
        QVERIFY(predicted > 0);
        const QJsonObject saved = ok(post("save_certificat_residence.php", kResidence, true));
        const qint64 id = saved.value("id_acte").toInteger();
        QCOMPARE(id, predicted);
        QCOMPARE(json(QCoro::waitFor(Api::get(url("get_next_acte_id.php")))).value("next_id").toInteger(), id + 1);

        QJsonObject row = findActe(list(), id);
        // The posted names and the listed names differ: identifiant_complet is read back as
        // numero_identifiant, nom_complet_titulaire as nom_complet, num_piece as piece_num and
        // nom_officier as officier_signataire. A change to either set of names breaks this
        // mapping.
        QCOMPARE(row.value("type_acte").toString(), QString("RESIDENCE"));
        QCOMPARE(row.value("numero_identifiant").toString(), QString("R-1/2025"));
        QCOMPARE(row.value("nom_complet").toString(), QString("KABORÉ Awa"));
        QCOMPARE(row.value("civilite").toString(), QString("Mademoiselle"));
        QCOMPARE(row.value("profession").toString(), QString("Commerçante"));
        QCOMPARE(row.value("domicile").toString(), QString("Secteur 4"));
        QCOMPARE(row.value("piece_num").toString(), QString("B123"));
        // Sent as 1/2/2020, read day first and padded: 1 February gives 2020-02-01. Reading it
        // month first would give 2020-01-02.
        QCOMPARE(row.value("piece_date").toString(), QString("2020-02-01"));
        QCOMPARE(row.value("date_delivrance").toString(), QString("2025-03-05"));
        QCOMPARE(row.value("date_residence").toString(), QString("2010-01-09"));
        // A bare year is not a full date, so it is kept as typed instead of being completed with a
        // made-up month and day.
        QCOMPARE(row.value("date_naissance").toString(), QString("1985"));
        QCOMPARE(row.value("quittance_num").toString(), QString("Q-77"));
        QCOMPARE(row.value("officier_signataire").toString(), QString("ZONGO Marc"));
        QCOMPARE(row.value("qualite_signataire").toString(), QString("Officier de l'Etat Civil"));

        // The update posts the whole set of residence fields again, with the real id in place of
        // "0" and two changed values, rather than just the changes.
        Fields update = with(kResidence, "id_acte", QString::number(id));
        update = with(update, "nom_complet_titulaire", "KABORÉ Awa Née SANKARA");
        update = with(update, "nom_officier", "SOME Ida");
        ok(post("update_residence.php", update, true));
        row = findActe(list(), id);
        QCOMPARE(row.value("nom_complet").toString(), QString("KABORÉ Awa Née SANKARA"));
        QCOMPARE(row.value("officier_signataire").toString(), QString("SOME Ida"));
        // One row after a save and an update proves that the update rewrote the act instead of
        // adding a second one. The count holds because this test started with a new server.
        QCOMPARE(list().size(), 1);

        // Updating an id that was not created must be refused, not turned into a new act.
        refused(post("update_residence.php", with(kResidence, "id_acte", "999"), true));
        // This id does exist, but it belongs to a RESIDENCE act, so the individual
        // life-certificate update must not accept it.
        refused(post("update_vie_individuel.php", with(kResidence, "id_acte", QString::number(id)), true));
    }

    // Three children through step 2, one removed by the update: the children read back as sent, apart from
    // the row, their dates as yyyy-mm-dd.
    void collectiveChildrenStoredApart() {
        // Step 1 carries the head of the certificate without officer or children; both come with
        // step 2. The ten pairs here matter later, where the update inserts a field by position.
        const Fields head{{"id_acte", "0"},
                          {"mairie_id", "1"},
                          {"numero_identifiant", "C-1"},
                          {"date_delivrance", "2025-01-05"},
                          {"civilite", "Monsieur"},
                          {"nom_complet", "ZONGO Paul"},
                          {"date_naissance", "1970"},
                          {"lieu_naissance", "Réo"},
                          {"profession", "Cultivateur"},
                          {"domicile", "Koudougou"}};
        const qint64 id = ok(post("save_vie_collectifE1.php", head, true)).value("id_acte").toInteger();
        QVERIFY(id > 0);
        // Step 1 again with the identifier updates the same act.
        QCOMPARE(ok(post("save_vie_collectifE1.php", with(head, "id_acte", QString::number(id)), true))
                     .value("id_acte")
                     .toInteger(),
                 id);
        // Adjacent literals join into one JSON array. In the middle one the escaped quotes survive
        // as JSON escapes, so the second child's name holds real quotation marks. The three birth
        // dates cover ISO, day first and a bare year, and the last child has empty texts for place
        // and act number.
        const QString three = R"([{"nom":"ZONGO Awa","nais":"2012-01-09","lieu":"Réo","sexe":"F","acte":"N-1"},)"
                              "{\"nom\":\"ZONGO \\\"Petit\\\" "
                              "Ali\",\"nais\":\"5/3/2014\",\"lieu\":\"Koudougou\",\"sexe\":\"M\",\"acte\":\"N-2\"},"
                              R"({"nom":"ZONGO Issa","nais":"2016","lieu":"","sexe":"M","acte":""}])";
        const Fields step2{{"id_acte", QString::number(id)},
                           {"mairie_id", "1"},
                           {"nom_officier", "ZONGO Marc"},
                           {"qualite_officier", "Officier de l'Etat Civil"},
                           {"enfants", three}};
        ok(post("save_vie_collectifE2.php", step2));
        // The short keys sent (nom, nais, lieu, sexe, acte) come back under longer names such as
        // nom_complet and numero_acte_etat_civil. The checks go by index, so the order of the list
        // must be kept.
        QJsonArray children = ok(post("get_enfants.php", {{"id_acte", QString::number(id)}})).value("data").toArray();
        QCOMPARE(children.size(), 3);
        const QJsonObject second = children.at(1).toObject();
        QCOMPARE(second.value("nom_complet").toString(), QString("ZONGO \"Petit\" Ali"));
        // Sent as 5/3/2014 and read day first, so 5 March becomes 2014-03-05.
        QCOMPARE(second.value("date_naissance").toString(), QString("2014-03-05"));
        QCOMPARE(second.value("lieu_naissance").toString(), QString("Koudougou"));
        QCOMPARE(second.value("sexe").toString(), QString("M"));
        QCOMPARE(second.value("numero_acte_etat_civil").toString(), QString("N-2"));
        QCOMPARE(children.at(2).toObject().value("date_naissance").toString(), QString("2016"));
        const QJsonObject row = findActe(list(), id);
        QCOMPARE(row.value("type_acte").toString(), QString("VIE_COLLECTIF"));
        QCOMPARE(row.value("officier_signataire").toString(), QString("ZONGO Marc"));
        // The list row must not carry the children; a reader gets them from get_enfants.php.
        QVERIFY(!row.contains("enfants"));

        // The update replaces the head and the children; dates as the correction shows them.
        Fields update = with(head, "id_acte", QString::number(id));
        // The same day as the head's 2025-01-05, now in the slashed form that the correction
        // screen shows, so the script has to accept both.
        update = with(update, "date_delivrance", "05/01/2025");
        // The head has ten pairs, so index 10 is its end: the children follow the head fields and
        // the officer pair is appended after them. Awa is left out of this list, which makes Ali
        // the first child.
        update.insert(10, {"enfants", R"([{"nom":"ZONGO Ali","nais":"05/03/2014","lieu":"Koudougou","sexe":"M",)"
                                      R"("acte":"N-2"},{"nom":"ZONGO Issa","nais":"2016","lieu":"","sexe":"M",)"
                                      R"("acte":""}])"});
        update << QPair<QString, QString>{"nom_officier", "SOME Ida"}
               << QPair<QString, QString>{"qualite_officier", "Officier de l'Etat Civil Délégué"};
        ok(post("update_vie_collectif.php", update, true));
        children = ok(post("get_enfants.php", {{"id_acte", QString::number(id)}})).value("data").toArray();
        // Two and not five: the new list takes the place of the three stored children instead of
        // being added to them.
        QCOMPARE(children.size(), 2);
        QCOMPARE(children.at(0).toObject().value("nom_complet").toString(), QString("ZONGO Ali"));
        QCOMPARE(children.at(0).toObject().value("date_naissance").toString(), QString("2014-03-05"));
        QCOMPARE(findActe(list(), id).value("officier_signataire").toString(), QString("SOME Ida"));

        // No child at all is a list too.
        ok(post("save_vie_collectifE2.php", with(step2, "enfants", "[]")));
        QCOMPARE(ok(post("get_enfants.php", {{"id_acte", QString::number(id)}})).value("data").toArray().size(), 0);
    }

    void badListsGetJsonError_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Three scripts with six kinds of bad list give 18 rows. The script name is part of each
        // row name, which keeps the names unique.
        for (const char* script :
             {"save_vie_collectifE2.php", "save_extrait_livretE2.php", "save_extrait_livretE3.php"}) {
            // The booklet's step 2 takes wives under "conjoints"; the other two scripts take
            // children under "enfants".
            const QString field = QString(script) == "save_extrait_livretE2.php" ? "conjoints" : "enfants";
            QTest::newRow(qPrintable(QString("%1 not JSON").arg(script))) << script << field << "[{nom:";
            QTest::newRow(qPrintable(QString("%1 an object").arg(script))) << script << field << R"({"nom":"A"})";
            QTest::newRow(qPrintable(QString("%1 texts").arg(script))) << script << field << R"(["A","B"])";
            // The JSON is valid here, but the members of an entry must be texts: the bare number
            // 12 is enough to have the list refused.
            QTest::newRow(qPrintable(QString("%1 a number inside").arg(script)))
                << script << field << R"([{"nom":"A","acte":12}])";
            QTest::newRow(qPrintable(QString("%1 a nested list").arg(script)))
                << script << field << R"([{"nom":["A"]}])";
            // An empty field name tells the test to leave the list out of the request altogether,
            // which differs from sending an empty list.
            QTest::newRow(qPrintable(QString("%1 missing").arg(script))) << script << QString() << QString();
        }
    }
    void badListsGetJsonError() {
        QFETCH(QString, script);
        QFETCH(QString, field);
        QFETCH(QString, text);
        const bool booklet = script.contains("livret");
        const Fields head{
            {"id_acte", "0"}, {"mairie_id", "1"}, {"numero_identifiant", "X-1"}, {"nom_complet", "ZONGO Paul"}};
        // Step 1 first creates a real act of the matching kind, so the refusal that follows cannot
        // come from an unknown id. The booklet's step is posted as a form and the collective one
        // as multipart.
        const qint64 id = ok(post(booklet ? "save_extrait_livretE1.php" : "save_vie_collectifE1.php", head, !booklet))
                              .value("id_acte")
                              .toInteger();
        Fields body{{"id_acte", QString::number(id)}, {"mairie_id", "1"}};
        if (!field.isEmpty()) body.append({field, text});
        refused(post(script, body));
        // Nothing was stored over the act's lists.
        const QJsonObject read = booklet ? ok(post("get_details_livret.php", {{"id_acte", QString::number(id)}}))
                                         : ok(post("get_enfants.php", {{"id_acte", QString::number(id)}}));
        QCOMPARE(read.value("status").toString(), QString("success"));
    }

    // The booklet: step 1 creates the act then updates its head; steps 2 and 3 replace the wives and children
    // of an existing act only; the details answer both lists with their own members.
    void bookletStepsAndDetails() {
        const Fields e1{{"id_acte", "0"},
                        {"mairie_id", "1"},
                        {"numero_identifiant", "L-1"},
                        {"date_delivrance", "05/03/2025"},
                        {"numero_livret", "LV-9"},
                        {"date_livret", "1999"},
                        {"lieu_livret", "Koudougou"},
                        {"civilite", ""},
                        {"nom_complet", "SAWADOGO Issa"},
                        {"date_naissance", "1960"},
                        {"lieu_naissance", "Réo"},
                        {"profession", "Maçon"},
                        {"domicile", "Secteur 2"},
                        {"nom_officier", "ZONGO Marc"},
                        {"qualite_officier", "Officier de l'Etat Civil"}};
        const qint64 id = ok(post("save_extrait_livretE1.php", e1)).value("id_acte").toInteger();
        QVERIFY(id > 0);
        // The list is valid but the act does not exist, so step 2 must refuse instead of creating
        // one. The next call checks the same for step 3 with an empty id.
        refused(post("save_extrait_livretE2.php", {{"id_acte", "9999"}, {"conjoints", "[]"}}));
        refused(post("save_extrait_livretE3.php", {{"id_acte", ""}, {"mairie_id", "1"}, {"enfants", "[]"}}));
        // Two wives, the second with a name and otherwise empty texts, which must be accepted.
        // This request goes without mairie_id, so the act's id alone has to be enough.
        ok(post("save_extrait_livretE2.php",
                {{"id_acte", QString::number(id)},
                 {"conjoints", R"([{"nom_complet":"OUEDRAOGO Awa","date_naissance":"7/3/1965","lieu_naissance":"Réo",)"
                               R"("acte_mariage":"M-1","date_mariage":"1985"},{"nom_complet":"KABORE Ada",)"
                               R"("date_naissance":"","lieu_naissance":"","acte_mariage":"","date_mariage":""}])"}}));
        ok(post("save_extrait_livretE3.php",
                {{"id_acte", QString::number(id)},
                 {"mairie_id", "1"},
                 {"enfants", R"([{"nom_complet":"SAWADOGO Ali","date_naissance":"1990-04-02","lieu_naissance":"Réo",)"
                             R"("acte_naissance":"N-5","date_acte_naissance":"03/04/1990"}])"}}));
        // Step 1 is sent again after the lists were stored. The details read below still hold two
        // wives and one child, so updating the head must leave both lists alone.
        ok(post("save_extrait_livretE1.php",
                with(with(e1, "id_acte", QString::number(id)), "nom_officier", "SOME Ida")));

        const QJsonObject details = ok(post("get_details_livret.php", {{"id_acte", QString::number(id)}}));
        // The wives are posted as "conjoints" but answered as "conjointes".
        const QJsonArray wives = details.value("conjointes").toArray();
        QCOMPARE(wives.size(), 2);
        // Comparing whole objects also catches an extra or a lost member. The name is answered as
        // nom_conjoint, 7/3/1965 becomes 1965-03-07, and the marriage year 1985 stays a bare year.
        QCOMPARE(wives.at(0).toObject(), (QJsonObject{{"nom_conjoint", "OUEDRAOGO Awa"},
                                                      {"date_naissance", "1965-03-07"},
                                                      {"lieu_naissance", "Réo"},
                                                      {"numero_acte_mariage", "M-1"},
                                                      {"date_mariage", "1985"}}));
        const QJsonArray children = details.value("enfants").toArray();
        QCOMPARE(children.size(), 1);
        // The child's date_acte_naissance of 03/04/1990 is answered as date_acte, 1990-04-03, and
        // acte_naissance as numero_acte_etat_civil.
        QCOMPARE(children.at(0).toObject(), (QJsonObject{{"nom_complet", "SAWADOGO Ali"},
                                                         {"date_naissance", "1990-04-02"},
                                                         {"lieu_naissance", "Réo"},
                                                         {"numero_acte_etat_civil", "N-5"},
                                                         {"date_acte", "1990-04-03"}}));
        const QJsonObject row = findActe(list(), id);
        QCOMPARE(row.value("type_acte").toString(), QString("LIVRET_FAMILLE"));
        QCOMPARE(row.value("numero_livret").toString(), QString("LV-9"));
        QCOMPARE(row.value("date_livret").toString(), QString("1999"));
        QCOMPARE(row.value("lieu_livret").toString(), QString("Koudougou"));
        QCOMPARE(row.value("officier_signataire").toString(), QString("SOME Ida"));
        QCOMPARE(row.value("date_delivrance").toString(), QString("2025-03-05"));
        refused(post("get_details_livret.php", {{"id_acte", "9999"}}));
    }

    // The documents that list rows answer a PDF, the booklet's correction preview without mairie_id too.
    void listDocumentsAnswerPdf_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("collective") << "apercu_vie_collectif_pdf.php"
                                    << "enfants"
                                    << R"([{"nom_complet":"ZONGO Ali","sexe":"M"}])";
        QTest::newRow("collective, no child") << "apercu_vie_collectif_pdf.php"
                                              << "enfants"
                                              << "[]";
        QTest::newRow("booklet") << "apercu_livret_pdf.php"
                                 << "conjointes"
                                 << R"([{"nom_complet":"OUEDRAOGO Awa"}])";
        // A preview is more lenient than a save: this cut-off JSON still has to give a document,
        // where the save scripts answer a broken list with an error.
        QTest::newRow("booklet, unreadable list") << "apercu_livret_pdf.php"
                                                  << "enfants"
                                                  << "[{";
    }
    void listDocumentsAnswerPdf() {
        QFETCH(QString, script);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // The same minimal body goes to both scripts, with just the list field changing from row
        // to row.
        const HttpResult r =
            post(script, {{"mairie_nom", "Mairie de Koudougou"}, {"chef_nom", "ZONGO Paul"}, {field, value}});
        QCOMPARE(r.status, 200);
        // A PDF file begins with these four characters, so an error page or JSON sent with status
        // 200 is caught here.
        QVERIFY(r.body.startsWith("%PDF"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// at the end; without that include the program does not link.
VELTARO_TEST_GUILESS_MAIN(TestVieTrialScripts)
#include "test_vie_trial_scripts.moc"
