// The trial server run as a process and driven over HTTP, as the workstation would.

#include "test_base.h"
#include "test_registry.h"
#include "trial_client.h"
#include "trial_server_process.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <memory>

namespace {

// SHA-256 of the password's UTF-8 bytes as 64 lower-case hexadecimal characters, the form in which
// login.php is sent the password.
QString digest(const QString& password) {
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

using trialclient::Answer;
using trialclient::Client;

// The member names as a set, so that a test can subtract the allowed columns and see whether
// anything is left over.
QSet<QString> keysOf(const QJsonObject& o) {
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// Builds a set from plain literals, read as Latin-1; the column names passed here are all ASCII.
QSet<QString> set(std::initializer_list<const char*> names) {
    QSet<QString> out;
    for (const char* n : names)
        out.insert(QString::fromLatin1(n));
    return out;
}

// The password is in clear here, as create_admin.php receives it. The order matters:
// secondAdminIsRefusedAlsoAfterRestart changes the login name through index 2.
const QList<QPair<QString, QString>> kAdmin = {{"mairie_id", "1"},
                                               {"nom", "SAWADOGO Awa"},
                                               {"identifiant", "admin"},
                                               {"password", "Secret 1"},
                                               {"role", "Administrateur"}};

} // namespace

// init() gives every test a running server on a new, unseeded store, so no test depends on
// another. A test that calls start() again goes on with the same directory, which is how
// persistence and synthetic acts are tested.
class TestTrialServer : public TestBase {
    Q_OBJECT

private:
    // Holds the store files of one test. Declared before m_trial, so it is destroyed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    trialclient::Session m_trial;

    // Also called in the middle of a test while a server is already up; the directory stays the
    // same, so what was saved earlier in the test must still be there.
    void start(int seedActs = 0) {
        QString why;
        QVERIFY2(m_trial.start(m_dir->path(), seedActs, TrialServerProcess::kReadyTimeoutMs, &why), qPrintable(why));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        start();
    }
    void cleanup() {
        // Stopped first, since the server's store is inside the directory removed next.
        m_trial.stop();
        m_dir.reset();
    }

    // Follows the workstation's first use: create the administrator, log in with the digest, then
    // fetch the session data. The session part checks the shape of each object as well as a few
    // values.
    void createAdminThenLoginThenSession() {
        const Answer created = m_trial.client->post("create_admin.php", kAdmin);
        QCOMPARE(created.status, 200);
        QCOMPARE(created.json().value("status").toString(), QStringLiteral("success"));

        // The login sends the digest of what create_admin received in clear.
        const Answer login = m_trial.client->post(
            "login.php", {{"identifiant", "admin"}, {"password", digest("Secret 1")}, {"mairie_id", "1"}});
        QCOMPARE(login.status, 200);
        const QJsonObject user = login.json().value("user").toObject();
        QCOMPARE(login.json().value("status").toString(), QStringLiteral("success"));
        QCOMPARE(user.value("role").toString(), QStringLiteral("Administrateur"));
        QCOMPARE(user.value("nom").toString(), QStringLiteral("SAWADOGO Awa"));
        QCOMPARE(user.value("mairie_id").toInt(), 1);
        // A missing id would read as 0, so this also proves that the member is there.
        QVERIFY(user.value("id").toInt() > 0);

        // The digest is well formed but belongs to another password, so the 401 comes from the
        // comparison and not from a malformed field.
        const Answer wrong = m_trial.client->post(
            "login.php", {{"identifiant", "admin"}, {"password", digest("Secret")}, {"mairie_id", "1"}});
        QCOMPARE(wrong.status, 401);
        QVERIFY(!wrong.json().value("message").toString().isEmpty());

        // The session's objects are stored as rows of the workstation's tables: only their columns may appear.
        const Answer session = m_trial.client->getScript("get_session_data.php?mairie_id=1");
        QCOMPARE(session.status, 200);
        const QJsonObject s = session.json();
        const QJsonObject mairie = s.value("mairie_config").toObject();
        // Subtracting the allowed columns leaves only the unknown ones, so an extra member fails
        // the test while a missing one passes; the members that must be filled are checked
        // separately.
        QVERIFY(keysOf(mairie)
                    .subtract(set({"mairie_id", "region", "province", "departement", "commune", "nom_mairie",
                                   "code_registre", "is_synced", "logo_path", "logo_data", "contact_orange",
                                   "contact_moov", "contact_telecel"}))
                    .isEmpty());
        QVERIFY(!mairie.value("nom_mairie").toString().isEmpty());
        // The logo travels as base64 text, so it is decoded before checking that it has any bytes.
        QVERIFY(!QByteArray::fromBase64(mairie.value("logo_data").toString().toLatin1()).isEmpty());

        const QSet<QString> signataireColumns =
            set({"id", "mairie_id", "nom", "sexe", "fonction", "distinction", "is_active", "is_synced"});
        const QJsonArray signataires = s.value("signataires").toArray();
        // The store starts with two signatories and three centres although the test has saved
        // none; they come from the server's own initial data.
        QCOMPARE(signataires.size(), 2);
        for (const QJsonValue& v : signataires) {
            QVERIFY(keysOf(v.toObject()).subtract(signataireColumns).isEmpty());
            QVERIFY(!v.toObject().value("fonction").toString().isEmpty()); // NOT NULL locally
        }
        // Centres have their own column set; "fonction" or "sexe", valid for a signatory, would be
        // an error here.
        const QSet<QString> centreColumns =
            set({"id", "nom_centre", "code_centre", "localisation", "mairie_id", "is_synced"});
        const QJsonArray centres = s.value("centres").toArray();
        QCOMPARE(centres.size(), 3);
        for (const QJsonValue& v : centres)
            QVERIFY(keysOf(v.toObject()).subtract(centreColumns).isEmpty());

        // A single object, not an array: there is one extract configuration for the town hall.
        const QJsonObject config = s.value("extrait_config").toObject();
        QVERIFY(
            keysOf(config)
                .subtract(set({"id", "mairie_id", "format_extrait", "afficher_sexe", "modele_selectionne", "marge_haut",
                               "marge_bas", "marge_gauche", "marge_droite", "taille_titre", "taille_corps",
                               "afficher_logo", "afficher_timbre", "alignement_timbre", "is_synced", "updated_at"}))
                .isEmpty());
        QCOMPARE(config.value("modele_selectionne").toString(), QStringLiteral("Modèle 1"));
        // Margins stored as reals are written as reals, as the settings screen shows them.
        QVERIFY(session.body.contains("\"marge_haut\":20.0"));
    }

    void secondAdminIsRefusedAlsoAfterRestart() {
        QCOMPARE(m_trial.client->post("create_admin.php", kAdmin).json().value("status").toString(),
                 QStringLiteral("success"));
        // Only the login name differs from the first request, so the refusal cannot be put down to
        // a name already taken.
        auto other = kAdmin;
        other[2].second = QStringLiteral("admin2");
        const Answer refused = m_trial.client->post("create_admin.php", other);
        QCOMPARE(refused.json().value("status").toString(), QStringLiteral("error"));
        QVERIFY(!refused.json().value("message").toString().isEmpty());

        // The store persists and is not seeded twice: still one administrator, still refused.
        start();
        QCOMPARE(m_trial.client->post("create_admin.php", other).json().value("status").toString(),
                 QStringLiteral("error"));
        // Three centres, as after the first start: a second round of initial data would have given
        // six.
        QCOMPARE(m_trial.client->getScript("get_session_data.php?mairie_id=1").json().value("centres").toArray().size(),
                 3);
        // The first account still opens with its password, so neither the refused attempts nor the
        // restart have touched it.
        const Answer login = m_trial.client->post(
            "login.php", {{"identifiant", "admin"}, {"password", digest("Secret 1")}, {"mairie_id", "1"}});
        QCOMPARE(login.status, 200);
    }

    // Saves one birth, then asks the duplicate check about it with variations, one that must match
    // and two that must not.
    void savedBirthIsFoundByTheDuplicateCheck() {
        const Answer saved =
            m_trial.client->post("save_nouvelle_naissance.php", {{"mairie_id", "1"},
                                                                 {"type_acte", "Déclaration"},
                                                                 {"identifiant_acte", "0025/2024"},
                                                                 {"date_acte", "06/03/2024"},
                                                                 {"nom_prenoms", "OUÉDRAOGO Marie-claire"},
                                                                 {"sexe", "Féminin"},
                                                                 {"jour_naissance", "5"},
                                                                 {"mois_naissance", "Mars"},
                                                                 {"annee_naissance", "2024"},
                                                                 {"lieu_naissance", "Ziniaré"},
                                                                 {"pere_nom_prenoms", "OUÉDRAOGO Paul"},
                                                                 {"mere_nom_prenoms", ""},
                                                                 {"is_archive", "false"}});
        QCOMPARE(saved.json().value("status").toString(), QStringLiteral("success"));

        // Same name with other capitals and blanks, same date: found, with the record's members as texts.
        const auto check = [&](const QString& name, const QString& day) {
            return m_trial.client
                ->post("verif_doublon_naissance.php", {{"mairie_id", "1"},
                                                       {"identifiant_acte", "0000/2024"},
                                                       {"nom_prenoms", name},
                                                       {"sexe", "Féminin"},
                                                       {"jour_naissance", day},
                                                       {"mois_naissance", "Mars"},
                                                       {"annee_naissance", "2024"}})
                .json();
        };
        // Differs from the saved name in its capitals and has three blanks in place of one; the
        // day is "05" where "5" was saved. All of this has to be levelled out before comparing.
        const QJsonObject found = check(QStringLiteral("ouédraogo   MARIE-CLAIRE"), QStringLiteral("05"));
        QCOMPARE(found.value("status").toString(), QStringLiteral("found"));
        const QJsonArray records = found.value("records").toArray();
        QCOMPARE(records.size(), 1);
        const QJsonObject record = records.first().toObject();
        QCOMPARE(record.value("identifiant_acte").toString(), QStringLiteral("0025/2024"));
        QCOMPARE(record.value("pere_nom_prenoms").toString(), QStringLiteral("OUÉDRAOGO Paul"));
        QCOMPARE(record.value("lieu_naissance").toString(), QStringLiteral("Ziniaré"));

        // Same name, one day later: the name alone is not enough for a match.
        QVERIFY(check(QStringLiteral("OUÉDRAOGO Marie-claire"), QStringLiteral("6")).value("status").toString() !=
                QLatin1String("found"));
        // Right date, but only the beginning of the name: the whole name has to agree, not a
        // prefix.
        QVERIFY(check(QStringLiteral("OUÉDRAOGO Marie"), QStringLiteral("5")).value("status").toString() !=
                QLatin1String("found"));

        // The dashboard counts the act in the year of its registration date.
        const QJsonObject dashboard = m_trial.client->getScript("get_stat_dashboard.php?mairie_id=1").json();
        QCOMPARE(dashboard.value("total").toObject().value("naissances").toInt(), 1);
    }

    // Takes a certificate through its whole life: saved as a multipart form, listed, deleted, then
    // deleted again.
    void certificateIsListedThenDeleted() {
        // Sent with id_acte 0, and the answer must carry a positive id: zero stands for an act
        // that does not exist yet.
        const Answer saved =
            m_trial.client->postMultipart("save_certificat_celibat.php", {{"id_acte", "0", "", ""},
                                                                          {"mairie_id", "1", "", ""},
                                                                          {"numero_identifiant", "0012/2024", "", ""},
                                                                          {"date_delivrance", "05/03/2024", "", ""},
                                                                          {"nom_complet", "KABORÉ Jean Paul", "", ""},
                                                                          {"date_naissance", "1998", "", ""}});
        QCOMPARE(saved.json().value("status").toString(), QStringLiteral("success"));
        // Kept as text because it is posted back as a form field; going through QVariant accepts a
        // JSON number as well as a string.
        const QString id = saved.json().value("id_acte").toVariant().toString();
        QVERIFY(id.toInt() > 0);

        const QJsonArray list =
            m_trial.client->getScript("get_actes_divers.php?mairie_id=1").json().value("data").toArray();
        QCOMPARE(list.size(), 1);
        const QJsonObject row = list.first().toObject();
        // No type was posted; it follows from the script that saved the act.
        QCOMPARE(row.value("type_acte").toString(), QStringLiteral("CELIBAT"));
        QCOMPARE(row.value("date_delivrance").toString(), QStringLiteral("2024-03-05")); // stored as the server does
        QCOMPARE(row.value("date_naissance").toString(), QStringLiteral("1998"));        // a bare year stays

        QCOMPARE(m_trial.client->post("delete_acte_divers.php", {{"id_acte", id}}).json().value("status").toString(),
                 QStringLiteral("success"));
        // The success answer is not enough on its own: the act must also be gone from the list.
        QVERIFY(m_trial.client->getScript("get_actes_divers.php?mairie_id=1").json().value("data").toArray().isEmpty());
        // Deleting the same id again must be reported as an error, so an id that matches nothing
        // is not passed over as a success.
        QCOMPARE(m_trial.client->post("delete_acte_divers.php", {{"id_acte", id}}).json().value("status").toString(),
                 QStringLiteral("error"));
    }

    // One row for each kind of document, with the page size it must have; one of the four is A5
    // and the others are A4.
    void documentsAnswerPdf_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("a5");
        QTest::newRow("birth copy") << "apercu_naissance_pdf.php" << false;
        QTest::newRow("death extract A5") << "modele2_deces_A5.php" << true;
        QTest::newRow("marriage extract") << "modele1_mariage.php" << false;
        QTest::newRow("celibacy") << "apercu_celibat_pdf.php" << false;
    }
    // Every script gets the same fields, including some it may not need, and must answer with a
    // complete PDF of the expected size.
    void documentsAnswerPdf() {
        QFETCH(QString, script);
        QFETCH(bool, a5);
        // A real logo makes the body far larger than a small form: such bodies must be read whole.
        QByteArray logo(64 * 1024, '\0');
        // A repeating pattern that covers all 256 byte values, because 31 is odd; index 9, for
        // instance, gives 279, which is stored as 23.
        for (int i = 0; i < logo.size(); ++i)
            logo[i] = static_cast<char>(i * 31);
        // The 65536 bytes become 87384 base64 characters, and these include "+", "/" and "=",
        // which have to survive the form encoding.
        const QString logoBase64 = QString::fromLatin1(logo.toBase64());
        const Answer pdf =
            m_trial.client->post(script.toLatin1().constData(), {{"mairie_id", "1"},
                                                                 {"mairie_nom", "Ziniaré"},
                                                                 {"region", "Plateau-Central"},
                                                                 {"nom_prenoms", "OUÉDRAOGO Marie-claire"},
                                                                 {"marge_haut", "20.0"},
                                                                 {"logo_base64", logoBase64}});
        QCOMPARE(pdf.status, 200);
        QCOMPARE(QString::fromStdString(pdf.contentType), QStringLiteral("application/pdf"));
        QVERIFY(pdf.body.startsWith("%PDF"));
        // Page sizes are in points, 1/72 inch. Comparing with the flag tests both ways: the
        // expected size has to be present and the other one absent.
        QCOMPARE(pdf.body.contains("/MediaBox [0 0 420.000000 595.000000]"), a5);  // A5
        QCOMPARE(pdf.body.contains("/MediaBox [0 0 595.000000 842.000000]"), !a5); // A4
    }

    // Checks the figures against a known number of acts: 30 of each kind, counted as a grand total
    // and as a sum over years.
    void statisticsPdfAndFigures() {
        start(30); // restart with synthetic acts
        const Answer pdf = m_trial.client->getScript("stat_annuelle_pdf.php?mairie_id=1&annee=2020");
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.body.startsWith("%PDF"));
        const QJsonObject dashboard = m_trial.client->getScript("get_stat_dashboard.php?mairie_id=1").json();
        // The store was empty before the seeding, so the totals are exactly the number asked for.
        QCOMPARE(dashboard.value("total").toObject().value("deces").toInt(), 30);
        QCOMPARE(dashboard.value("total").toObject().value("divers").toInt(), 30);
        int yearly = 0;
        // Adds up the yearly reports from 2020 to the current year. The end moves with the clock,
        // so acts dated in the present year are still included when the test is run later.
        for (int year = 2020; year <= QDate::currentDate().year(); ++year) {
            const QJsonObject report =
                m_trial.client
                    ->getScript(
                        QStringLiteral("get_stat_annuelle.php?mairie_id=1&annee=%1").arg(year).toStdString().c_str())
                    .json();
            QCOMPARE(report.value("status").toString(), QStringLiteral("success"));
            yearly += report.value("naissances").toObject().value("total").toInt();
        }
        // The sum equals the seeded number only if each birth falls in exactly one of the years;
        // one dated before 2020 or after this year, or counted in two reports, would change it.
        QCOMPARE(yearly, 30);
    }

