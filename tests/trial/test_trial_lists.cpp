// The trial server's register lists read as the workstation reads them: every text comes back exactly as it was
// saved, a correction or a mention shows in the next list, lists larger than one write buffer arrive whole and
// newest first, and a store file made before acts kept their list rows is listed after a restart.

#include "test_base.h"
#include "test_registry.h"
#include "trial_client.h"
#include "trial_server_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

using trialclient::Answer;
using trialclient::Client;
using Fields = QList<QPair<QString, QString>>;

// Quotes, a backslash, a line break, a tab, a control character, accents and an emoji.
const QString kAwkward = QString::fromUtf8("ZOÉ \"Kadi\" a\\b\nligne\ttab\x01 fin 🌍");
// Ends in a blank, a carriage return and a line feed, so a register that trims its texts gives
// back something other than this value, as the certificate case of textsComeBackAsSaved expects.
const QString kAwkward2 = QString::fromUtf8("SANOU « Awa » \\\\ \r\n");

// One register as a pair of requests, the post that saves an act and the get that lists them, with
// what is needed to match an answer of the first to a row of the second.
struct Register {
    const char* save;
    const char* list;
    const char* idMember; // the store id in the save answer
    const char* listId;   // the store id in the list row
    bool idAsText;
};

// The row's own "id" member holds the act's number, such as 12/2025, so the store id has to be
// read from id_sql.
const Register kBirths{"save_nouvelle_naissance.php", "get_naissance.php?mairie_id=1", "id_naissance", "id_sql", false};
const Register kDeaths{"save_nouveau_deces.php", "get_deces.php?mairie_id=1&is_archive=0", "id_deces", "id_sql", false};
// This list writes its store id as a JSON string, so it has to be read as text; toInteger() on a
// string value gives 0 and no row would match.
const Register kMarriages{"save_nouveau_mariage.php", "get_liste_mariages.php?mairie_id=1", "id_mariage", "id_sql",
                          true};
const Register kMisc{"save_certificat_celibat.php", "get_actes_divers.php?mairie_id=1", "id_acte", "id_acte", false};

// The order matters: correctionsAndMentionsShowInTheNextList replaces the name through index 2, so
// nom_prenoms has to stay third.
const Fields kBirthFields{{"mairie_id", "1"},
                          {"identifiant_acte", "12/2025"},
                          {"nom_prenoms", kAwkward},
                          {"jour_naissance", "5"},
                          {"mois_naissance", "Mars"},
                          {"annee_naissance", "2025"},
                          {"pere_nom_prenoms", kAwkward2},
                          {"mere_nom_prenoms", "KONÉ Awa"},
                          {"centre_etat_civil", "CMA"}};
// The date goes out as three separate texts; the list answers them joined as "5 Mars 2025",
// whereas births come back as 05/03/2025.
const Fields kDeathFields{{"mairie_id", "1"},        {"identifiant_acte", "7/2025"}, {"nom_prenoms", kAwkward},
                          {"jour_deces", "5"},       {"mois_deces", "Mars"},         {"annee_deces", "2025"},
                          {"lieu_deces", kAwkward2}, {"nom_pere", "KONÉ Paul"},      {"nom_mere", "ZONGO Awa"}};
// The date is sent twice, in parts and as 2025-03-05; the list is expected to answer the second
// form.
const Fields kMarriageFields{{"mairie_id", "1"},
                             {"identifiant_acte", "3/2025"},
                             {"jour_mariage", "5"},
                             {"mois_mariage", "Mars"},
                             {"annee_mariage", "2025"},
                             {"date_mariage", "2025-03-05"},
                             {"epoux_nom_prenoms", kAwkward},
                             {"epouse_nom_prenoms", kAwkward2}};
const Fields kMiscFields{{"mairie_id", "1"},
                         {"nom_complet", kAwkward},
                         {"nom_pere", kAwkward2},
                         {"numero_identifiant", "9/2025"},
                         {"date_delivrance", "05/03/2025"}};

} // namespace

