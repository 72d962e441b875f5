// The trial server's marriage scripts, driven through the program's request layer: a new act and the counts
// that follow it, the register list, one act, its correction, its deletion and its mentions, and the seed.
#include "services/api.h"
#include "services/app_config.h"
#include "services/marriage_rules.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_script_test_base.h"
#include "trial_server_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Pairs the HTTP status with the parsed body. When the body is no JSON object, json stays empty
// and a lookup such as value("status") gives an empty string, so the comparison in the test fails
// instead of the program crashing.
struct Answer {
    int status = 0;
    QJsonObject json;
};

Answer get(const QString& scriptAndQuery) {
    // waitFor runs an event loop until the coroutine ends, so the tests can call the scripts one
    // after the other as plain blocking functions.
    const HttpResult r = QCoro::waitFor(Api::get(Api::url(scriptAndQuery), 30000));
    return {r.status, r.jsonObject().value_or(QJsonObject())};
}

Answer post(const QString& script, const Fields& fields) {
    // The values travel as form text, which is why callers turn an identifier into a string with
    // QString::number before passing it.
    const HttpResult r = QCoro::waitFor(Api::postForm(Api::url(script), fields, 30000));
    return {r.status, r.jsonObject().value_or(QJsonObject())};
}

// A new act as the form sends it.
Fields newAct(const QString& epoux, const QString& day, const QString& month, const QString& year,
              const QString& regime, int mairieId = 1) {
    // Each field first receives its own key as its value. A script that mixes up two columns then
    // returns the wrong word, which a constant filler would hide.
    MarriageRules::Values v;
    for (const QString& key : MarriageRules::saveKeys())
        v.insert(key, key);
    // These values must come after the loop, as they replace the filler. The identifier depends on
    // the year alone, so several acts of one year share it: the three acts of 2018 below are all
    // "0012/2018" and must all be accepted.
    v.insert("identifiant_acte", "0012/" + year);
    v.insert("jour_mariage", day);
    v.insert("mois_mariage", month);
    v.insert("annee_mariage", year);
    v.insert("regime_matrimonial", regime);
    v.insert("epoux_nom_prenoms", epoux);
    v.insert("epouse_nom_prenoms", "KONÉ Awa");
    return MarriageRules::saveBody(v, mairieId, false);
}

qint64 dashboardMarriages(const char* period) {
    // toInteger gives 0 when the period or the "mariages" entry is absent, so a failed call reads
    // like an empty register. The tests compare with numbers above 0, which a failed call cannot
    // satisfy.
    return get("get_stat_dashboard.php?mairie_id=1").json.value(period).toObject().value("mariages").toInteger();
}

QJsonArray listRows() {
    const Answer a = get("get_liste_mariages.php?mairie_id=1");
    // A failed call also ends in an empty array below. The warning puts the status and the body in
    // the test log, so that a wrong row count can be traced to its cause.
    if (a.status != 200 || a.json.value("status").toString() != "success") qWarning() << a.status << a.json;
    return a.json.value("data").toArray();
}

QJsonObject rowOf(const QJsonArray& rows, qint64 id) {
    // The comparison is made on text: id_sql has to be a JSON string, since toString() on a JSON
    // number gives an empty string. No match returns an empty object, in which contains() is false
    // for every key.
    for (const QJsonValue& v : rows)
        if (v.toObject().value("id_sql").toString() == QString::number(id)) return v.toObject();
    return {};
}

} // namespace

// The exact counts below, such as 2 rows after two saves, hold only if a test starts with no
// marriage in the register of town hall 1. Tests reach the server through the helpers above and
// share no act between them.
class TestMarriageTrialScripts : public TrialScriptTestBase {
    Q_OBJECT