    // The monthly sheet counts an act within the two-month delay from its event's date and its registration
    // date, not from the month of the registration alone.
    void monthlySheetTakesTheDelayFromTheDates() {
        // Saves a death in 2024 with the given day, month and registration date, and returns the
        // status text. The act number also goes into the name, so the three deaths are different
        // people.
        const auto saveDeath = [&](const char* id, const char* day, const char* month, const char* registered) {
            return m_trial.client
                ->post("save_nouveau_deces.php", {{"mairie_id", "1"},
                                                  {"type_acte", "Déclaration"},
                                                  {"identifiant_acte", id},
                                                  {"date_acte", registered},
                                                  {"nom_prenoms", QStringLiteral("KABORÉ %1").arg(id)},
                                                  {"sexe", "Masculin"},
                                                  {"jour_deces", day},
                                                  {"mois_deces", month},
                                                  {"annee_deces", "2024"}})
                .json()
                .value("status")
                .toString();
        };
        // From 14 February to 16 December, well past the delay: registered in the right month but
        // not to be counted.
        QCOMPARE(saveDeath("0001/2024", "14", "Février", "16/12/2024"), QStringLiteral("success"));  // ten months
        QCOMPARE(saveDeath("0002/2024", "20", "Novembre", "16/12/2024"), QStringLiteral("success")); // 26 days
        // From 16 October to 16 December is exactly two months: the limit itself still counts as
        // within the delay.
        QCOMPARE(saveDeath("0003/2024", "16", "Octobre", "16/12/2024"), QStringLiteral("success"));  // two months
        // All three acts were registered in December, so a sheet going by the registration month
        // alone would answer 3.
        const QJsonObject sheet =
            m_trial.client->getScript("get_stat_fiche1.php?mairie_id=1&annee=2024&mois=12").json();
        QCOMPARE(sheet.value("status").toString(), QStringLiteral("success"));
        // The acts of 20 November and 16 October are counted, that of 14 February is not.
        QCOMPARE(sheet.value("deces").toObject().value("total").toInt(), 2);
        // All three deaths are saved as "Masculin", so this figure has to equal the total.
        QCOMPARE(sheet.value("deces").toObject().value("masculin").toInt(), 2);
    }

