// The trial server's scripts of the non-remarriage, non-divorce and non-registration certificates: saves and
// updates land on the list's row, the spouse is kept apart, the registry searches cover every town hall.

#include "test_base.h"
#include "test_registry.h"
#include "trial_client.h"
#include "trial_server_process.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using trialclient::Answer;
using trialclient::Client;
using Pairs = QList<QPair<QString, QString>>;

// Drives a server process over its PHP-named scripts and checks what was stored by reading it back
// through other scripts, not by trusting the answer to the save. Qt Test runs init and cleanup
// around every test function and every data row, so no act or id carries over from one case to the
// next. The tests share one pattern: post an act, take its id from the answer, then read the list
// row or the spouse under that id. QCOMPARE and QVERIFY leave the test at the first failure, so
// the id is used only after the save reported success.
class TestCertificateScripts : public TestBase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Built from the path of m_dir, so it has to be created after the directory and released
    // before it.
    std::unique_ptr<TrialServerProcess> m_server;
    // Talks to the port that m_server reports, so it is only valid for the server of the current
    // case.
    std::unique_ptr<Client> m_client;

    // Reads the list of town hall 1 afresh on each call, so a row fetched before an update must be
    // fetched again. An unknown id gives an empty object, on which a "does not contain" check
    // would pass by itself; the tests therefore compare a real value of the row before they check
    // for an absent key.
    QJsonObject rowOf(const QString& id) {
        const QJsonArray rows = m_client->getScript("get_actes_divers.php?mairie_id=1").json().value("data").toArray();
        for (const QJsonValue& v : rows)
            if (QString::number(v.toObject().value("id_acte").toInteger()) == id) return v.toObject();
        return {};
    }
    // The number becomes text because the requests send ids as text. An answer with no numeric
    // id_acte gives "0", the same value the first saves send, so check the status before using the
    // result.
    static QString idOf(const Answer& a) { return QString::number(a.json().value("id_acte").toInteger()); }
    // An answer without a text status gives an empty string, which matches none of the expected
    // words.
    static QString status(const Answer& a) { return a.json().value("status").toString(); }