    qint64 save(const Fields& body) {
        // Gives the new act's identifier, or a negative code that QVERIFY(id > 0) catches: -1 for
        // a status other than 200, -2 for an identifier of the wrong JSON type.
        const Answer a = post("save_nouveau_mariage.php", body);
        if (a.status != 200) return -1;
        // The identifier is a JSON number.
        if (!a.json.value("id_mariage").isDouble()) return -2;
        return a.json.value("id_mariage").toInteger();
    }

private Q_SLOTS:
    void savedActIsCountedListedAndRead() {
        // The dashboard's yearly count follows the current date, so a fixed year would make this
        // test fail later. The act is dated 5 March even when the test runs in January: the whole
        // calendar year counts.
        const int year = QDate::currentDate().year();
        const qint64 before = dashboardMarriages("current_year");
        // The day carries a leading space and the regime is empty on purpose; the checks further
        // down follow both through the list and the single act.
        const qint64 id = save(newAct("OUÉDRAOGO Jean", " 5", "Mars", QString::number(year), ""));
        QVERIFY(id > 0);
        const qint64 older = save(newAct("SANOU Paul", "1", "Juin", "2019", "Polygamie biens séparés"));
        // Identifiers grow in the order of saving, not in the order of the marriage dates: the act
        // of 2019 is saved second and gets the higher one.
        QVERIFY(older > id);
        QCOMPARE(dashboardMarriages("current_year"), before + 1);
        // The act of 2019 adds to the total but not to the current year, hence +2 against +1.
        // Starting from the yearly count works here because both counts are equal before the
        // saves.
        QCOMPARE(dashboardMarriages("total"), before + 2);

        // The statistics count the marriage in the month of its date.
        const QJsonObject fiche = get(QStringLiteral("get_stat_fiche1.php?mairie_id=1&annee=%1&mois=3").arg(year)).json;
        QCOMPARE(fiche.value("mariages").toObject().value("total").toInteger(), 1);
        // "Juin" is sent as a word and has to be found again under mois=6.
        const QJsonObject y2019 = get("get_stat_fiche1.php?mairie_id=1&annee=2019&mois=6").json;
        QCOMPARE(y2019.value("mariages").toObject().value("polygamie").toInteger(), 1);

        const QJsonArray rows = listRows();
        QCOMPARE(rows.size(), 2);
        // The row is found by its identifier and not by its position, so the test does not depend
        // on the order of the list.
        const QJsonObject row = rowOf(rows, id);
        // In the list "id" is the act's own number, while the database identifier is in id_sql.
        QCOMPARE(row.value("id").toString(), "0012/" + QString::number(year));
        // The date is built from the three parts and padded: " 5", "Mars" and the year give
        // "-03-05" after the year.
        QCOMPARE(row.value("date").toString(), QStringLiteral("%1-03-05").arg(year));
        QCOMPARE(row.value("epoux_nom_prenoms").toString(), QStringLiteral("OUÉDRAOGO Jean"));
        QCOMPARE(row.value("epouse_nom_prenoms").toString(), QStringLiteral("KONÉ Awa"));
        // An empty regime or an act without mentions leaves the key out of the row, rather than
        // giving an empty string. The seed test counts on this.
        QVERIFY(!row.contains("regime"));
        QVERIFY(!row.contains("mentions"));
        QCOMPARE(rowOf(rows, older).value("regime").toString(), QStringLiteral("Polygamie biens séparés"));

        const Answer act = get(QStringLiteral("get_mariage.php?id_mariage=%1").arg(id));
        QCOMPARE(act.json.value("status").toString(), QStringLiteral("success"));
        const QJsonObject data = act.json.value("data").toObject();
        QVERIFY(data.value("id_mariage").isDouble());
        QCOMPARE(data.value("id_mariage").toInteger(), id);
        // The day comes back as it was typed, with its space, although the date derived from it is
        // clean.
        QCOMPARE(data.value("jour_mariage").toString(), QStringLiteral(" 5"));
        // The filler set by newAct returns under its own key, which shows that this column was not
        // swapped with another.
        QCOMPARE(data.value("temoin_epoux_domicile").toString(), QStringLiteral("temoin_epoux_domicile"));

        const Answer unknown = get("get_mariage.php?id_mariage=999");
        QVERIFY(unknown.status != 200);
        QCOMPARE(unknown.json.value("status").toString(), QStringLiteral("error"));
        QVERIFY(!unknown.json.value("message").toString().isEmpty());
    }