    // A missing field is refused with a French sentence naming it as the form labels it.
    void missingFieldIsNamedAsTheFormLabelsIt_data() {
        // Each row pairs a script with the exact sentence expected, which uses the form's label
        // and not the name of the posted field.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("death without name") << "save_nouveau_deces.php"
                                            << "Le champ « Nom et Prénoms » est obligatoire.";
        QTest::newRow("login without password") << "login.php"
                                                << "Le champ « Mot de passe » est obligatoire.";
    }
    void missingFieldIsNamedAsTheFormLabelsIt() {
        QFETCH(QString, script);
        QFETCH(QString, message);
        // One set of fields serves both scripts: it has no password for the login, and the name
        // sent for the death is two blanks, which must count as missing.
        const Answer a = m_trial.client->post(script.toLatin1().constData(),
                                              {{"mairie_id", "1"}, {"identifiant", "admin"}, {"nom_prenoms", "  "}});
        QCOMPARE(a.status, 400);
        QCOMPARE(a.json().value("message").toString(), message);
    }

    // A second server on a port in use fails with a message and a non-zero exit instead of sharing the port.
    void aPortInUseIsRefused() {
        // Started directly as a process, not through the session, because this start is meant to
        // fail and its output and exit code are what is checked.
        QProcess second;
        // It has a store file of its own, so the port is the one thing the two servers compete
        // for.
        second.start(QStringLiteral(VELTARO_TRIAL_SERVER_BIN),
                     {"--port", QString::number(m_trial.server->port()), "--db", m_dir->filePath("second.db")});
        // A second server that managed to start would keep running, and the wait would end after
        // 30 seconds with a failure.
        QVERIFY(second.waitForFinished(30000));
        QVERIFY(second.exitCode() != 0);
        const QString err = QString::fromUtf8(second.readAllStandardError());
        // The message must name the port concerned and say that it is in use; on failure the whole
        // error output is shown.
        QVERIFY2(err.contains(QStringLiteral("port %1").arg(m_trial.server->port())) && err.contains("déjà utilisé"),
                 qPrintable(err));
        // Nothing on standard output may announce a port, or whoever started the process could
        // take it for a server that is up.
        QVERIFY(!second.readAllStandardOutput().contains("PORT"));
        // The first server still answers, so the failed start has not disturbed it.
        QCOMPARE(m_trial.client->getScript("get_extrait_config.php?mairie_id=1").status, 200);
    }