private slots:
    // The order matters: the server needs the directory's path and the client needs the server's
    // port. If the server is not running, QVERIFY2 reports its error output and returns before a
    // client is built.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TrialServerProcess>(m_dir->path());
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorOutput()));
        m_client = std::make_unique<Client>(m_server->port());
    }
    // Releases in the reverse order of init, so the directory outlives the server that was given
    // its path. Resetting an empty pointer does nothing, which covers an init that stopped
    // halfway.
    void cleanup() {
        m_client.reset();
        m_server.reset();
        m_dir.reset();
    }

    void nonRemariageRowCarriesTheDeceasedSpouseAndUpdatesWithoutTownHall() {
        // The act is sent with id_acte 0, and the id used from here on is the one in the answer.
        // The two dates differ on purpose: one is a full day-first date, the other a bare year.
        const Answer saved =
            m_client->postMultipart("save_non_remariage.php", Pairs{{"id_acte", "0"},
                                                                    {"mairie_id", "1"},
                                                                    {"numero_identifiant", "5/2025"},
                                                                    {"date_delivrance", "05/03/2025"},
                                                                    {"nom_complet", "KABORÉ Awa"},
                                                                    {"conjoint_nom", "ZONGO Paul"},
                                                                    {"date_deces", "1999"},
                                                                    {"officier_signataire", "SOME Ida"}});
        QCOMPARE(status(saved), QString("success"));
        const QString id = idOf(saved);
        QJsonObject row = rowOf(id);
        QCOMPARE(row.value("type_acte").toString(), QString("NON_REMARIAGE"));
        // The spouse is posted as conjoint_nom but listed as conjoint_decede, and the posted key
        // must not appear in the row as well.
        QCOMPARE(row.value("conjoint_decede").toString(), QString("ZONGO Paul"));
        QVERIFY(!row.contains("conjoint_nom"));
        // 05/03/2025 is read day first: 5 March, stored as 2025-03-05. A month-first reading would
        // give 2025-05-03 and fail here.
        QCOMPARE(row.value("date_delivrance").toString(), QString("2025-03-05"));
        // A year alone is accepted and comes back unchanged, not completed to a full date.
        QCOMPARE(row.value("date_deces").toString(), QString("1999"));

        // The request carries no mairie_id. rowOf looks only in the list of town hall 1, so
        // finding the row again also shows that the update left the act in its town hall.
        const Answer updated = m_client->postMultipart(
            "update_non_remariage.php",
            Pairs{{"id_acte", id}, {"nom_complet", "KABORÉ Awa"}, {"conjoint_nom", "ZONGO Pierre"}});
        QCOMPARE(status(updated), QString("success"));
        row = rowOf(id);
        QCOMPARE(row.value("conjoint_decede").toString(), QString("ZONGO Pierre"));
        // officier_signataire was not in the update request, so an omitted field must not be
        // blanked.
        QCOMPARE(row.value("officier_signataire").toString(), QString("SOME Ida")); // kept
        // An update for an id that has no act must report an error, not create one.
        QCOMPARE(status(m_client->postMultipart("update_non_remariage.php",
                                                Pairs{{"id_acte", "9999"}, {"nom_complet", "X"}})),
                 QString("error"));
    }

    // Follows one act through both entry steps, a correction and its deletion. The act itself is
    // read from the list, the spouse only through get_conjoint.php.
    void nonDivorceStepsKeepTheSpouseApart() {
        const Answer e1 = m_client->postMultipart("save_non_divorceE1.php", Pairs{{"id_acte", "0"},
                                                                                  {"mairie_id", "1"},
                                                                                  {"numero_identifiant", "8/2025"},
                                                                                  {"date_delivrance", "2025-01-05"},
                                                                                  {"nom_complet", "OUÉDRAOGO Ali"},
                                                                                  {"date_naissance", "1985-03-05"}});
        QCOMPARE(status(e1), QString("success"));
        const QString id = idOf(e1);
        // No spouse yet: success without data.
        Answer spouse = m_client->post("get_conjoint.php", {{"id_acte", id}});
        QCOMPARE(status(spouse), QString("success"));
        // Tests for the key itself, so an answer with a null or empty data would fail too.
        QVERIFY(!spouse.json().contains("data"));
        // Step 1 sent again with its id updates the same act.
        QCOMPARE(idOf(m_client->postMultipart(
                     "save_non_divorceE1.php",
                     Pairs{{"id_acte", id}, {"mairie_id", "1"}, {"nom_complet", "OUÉDRAOGO Ali Jean"}})),
                 id);

        // Step 2 refers to the act by the id from step 1 and does not send nom_complet again.
        const Answer e2 = m_client->postMultipart("save_non_divorceE2.php", Pairs{{"id_acte", id},
                                                                                  {"mairie_id", "1"},
                                                                                  {"nom_conjoint", "SANOU Mariam"},
                                                                                  {"profession_conjoint", "Couturière"},
                                                                                  {"domicile_conjoint", "Pô"},
                                                                                  {"date_mariage", "2010-06-12"},
                                                                                  {"lieu_mariage", "Ziniaré"},
                                                                                  {"nom_officier", "SOME Ida"},
                                                                                  {"qualite_officier", "Officier"}});
        QCOMPARE(status(e2), QString("success"));
        const QJsonObject row = rowOf(id);
        QCOMPARE(row.value("type_acte").toString(), QString("NON_DIVORCE"));
        // The name from the repeated step 1 is still there, so step 2 adds to the act without
        // clearing what it was not sent.
        QCOMPARE(row.value("nom_complet").toString(), QString("OUÉDRAOGO Ali Jean"));
        // The signing officer goes in as nom_officier and qualite_officier and is listed as
        // officier_signataire and qualite_signataire.
        QCOMPARE(row.value("officier_signataire").toString(), QString("SOME Ida"));
        QCOMPARE(row.value("qualite_signataire").toString(), QString("Officier"));
        // The row was shown to be filled just above, so this absence means that the spouse really
        // stays out of the list.
        QVERIFY(!row.contains("nom_conjoint"));
        spouse = m_client->post("get_conjoint.php", {{"id_acte", id}});
        const QJsonObject data = spouse.json().value("data").toObject();
        QCOMPARE(data.value("nom_conjoint").toString(), QString("SANOU Mariam"));
        QCOMPARE(data.value("profession").toString(), QString("Couturière"));
        QCOMPARE(data.value("domicile").toString(), QString("Pô"));
        // In the spouse's answer the marriage date and place come back under date_naissance and
        // lieu_naissance: the date_mariage 2010-06-12 sent in step 2 is read here, not a date of
        // birth.
        QCOMPARE(data.value("date_naissance").toString(), QString("2010-06-12"));
        QCOMPARE(data.value("lieu_naissance").toString(), QString("Ziniaré"));

        // The correction sends the whole act, the marriage's date as shown.
        QCOMPARE(status(m_client->postMultipart("update_non_divorce.php", Pairs{{"id_acte", id},
                                                                                {"mairie_id", "1"},
                                                                                {"nom_complet", "OUÉDRAOGO Ali"},
                                                                                {"nom_conjoint", "SANOU Awa"},
                                                                                {"date_mariage", "12/06/2011"},
                                                                                {"nom_officier", "ZONGO Marc"}})),
                 QString("success"));
        QCOMPARE(rowOf(id).value("officier_signataire").toString(), QString("ZONGO Marc"));
        // The spouse is requested again because data still holds the answer from before the
        // correction.
        const QJsonObject corrected =
            m_client->post("get_conjoint.php", {{"id_acte", id}}).json().value("data").toObject();
        QCOMPARE(corrected.value("nom_conjoint").toString(), QString("SANOU Awa"));
        // The correction sent 12/06/2011, day first, which becomes 2011-06-12; step 2 had sent its
        // date already in year-first form.
        QCOMPARE(corrected.value("date_naissance").toString(), QString("2011-06-12"));

        // Step 2 of an act that does not exist, and a deletion that takes the spouse along.
        QCOMPARE(status(m_client->postMultipart("save_non_divorceE2.php", Pairs{{"id_acte", "9999"}})),
                 QString("error"));
        // The same request returned a spouse just before, so the missing data afterwards comes
        // from the deletion.
        QCOMPARE(status(m_client->post("delete_acte_divers.php", {{"id_acte", id}})), QString("success"));
        QVERIFY(!m_client->post("get_conjoint.php", {{"id_acte", id}}).json().contains("data"));
    }

    // Qt Test pairs this table with the test of the same name without _data. The column names must
    // match the QFETCH names, and the column types theirs.
    void registrySearchesEveryTownHallByNameAndParents_data() {
        QTest::addColumn<QString>("radar");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("father");
        QTest::addColumn<QString>("mother");
        QTest::addColumn<bool>("found");
        // Letter case, including the accented é, and extra spaces do not count: "  kaboré   issa "
        // finds KABORÉ Issa. The mother is left empty although the saved birth has one, so an
        // empty parent does not narrow the search.
        QTest::newRow("birth, same name and parents") << "radar_naissance.php"
                                                      << "  kaboré   issa "
                                                      << "KABORÉ Paul"
                                                      << "" << true;
        // The name matches, so only the father can rule the act out.
        QTest::newRow("birth, other father") << "radar_naissance.php"
                                             << "KABORÉ Issa"
                                             << "ZONGO Paul"
                                             << "" << false;
        // Shares the family name with the saved birth and gives no parents: part of a name is not
        // enough.
        QTest::newRow("birth, other name") << "radar_naissance.php"
                                           << "KABORÉ Ali"
                                           << ""
                                           << "" << false;
        // An empty name must find nothing, unlike an empty parent, which is ignored.
        QTest::newRow("birth, no name") << "radar_naissance.php"
                                        << ""
                                        << ""
                                        << "" << false;
        // Here the mother is given and matches the saved death, while the father is left empty.
        QTest::newRow("death, same name") << "radar_deces.php"
                                          << "SANOU Awa"
                                          << ""
                                          << "TRAORÉ Awa" << true;
        // This name exists only in the saved death, so a hit would mean that the two registries
        // are mixed.
        QTest::newRow("death, not among births") << "radar_naissance.php"
                                                 << "SANOU Awa"
                                                 << ""
                                                 << "" << false;
    }
    // Both acts are saved for every row, so the rows that expect nothing still search registries
    // that hold an act.
    void registrySearchesEveryTownHallByNameAndParents() {
        QFETCH(QString, radar);
        QFETCH(QString, name);
        QFETCH(QString, father);
        QFETCH(QString, mother);
        QFETCH(bool, found);
        // The date is sent in three parts with the month as a French word, and the checks below
        // expect the parts back in that form.
        QCOMPARE(status(m_client->post("save_nouvelle_naissance.php", {{"mairie_id", "1"},
                                                                       {"nom_prenoms", "KABORÉ Issa"},
                                                                       {"jour_naissance", "5"},
                                                                       {"mois_naissance", "Mars"},
                                                                       {"annee_naissance", "1990"},
                                                                       {"lieu_naissance", "Ziniaré"},
                                                                       {"identifiant_acte", "12/1990"},
                                                                       {"pere_nom_prenoms", "KABORÉ Paul"},
                                                                       {"mere_nom_prenoms", "SAWADOGO Awa"}})),
                 QString("success"));
        QCOMPARE(status(m_client->post("save_nouveau_deces.php", {{"mairie_id", "1"},
                                                                  {"nom_prenoms", "SANOU Awa"},
                                                                  {"jour_deces", "2"},
                                                                  {"mois_deces", "Juin"},
                                                                  {"annee_deces", "2020"},
                                                                  {"lieu_deces", "Pô"},
                                                                  {"identifiant_acte", "3/2020"},
                                                                  {"nom_mere", "TRAORÉ Awa"}})),
                 QString("success"));
        // No town hall in the request: the search covers them all.
        const Answer a = m_client->post(radar.toLatin1().constData(),
                                        {{"nom_prenoms", name}, {"nom_pere", father}, {"nom_mere", mother}});
        // A search without a match is not an error: it answers 200 with status success and an
        // empty list, while a match changes the status to found.
        QCOMPARE(a.status, 200);
        QCOMPARE(status(a), found ? QString("found") : QString("success"));
        const QJsonArray records = a.json().value("records").toArray();
        // Exactly one record is expected. This also protects records.first() below, which must not
        // be called on an empty array.
        QCOMPARE(records.size(), found ? 1 : 0);
        if (!found) return;
        const QJsonObject r = records.first().toObject();
        // Births and deaths name their date and place fields differently, so this flag selects
        // both the key to read and the expected value.
        const bool birth = radar == "radar_naissance.php";
        QCOMPARE(r.value("nom_prenoms").toString(), birth ? QString("KABORÉ Issa") : QString("SANOU Awa"));
        QCOMPARE(r.value(birth ? "jour_naissance" : "jour_deces").toString(), birth ? QString("5") : QString("2"));
        QCOMPARE(r.value(birth ? "mois_naissance" : "mois_deces").toString(),
                 birth ? QString("Mars") : QString("Juin"));
        QCOMPARE(r.value(birth ? "lieu_naissance" : "lieu_deces").toString(),
                 birth ? QString("Ziniaré") : QString("Pô"));
        QCOMPARE(r.value("identifiant_acte").toString(), birth ? QString("12/1990") : QString("3/2020"));
        // Only checks that the record names its town hall; the search did not say which one.
        QVERIFY(!r.value("nom_mairie").toString().isEmpty());
    }

    // One script serves several kinds of act, so type_acte comes from the request on saving and
    // can be changed by an update.
    void nonInscriptionTakesItsTypeFromTheRequest() {
        const Answer saved = m_client->postMultipart("save_non_inscription.php", Pairs{{"id_acte", "0"},
                                                                                       {"mairie_id", "1"},
                                                                                       {"type_acte", "NON_INS_DECES"},
                                                                                       {"nom_complet", "ZONGO Ali"},
                                                                                       {"date_deces", "12/02/2001"},
                                                                                       {"pere_decede", "1"}});
        QCOMPARE(status(saved), QString("success"));
        const QString id = idOf(saved);
        QJsonObject row = rowOf(id);
        QCOMPARE(row.value("type_acte").toString(), QString("NON_INS_DECES"));
        // Day first again: 12/02/2001 is 12 February, hence 2001-02-12.
        QCOMPARE(row.value("date_deces").toString(), QString("2001-02-12"));
        // The flag must come back as the text "1"; toString on a JSON number would give an empty
        // string.
        QCOMPARE(row.value("pere_decede").toString(), QString("1"));
        QCOMPARE(status(m_client->postMultipart("update_non_inscription.php", Pairs{{"id_acte", id},
                                                                                    {"mairie_id", "1"},
                                                                                    {"type_acte", "NON_INS_NAISSANCE"},
                                                                                    {"nom_complet", "ZONGO Ali"}})),
                 QString("success"));
        // The same id now shows the other type, so the update changed the existing act.
        QCOMPARE(rowOf(id).value("type_acte").toString(), QString("NON_INS_NAISSANCE"));
        // CELIBAT is not a type this script accepts. The refusal must show both in the HTTP status
        // and in the body's status.
        const Answer wrong =
            m_client->postMultipart("save_non_inscription.php",
                                    Pairs{{"mairie_id", "1"}, {"type_acte", "CELIBAT"}, {"nom_complet", "ZONGO Ali"}});
        QCOMPARE(wrong.status, 400);
        QCOMPARE(status(wrong), QString("error"));
    }

    // The request gives the town hall's name but no mairie_id, and no act is saved first: the
    // documents are made from the posted fields alone.
    void documentsWithoutTownHall() {
        for (const char* script :
             {"apercu_non_remariage_pdf.php", "apercu_non_divorce_pdf.php", "apercu_non_inscription_pdf.php"}) {
            const Answer pdf = m_client->post(script, {{"mairie_nom", "Ziniaré"}, {"nom_complet", "KABORÉ Awa"}});
            QCOMPARE(pdf.status, 200);
            // A PDF file begins with %PDF, so an error text sent with status 200 would not pass.
            QVERIFY(pdf.body.startsWith("%PDF"));
        }
        // A request without fields is refused with 400 instead of giving a blank document.
        QCOMPARE(m_client->post("apercu_non_remariage_pdf.php", {}).status, 400);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included here,
// after the class.
VELTARO_TEST_GUILESS_MAIN(TestCertificateScripts)
#include "test_certificate_scripts.moc"