    // Sheet 1 and the annual report read the regime: the word in a profession or a place is no polygamy.
    void polygamyIsTheRegimes() {
        Fields mono = newAct("OUÉDRAOGO Jean", "2", "Avril", "2018", "Monogamie biens communs");
        // The pairs are bound by reference, so the body itself changes. A script that searched the
        // whole act for "polygam" would now count this monogamous marriage as polygamous.
        for (auto& [key, value] : mono) {
            if (key.endsWith("profession")) value = "Médiateur des foyers polygames";
            if (key.endsWith("domicile")) value = "Secteur Polygamie";
        }
        QVERIFY(save(mono) > 0);
        QVERIFY(save(newAct("SANOU Paul", "9", "Avril", "2018", "Polygamie biens séparés")) > 0);
        QVERIFY(save(newAct("KONÉ Ali", "9", "Avril", "2018", "")) > 0);
        // The act with an empty regime counts as monogamous: 1 declared + 1 empty = 2, plus 1
        // polygamous = 3. Whole objects are compared, so an additional key in the answer fails
        // too.
        const QJsonObject expected{{"monogamie", 2}, {"polygamie", 1}, {"total", 3}};
        QCOMPARE(get("get_stat_fiche1.php?mairie_id=1&annee=2018&mois=4").json.value("mariages").toObject(), expected);
        // The three acts fall in April, so the year's figures must equal the month's.
        QCOMPARE(get("get_stat_annuelle.php?mairie_id=1&annee=2018").json.value("mariages").toObject(), expected);
    }

    void anotherTownHallsListIsEmpty() {
        // newAct files the act under town hall 1 by default; the list of town hall 2 must leave it
        // out.
        QVERIFY(save(newAct("OUÉDRAOGO Jean", "5", "Mars", "2024", "")) > 0);
        const Answer other = get("get_liste_mariages.php?mairie_id=2");
        QVERIFY(other.json.value("data").toArray().isEmpty());
    }

    void correctionKeepsTownHallArchiveFlagAndMentions() {
        Fields body = newAct("OUÉDRAOGO Jean", "5", "Mars", "2024", "");
        // This relies on saveBody putting is_archive last. If that order changed, "true" would
        // land in another field and the archive check below would fail.
        body.last().second = "true"; // is_archive
        const qint64 id = save(body);
        // The mention is stored before the correction, so that there is something for the
        // correction to lose.
        QCOMPARE(post("save_mention_mariage.php", {{"id_mariage", QString::number(id)},
                                                   {"mairie_id", "1"},
                                                   {"type", "Divorce"},
                                                   {"texte", "[5/3/2025 - Divorce] : prononcé"}})
                     .json.value("status")
                     .toString(),
                 QStringLiteral("success"));

        MarriageRules::Values v;
        for (const QString& key : MarriageRules::updateKeys())
            v.insert(key, key);
        // The new date differs from the stored one in its three parts, so each has to be taken
        // over: 7, "Août" and 1998 become 1998-08-07.
        v.insert("jour_mariage", "7");
        v.insert("mois_mariage", "Août");
        v.insert("annee_mariage", "1998");
        v.insert("epoux_nom_prenoms", "OUÉDRAOGO Jean Marie");
        Fields update = MarriageRules::updateBody(v, id);
        // A correction that tries to move the act or to drop its mentions changes neither.
        update.append(qMakePair(QStringLiteral("mairie_id"), QString("2")));
        update.append(qMakePair(QStringLiteral("is_archive"), QString("false")));
        update.append(qMakePair(QStringLiteral("mentions"), QString("")));
        const Answer a = post("update_mariage.php", update);
        QCOMPARE(a.json.value("status").toString(), QStringLiteral("success"));

        const QJsonObject data =
            get(QStringLiteral("get_mariage.php?id_mariage=%1").arg(id)).json.value("data").toObject();
        QCOMPARE(data.value("epoux_nom_prenoms").toString(), QStringLiteral("OUÉDRAOGO Jean Marie"));
        QCOMPARE(data.value("date_mariage").toString(), QStringLiteral("1998-08-07"));
        QCOMPARE(data.value("mairie_id").toString(), QStringLiteral("1"));
        QCOMPARE(data.value("is_archive").toString(), QStringLiteral("true"));
        QCOMPARE(data.value("mentions").toString(), QStringLiteral("[5/3/2025 - Divorce] : prononcé"));
        // The list is served by another script than the single act and must show the corrected
        // name as well.
        QCOMPARE(rowOf(listRows(), id).value("epoux_nom_prenoms").toString(), QStringLiteral("OUÉDRAOGO Jean Marie"));

        // The same body sent for an act that does not exist must be answered with an error, not
        // with a success that changed no row.
        const Answer missing = post("update_mariage.php", MarriageRules::updateBody(v, 999));
        QCOMPARE(missing.json.value("status").toString(), QStringLiteral("error"));
    }