    // Each row names a kind of bad request and the status it must get: 404 when what is asked for
    // does not exist, 400 when the request itself cannot be used.
    void badRequestsAnswerJsonError_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown script") << "unknown" << 404;
        QTest::newRow("outside the scripts") << "outside" << 404;
        QTest::newRow("missing field") << "missing" << 400;
        QTest::newRow("number expected") << "nan" << 400;
        QTest::newRow("malformed form body") << "percent" << 400;
        QTest::newRow("malformed multipart") << "multipart" << 400;
        QTest::newRow("unknown town hall") << "mairie" << 404;
    }
    // Sends the one request that belongs to `kind`, then applies the same checks to all: the
    // status, a JSON body with "error" and a message, and a server that goes on answering. A new
    // row in the table needs its own branch here.
    void badRequestsAnswerJsonError() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        Answer a;
        if (kind == "unknown") a = m_trial.client->post("nothing_here.php", {{"mairie_id", "1"}});
        // A path that is not one of the scripts; it must get the same JSON error as an unknown
        // script, not a bare page.
        if (kind == "outside") a = m_trial.client->get("/index.html");
        if (kind == "missing") a = m_trial.client->post("login.php", {{"identifiant", "admin"}, {"mairie_id", "1"}});
        // "un" is not a number, so the parameter is present but cannot be read as an id.
        if (kind == "nan") a = m_trial.client->getScript("get_session_data.php?mairie_id=un");
        // "%zz" is not a valid escape, since z is no hexadecimal digit. The body is sent raw
        // because a form encoder would have escaped the percent sign.
        if (kind == "percent")
            a = m_trial.client->postRaw("login.php", "identifiant=%zz&password=x", "application/x-www-form-urlencoded");
        // The body opens with the announced boundary but has neither part headers nor a closing
        // boundary.
        if (kind == "multipart")
            a = m_trial.client->postRaw("update_mairie_infos.php", "--zz\r\nbroken",
                                        "multipart/form-data; boundary=zz");
        // The request can be read without trouble but names town hall 77, hence 404 and not 400.
        if (kind == "mairie")
            a = m_trial.client->post("create_admin.php",
                                     {{"mairie_id", "77"}, {"nom", "X"}, {"identifiant", "x"}, {"password", "y"}});
        QCOMPARE(a.status, status);
        QCOMPARE(a.json().value("status").toString(), QStringLiteral("error"));
        QVERIFY(!a.json().value("message").toString().isEmpty());
        // The server is still there afterwards.
        QCOMPARE(m_trial.client->getScript("get_extrait_config.php?mairie_id=1").status, 200);
    }
};

// As the class with Q_OBJECT is defined in this source file, its generated .moc has to be included
// after it.
VELTARO_TEST_GUILESS_MAIN(TestTrialServer)
#include "test_trial_server.moc"