// Each test gets its own empty directory, but starts the server itself, because the number of
// seeded acts differs between tests and one of them has to stop the server, alter the store file
// and start again.
class TestTrialLists : public TestBase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    trialclient::Session m_trial;

    // The store lives in m_dir, so a second call within the same test opens the acts saved before
    // it.
    void start(int seedActs = 0) {
        QString why;
        QVERIFY2(m_trial.start(m_dir->path(), seedActs, TrialServerProcess::kReadyTimeoutMs, &why), qPrintable(why));
    }

    // Posts the fields and returns the store id of the new act. A refused save is logged with its
    // answer and usually gives 0, so a caller that needs the id checks that it is positive.
    qint64 save(const Register& r, const Fields& fields) {
        const Answer a = m_trial.client->post(r.save, fields);
        // Going through QVariant accepts the id as a JSON number or as a numeric string; a missing
        // member becomes 0.
        const qint64 id = a.json().value(QLatin1String(r.idMember)).toVariant().toLongLong();
        if (a.status != 200 || id <= 0) qWarning() << r.save << a.status << a.body;
        return id;
    }

    // Asks the server for the whole list at each call. A missing "data" member gives an empty
    // array, so a failed request looks like an empty register except for the logged warning.
    QJsonArray list(const Register& r) {
        const Answer a = m_trial.client->getScript(r.list);
        // Only the first 300 bytes are logged, since a list can hold thousands of rows.
        if (a.status != 200 || a.json().value("status").toString() != QLatin1String("success"))
            qWarning() << r.list << a.status << a.body.left(300);
        return a.json().value("data").toArray();
    }

    // The list row of the act `id`; empty when it is not listed.
    QJsonObject rowOf(const Register& r, qint64 id) {
        // The list is requested again for each lookup, so the row shows the store as it is now,
        // after any correction or mention posted in between.
        for (const QJsonValue& v : list(r)) {
            const QJsonValue listed = v.toObject().value(QLatin1String(r.listId));
            // The JSON type counts as well as the value: a number read with toString() gives an
            // empty text and then 0, so an id sent in the wrong type shows up as a missing row.
            if ((r.idAsText ? listed.toString().toLongLong() : listed.toInteger()) == id) return v.toObject();
        }
        return {};
    }

    // Checks only the members named in `expected`; further members of the row are ignored. A
    // missing member is undefined, which differs from an empty string, so expecting "" also
    // requires the member to be present.
    static void compareMembers(const QJsonObject& row, const QJsonObject& expected) {
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(row.value(it.key()), it.value());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() {
        // The server has to be stopped before the directory goes, because its store file is in
        // there.
        m_trial.stop();
        m_dir.reset();
    }

    void textsComeBackAsSaved() {
        start();
        struct Case {
            const Register& reg;
            Fields fields;
            QJsonObject expected;
        };
        // Expected values follow from the fields posted: "prenoms" is whatever comes after the
        // first blank of the name, so for kAwkward it begins at the quoted word, and day 5, "Mars"
        // and 2025 become 05/03/2025 in the birth row.
        const Case cases[] = {
            {kBirths,
             kBirthFields,
             {{"id", "12/2025"},
              {"nom", kAwkward},
              {"prenoms", kAwkward.mid(kAwkward.indexOf(u' ') + 1)},
              {"date", "05/03/2025"},
              {"pere", kAwkward2},
              {"mere", QString::fromUtf8("KONÉ Awa")},
              {"centre", "CMA"},
              {"mention_mariage", ""},
              {"autres_mentions", ""}}},
            {kDeaths,
             kDeathFields,
             {{"id", "7/2025"},
              {"nom", kAwkward},
              {"date_deces", "5 Mars 2025"},
              {"lieu", kAwkward2},
              {"pere", QString::fromUtf8("KONÉ Paul")},
              {"mention_rectification", ""}}},
            {kMarriages,
             kMarriageFields,
             {{"id", "3/2025"},
              {"date", "2025-03-05"},
              {"epoux_nom_prenoms", kAwkward},
              {"epouse_nom_prenoms", kAwkward2}}},
            {kMisc,
             kMiscFields,
             // The certificate scripts store their texts trimmed.
             {{"nom_complet", kAwkward}, {"nom_pere", kAwkward2.trimmed()}, {"type_acte", "CELIBAT"}}},
        };
        for (const Case& c : cases) {
            const qint64 id = save(c.reg, c.fields);
            QVERIFY2(id > 0, c.reg.save);
            // Looked up by store id and not by act number, so the row is known to belong to the
            // act just saved.
            const QJsonObject row = rowOf(c.reg, id);
            QVERIFY2(!row.isEmpty(), c.reg.list);
            compareMembers(row, c.expected);
        }
        // A marriage saved without a regime or a mention carries neither.
        const QJsonObject marriage = list(kMarriages).first().toObject();
        // Tests for absence, not for an empty text: births and deaths list their unused mentions
        // as "", marriages leave the member out.
        QVERIFY(!marriage.contains("regime"));
        QVERIFY(!marriage.contains("mentions"));
    }

    void correctionsAndMentionsShowInTheNextList() {
        start();
        const qint64 birth = save(kBirths, kBirthFields);
        QCOMPARE(m_trial.client
                     ->post("save_mention.php", {{"id_naissance", QString::number(birth)},
                                                 {"mairie_id", "1"},
                                                 {"type", "Mariage"},
                                                 {"texte", "[5/3/2025] : Marié"}})
                     .status,
                 200);
        // The mention is already stored when this correction is sent, and the correction does not
        // carry it, so the check below also proves that an update keeps existing mentions.
        Fields corrected = kBirthFields;
        corrected[2].second = QStringLiteral("TRAORÉ Issa");
        // These two fields turn the full set of birth fields into an update of the act with that
        // store id.
        corrected << qMakePair(QStringLiteral("action"), QStringLiteral("update"))
                  << qMakePair(QStringLiteral("id_sql"), QString::number(birth));
        QCOMPARE(m_trial.client->post("sync_naissance.php", corrected).status, 200);
        compareMembers(rowOf(kBirths, birth), {{"nom", QString::fromUtf8("TRAORÉ Issa")},
                                               {"prenoms", "Issa"},
                                               {"mention_mariage", "[5/3/2025] : Marié"}});

        const qint64 death = save(kDeaths, kDeathFields);
        for (const char* texte : {"[1/1/2026] : première", "[2/1/2026] : seconde"})
            QCOMPARE(m_trial.client
                         ->post("save_mention_deces.php", {{"id_deces", QString::number(death)},
                                                           {"mairie_id", "1"},
                                                           {"type", "Rectification"},
                                                           {"texte", QString::fromUtf8(texte)}})
                         .status,
                     200);
        // Two mentions of the same type are both kept, in the order they were posted and with an
        // empty line between them.
        QCOMPARE(rowOf(kDeaths, death).value("mention_rectification").toString(),
                 QString::fromUtf8("[1/1/2026] : première\n\n[2/1/2026] : seconde"));

        const qint64 marriage = save(kMarriages, kMarriageFields);
        QCOMPARE(m_trial.client
                     ->post("save_mention_mariage.php", {{"id_mariage", QString::number(marriage)},
                                                         {"mairie_id", "1"},
                                                         {"type", "Divorce"},
                                                         {"texte", "[1/1/2026 - Divorce] : prononcé"}})
                     .status,
                 200);
        // The member appears once there is a mention to show; textsComeBackAsSaved checks that it
        // is absent before.
        QCOMPARE(rowOf(kMarriages, marriage).value("mentions").toString(),
                 QStringLiteral("[1/1/2026 - Divorce] : prononcé"));
    }

    // 5 000 acts make the miscellaneous and birth answers larger than one of the server's write buffers.
    void largeListsArriveWholeNewestFirst() {
        constexpr int kActs = 5000;
        start(kActs);
        for (const Register* r : {&kBirths, &kDeaths, &kMarriages, &kMisc}) {
            const Answer a = m_trial.client->getScript(r->list);
            QCOMPARE(a.status, 200);
            QCOMPARE(QByteArray::fromStdString(a.contentType), QByteArray("application/json; charset=utf-8"));
            const QJsonObject answer = a.json();
            QCOMPARE(answer.value("status").toString(), QStringLiteral("success"));
            // The message opens with the plain count, "5000 acte(s)", without a thousands
            // separator.
            QVERIFY2(answer.value("message").toString().startsWith(QStringLiteral("%1 acte(s)").arg(kActs)),
                     qPrintable(answer.value("message").toString()));
            const QJsonArray rows = answer.value("data").toArray();
            QCOMPARE(rows.size(), kActs);
            // Starting from the largest value lets the first row pass whatever its id is.
            qint64 previous = std::numeric_limits<qint64>::max();
            for (const QJsonValue& v : rows) {
                const QJsonValue listed = v.toObject().value(QLatin1String(r->listId));
                const qint64 id = r->idAsText ? listed.toString().toLongLong() : listed.toInteger();
                // Strictly falling ids prove the newest-first order and rule out a row sent twice;
                // an id of the wrong JSON type reads as 0 and fails too.
                QVERIFY2(id > 0 && id < previous, r->list);
                previous = id;
            }
        }
    }

    void storeMadeBeforeListRowsIsListedAfterARestart() {
        start();
        const qint64 birth = save(kBirths, kBirthFields);
        const qint64 death = save(kDeaths, kDeathFields);
        const qint64 marriage = save(kMarriages, kMarriageFields);
        // The server must have let go of the store file before the test opens it and changes its
        // table.
        m_trial.stop();

        // The file as it was before: no list rows at all.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(m_dir->filePath(QStringLiteral("trial_server.db")).toUtf8().constData(), &db), SQLITE_OK);
        const int dropped = sqlite3_exec(db, "ALTER TABLE actes DROP COLUMN liste", nullptr, nullptr, nullptr);
        // Closed before the result is checked, because a failing QCOMPARE leaves the function at
        // once and would skip the close.
        sqlite3_close(db);
        QCOMPARE(dropped, SQLITE_OK);

        // Same directory, so the server opens the altered file and has to produce the rows from
        // what the store still holds about each act.
        start();
        compareMembers(rowOf(kBirths, birth), {{"nom", kAwkward}, {"pere", kAwkward2}, {"date", "05/03/2025"}});
        compareMembers(rowOf(kDeaths, death), {{"nom", kAwkward}, {"lieu", kAwkward2}});
        compareMembers(rowOf(kMarriages, marriage), {{"epoux_nom_prenoms", kAwkward}});
        // Acts saved afterwards are listed beside them.
        const qint64 next = save(kBirths, kBirthFields);
        // One birth from before the restart and one after. Both were saved with the same fields,
        // so an equal act number neither merges nor refuses them.
        QCOMPARE(list(kBirths).size(), 2);
        QCOMPARE(rowOf(kBirths, next).value("nom").toString(), kAwkward);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
VELTARO_TEST_GUILESS_MAIN(TestTrialLists)
#include "test_trial_lists.moc"