    void mentionsAreAppended() {
        const qint64 id = save(newAct("OUÉDRAOGO Jean", "5", "Mars", "2024", ""));
        // Posts a mention on the act saved above and keeps just the JSON answer. The town hall
        // defaults to "1", the act's own, so a refusal test has to name another.
        const auto mention = [&](const QString& texte, const QString& mairie = "1") {
            return post("save_mention_mariage.php", {{"id_mariage", QString::number(id)},
                                                     {"mairie_id", mairie},
                                                     {"type", "Autre"},
                                                     {"texte", texte}})
                .json;
        };
        QCOMPARE(mention("[1/1/2025 - Autre] : un").value("status").toString(), QStringLiteral("success"));
        // The first mention is stored without a separator and the second follows after a blank
        // line. A line break inside a mention is kept, so a single "\n" does not mark a new one.
        QCOMPARE(mention("[2/1/2025 - Autre] : deux\nlignes").value("mentions").toString(),
                 QStringLiteral("[1/1/2025 - Autre] : un\n\n[2/1/2025 - Autre] : deux\nlignes"));
        // Another town hall's agent cannot write into this act, nor an empty mention.
        QCOMPARE(mention("[3/1/2025 - Autre] : trois", "2").value("status").toString(), QStringLiteral("error"));
        // Spaces alone count as an empty mention.
        QCOMPARE(mention("   ").value("status").toString(), QStringLiteral("error"));
        // Read again after both refusals: the text must still be the two accepted mentions and
        // nothing more.
        QCOMPARE(rowOf(listRows(), id).value("mentions").toString(),
                 QStringLiteral("[1/1/2025 - Autre] : un\n\n[2/1/2025 - Autre] : deux\nlignes"));
    }

    void deletionRefusesAnotherTownHall() {
        const qint64 id = save(newAct("OUÉDRAOGO Jean", "5", "Mars", "2024", ""));
        const Answer refused = post("delete_mariage.php", {{"id_mariage", QString::number(id)}, {"mairie_id", "2"}});
        QCOMPARE(refused.json.value("status").toString(), QStringLiteral("error"));
        QVERIFY(!refused.json.value("message").toString().isEmpty());
        // An error answer alone would not prove that the act survived, so the register is counted
        // again.
        QCOMPARE(listRows().size(), 1);
        const Answer done = post("delete_mariage.php", {{"id_mariage", QString::number(id)}, {"mairie_id", "1"}});
        QCOMPARE(done.json.value("status").toString(), QStringLiteral("success"));
        QVERIFY(listRows().isEmpty());
        // Deleting the same act twice is an error the second time: the script reports that it
        // found nothing to delete.
        QCOMPARE(post("delete_mariage.php", {{"id_mariage", QString::number(id)}, {"mairie_id", "1"}})
                     .json.value("status")
                     .toString(),
                 QStringLiteral("error"));
        QCOMPARE(post("delete_mariage.php", {{"id_mariage", ""}, {"mairie_id", "1"}}).json.value("status").toString(),
                 QStringLiteral("error"));
    }

    void seedAddsMarriages() {
        cleanup();
        // The count passed at the start is the number of marriages expected in town hall 1, so the
        // server has to be started anew after cleanup().
        startServer(60);
        const QJsonArray rows = listRows();
        QCOMPARE(rows.size(), 60);
        int withoutRegime = 0, withMentions = 0;
        // Checks the shape, not the calendar: "2024-3-5" fails for its missing zeros, while
        // "2024-13-40" would pass.
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        for (const QJsonValue& v : rows) {
            const QJsonObject row = v.toObject();
            QVERIFY2(iso.match(row.value("date").toString()).hasMatch(), qPrintable(row.value("date").toString()));
            QVERIFY(!row.value("epoux_nom_prenoms").toString().isEmpty());
            QVERIFY(!row.value("epouse_nom_prenoms").toString().isEmpty());
            if (!row.contains("regime")) ++withoutRegime;
            if (row.contains("mentions")) ++withMentions;
        }
        // Both kinds of act have to occur among the 60, so that the seeded register shows rows
        // with and without a regime, and the same goes for mentions below.
        QVERIFY(withoutRegime > 0 && withoutRegime < 60);
        QVERIFY(withMentions > 0 && withMentions < 60);
        QCOMPARE(dashboardMarriages("total"), 60);
    }
};

// The tests exchange requests and JSON but open no window, so the variant without a GUI is enough.
VELTARO_TEST_GUILESS_MAIN(TestMarriageTrialScripts)
#include "test_marriage_trial_scripts.moc"
