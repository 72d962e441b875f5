// The trial server's death register driven as the workstation drives it: a saved act is listed, read back for
// correction in the server's own forms, given mentions, corrected without losing them, and deleted; requests
// about another town hall's act or an unknown one are refused.
#include "services/api.h"
#include "services/app_config.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_script_test_base.h"
#include "trial_server_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// A body that is not a JSON object becomes an empty object, so a broken reply turns up as missing
// members in the comparisons that follow and no caller has to test for it.
QJsonObject answerOf(const HttpResult& r) {
    return r.jsonObject().value_or(QJsonObject());
}

} // namespace

// The tests see the register only through its scripts: save() creates acts, and list() and get()
// show what a request did to them. Each test counts on an empty register at its start. refusals(),
// for example, saves one act for every data row and then expects exactly one in the list, and
// nothing in this class clears the acts of an earlier run.
class TestDeathScripts : public TrialScriptTestBase {
    Q_OBJECT

    QJsonObject post(const char* script, const Fields& fields, int* status = nullptr) {
        // QCoro::waitFor runs an event loop until the request's task ends, so the tests can be
        // written as plain steps, each one finished before the next.
        const HttpResult r = QCoro::waitFor(Api::postForm(Api::url(QString::fromLatin1(script)), fields, 20000));
        // The HTTP code is handed over only on request, because most checks here look at the
        // "status" member of the JSON answer, which is a different thing.
        if (status) *status = r.status;
        return answerOf(r);
    }
    QJsonObject get(const QString& scriptAndQuery, int* status = nullptr) {
        const HttpResult r = QCoro::waitFor(Api::get(Api::url(scriptAndQuery), 20000));
        if (status) *status = r.status;
        return answerOf(r);
    }

    QJsonArray list(const char* mairie = "1") {
        // An answer without a "data" array reads as an empty list, so a failed listing is caught
        // by the checks that expect a given number of rows.
        return get(QStringLiteral("get_deces.php?mairie_id=%1&is_archive=0").arg(QLatin1String(mairie)))
            .value("data")
            .toArray();
    }

    // A death saved as the new-act screen sends it; its server id.
    qint64 save(const QString& identifiant, const QString& nom, bool archive = false, const QString& mairie = "1") {
        // Dates go out as dd/mm/yyyy and ticks as the words "true" and "false". The record read
        // back later uses other forms, for example 06/03/2025 sent and 2025-03-06 returned, so
        // these values are one half of a conversion check and must be changed together with the
        // expectations.
        const QJsonObject a = post("save_nouveau_deces.php", {{"mairie_id", mairie},
                                                              {"type_acte", "Déclaration"},
                                                              {"identifiant_acte", identifiant},
                                                              {"date_acte", "06/03/2025"},
                                                              {"num_registre", "4"},
                                                              {"centre_etat_civil", "CMA de Ziniaré"},
                                                              {"nom_prenoms", nom},
                                                              {"sexe", "Féminin"},
                                                              {"jour_deces", "3"},
                                                              {"mois_deces", "Février"},
                                                              {"annee_deces", "2025"},
                                                              {"lieu_deces", "Ziniaré"},
                                                              {"situation_matrimoniale", "Célibataire"},
                                                              {"date_mariage", ""},
                                                              {"nom_pere", "SAWADOGO Moussa"},
                                                              {"pere_decede", "true"},
                                                              {"nom_mere", "OUÉDRAOGO Awa"},
                                                              {"mere_decedee", "false"},
                                                              {"jugement_date", ""},
                                                              {"officier_nom", "KABORÉ Issa"},
                                                              {"is_archive", archive ? "true" : "false"}});
        // toInteger() gives 0 when the member is missing or is not a JSON number, which is why the
        // caller's check on a positive id is enough to prove the act was saved.
        return a.value("id_deces").toInteger();
    }

private Q_SLOTS:
    void listedReadCorrectedAnnotatedAndDeleted() {
        const qint64 id = save("0012/2025", "SAWADOGO Aminata");
        QVERIFY(id > 0);
        // Saved second on purpose: it has to come out as row 0 of the list, ahead of the ordinary
        // act, although list() asks with is_archive=0.
        const qint64 archive = save("0007/1987", "ZONGO Issa", true);

        // Newest first, archive entries included, with the members of a list row.
        QJsonArray rows = list();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toObject().value("id_sql").toInteger(), archive);
        // The ordinary act is the older of the two and sits at index 1. The later checks that read
        // index 1 of the list rely on this order of saving.
        const QJsonObject row = rows.at(1).toObject();
        QCOMPARE(row.value("id").toString(), QString("0012/2025"));
        QCOMPARE(row.value("id_sql").toInteger(), id);
        // The row's date is put together from three fields of the act: day 3, month Février and
        // year 2025.
        QCOMPARE(row.value("date_deces").toString(), QString("3 Février 2025"));
        QCOMPARE(row.value("nom").toString(), QString("SAWADOGO Aminata"));
        QCOMPARE(row.value("lieu").toString(), QString("Ziniaré"));
        QCOMPARE(row.value("pere").toString(), QString("SAWADOGO Moussa"));
        QCOMPARE(row.value("mere").toString(), QString("OUÉDRAOGO Awa"));
        QCOMPARE(row.value("mention_rectification").toString(), QString());

        // The record in the server's forms: numbers, 1/0 ticks, yyyy-mm-dd dates, 0000-00-00 when empty.
        QJsonObject got = get(QStringLiteral("sync_deces.php?action=get&id_deces=%1").arg(id));
        QCOMPARE(got.value("status").toString(), QString("success"));
        QJsonObject data = got.value("data").toObject();
        QCOMPARE(data.value("id_deces").toInteger(), id);
        // Comparing QJsonValue objects checks the JSON type as well as the value: the day was sent
        // as the text "3" and must come back as the number 3, so a returned "3" would fail.
        QCOMPARE(data.value("jour_deces"), QJsonValue(3));
        QCOMPARE(data.value("annee_deces"), QJsonValue(2025));
        // Sent as "true" and read back as the number 1; a JSON true would not be equal to it.
        QCOMPARE(data.value("pere_decede"), QJsonValue(1));
        QCOMPARE(data.value("mere_decedee"), QJsonValue(0));
        QCOMPARE(data.value("date_acte").toString(), QString("2025-03-06"));
        QCOMPARE(data.value("date_mariage").toString(), QString("0000-00-00"));
        QCOMPARE(data.value("jugement_date").toString(), QString("0000-00-00"));
        QCOMPARE(data.value("centre_etat_civil").toString(), QString("CMA de Ziniaré"));
        QCOMPARE(data.value("autres_mentions").toString(), QString());

        // Two mentions of one kind are kept one below the other.
        const auto mention = [&](const QString& type, const QString& texte, qint64 act = 0) {
            // The whole answer is returned so that the same helper serves accepted mentions and
            // the refused one.
            return post(
                "save_mention_deces.php",
                {{"id_deces", QString::number(act ? act : id)}, {"mairie_id", "1"}, {"type", type}, {"texte", texte}});
        };
        QCOMPARE(mention("Rectification", "[5/3/2025] : Lire Aminata").value("status").toString(), QString("success"));
        QCOMPARE(mention("Rectification", "[6/3/2025] : Lire Awa").value("status").toString(), QString("success"));
        QCOMPARE(mention("Autre", "[6/3/2025] : Transcrit").value("status").toString(), QString("success"));
        // A kind the death register does not take is refused. The later comparisons of the stored
        // mentions are exact, so this text must not have slipped into either of them.
        QCOMPARE(mention("Naissance", "[6/3/2025] : ?").value("status").toString(), QString("error"));
        // Mentions are appended in the order they were sent, with an empty line between them,
        // hence the two line breaks in the expected text.
        QCOMPARE(list().at(1).toObject().value("mention_rectification").toString(),
                 QString("[5/3/2025] : Lire Aminata\n\n[6/3/2025] : Lire Awa"));

        // The correction replaces the fields and keeps the mentions and the archive flag.
        Fields update{{"action", "update"},
                      {"id_sql", QString::number(id)},
                      {"mairie_id", "1"},
                      {"type_acte", "Jugement"},
                      {"identifiant_acte", "0013/2025"},
                      {"date_acte", "07/03/2025"},
                      {"nom_prenoms", "SAWADOGO Awa"},
                      {"sexe", "Féminin"},
                      {"jour_deces", "4"},
                      {"mois_deces", "Mars"},
                      {"annee_deces", "2025"},
                      {"lieu_deces", "Ouagadougou"},
                      {"pere_decede", "false"},
                      {"mere_decedee", "true"},
                      {"is_archive", "false"}};
        // The update names its act with id_sql, while reading, deleting and adding a mention use
        // id_deces. Both carry the same number.
        QCOMPARE(post("sync_deces.php", update).value("status").toString(), QString("success"));
        data = get(QStringLiteral("sync_deces.php?action=get&id_deces=%1").arg(id)).value("data").toObject();
        QCOMPARE(data.value("identifiant_acte").toString(), QString("0013/2025"));
        QCOMPARE(data.value("type_acte").toString(), QString("Jugement"));
        QCOMPARE(data.value("date_acte").toString(), QString("2025-03-07"));
        QCOMPARE(data.value("pere_decede"), QJsonValue(0));
        QCOMPARE(data.value("mere_decedee"), QJsonValue(1));
        QCOMPARE(data.value("nom_pere").toString(), QString()); // not sent, so gone
        QCOMPARE(data.value("mention_rectification").toString(),
                 QString("[5/3/2025] : Lire Aminata\n\n[6/3/2025] : Lire Awa"));
        // The single "Autre" mention is kept in its own member, apart from the two rectifications,
        // and survives the correction as they do.
        QCOMPARE(data.value("autres_mentions").toString(), QString("[6/3/2025] : Transcrit"));
        // Index 1 is the id_sql pair, so the order of the pairs in the list above matters. The
        // same body is now aimed at the archive act, and its is_archive of "false" must not take
        // that act out of the archive.
        update[1].second = QString::number(archive);
        QCOMPARE(post("sync_deces.php", update).value("status").toString(), QString("success"));
        // The archive flag is read back as the text "true", unlike the parents' ticks, which come
        // back as 1 or 0.
        QCOMPARE(get(QStringLiteral("sync_deces.php?action=get&id_deces=%1").arg(archive))
                     .value("data")
                     .toObject()
                     .value("is_archive")
                     .toString(),
                 QString("true"));
        // Both acts have now received the same fields, so they share a name and a date. The list's
        // date must follow the corrected parts: 4, Mars and 2025.
        rows = list();
        QCOMPARE(rows.at(1).toObject().value("nom").toString(), QString("SAWADOGO Awa"));
        QCOMPARE(rows.at(1).toObject().value("date_deces").toString(), QString("4 Mars 2025"));

        QCOMPARE(post("delete_deces.php", {{"id_deces", QString::number(id)}, {"mairie_id", "1"}})
                     .value("status")
                     .toString(),
                 QString("success"));
        // The archive act is the one that remains.
        QCOMPARE(list().size(), 1);
        int status = 0;
        // The deleted act must be gone for a direct read too, and the refusal has to show in both
        // the JSON status and the HTTP code.
        QCOMPARE(
            get(QStringLiteral("sync_deces.php?action=get&id_deces=%1").arg(id), &status).value("status").toString(),
            QString("error"));
        QCOMPARE(status, 404);
    }

    // Every refusal is a JSON error with a French message, and changes nothing.
    void refusals_data() {
        // These rows are built before the test body has saved its act, so the real id is not known
        // yet. "$ID" marks where refusals() has to put it.
        QTest::addColumn<QString>("script");
        QTest::addColumn<Fields>("fields"); // empty: a GET of the script
        QTest::addColumn<int>("status");
        // The codes follow one rule: 404 when no such act exists for the town hall that asks,
        // whether the id is unknown or belongs to another one, and 400 when the request itself
        // cannot be used, as with an empty id, a blank text or an unknown action.
        QTest::newRow("delete, other town hall")
            << "delete_deces.php" << Fields{{"id_deces", "$ID"}, {"mairie_id", "2"}} << 404;
        QTest::newRow("delete, empty id") << "delete_deces.php" << Fields{{"id_deces", ""}, {"mairie_id", "1"}} << 400;
        QTest::newRow("delete, unknown id")
            << "delete_deces.php" << Fields{{"id_deces", "999"}, {"mairie_id", "1"}} << 404;
        QTest::newRow("mention, other town hall")
            << "save_mention_deces.php"
            << Fields{{"id_deces", "$ID"}, {"mairie_id", "2"}, {"type", "Autre"}, {"texte", "x"}} << 404;
        // Two spaces count as no text, so a mention made of blanks is refused like an empty one.
        QTest::newRow("mention, blank text")
            << "save_mention_deces.php"
            << Fields{{"id_deces", "$ID"}, {"mairie_id", "1"}, {"type", "Autre"}, {"texte", "  "}} << 400;
        QTest::newRow("update, other town hall")
            << "sync_deces.php"
            << Fields{{"action", "update"}, {"id_sql", "$ID"}, {"mairie_id", "2"}, {"nom_prenoms", "X"}} << 404;
        QTest::newRow("update, empty id")
            << "sync_deces.php"
            << Fields{{"action", "update"}, {"id_sql", ""}, {"mairie_id", "1"}, {"nom_prenoms", "X"}} << 400;
        QTest::newRow("unknown action") << "sync_deces.php" << Fields{{"action", "drop"}, {"id_sql", "$ID"}} << 400;
        // The query is part of the script value here, because a GET row has no fields to carry it.
        QTest::newRow("get, no id") << "sync_deces.php?action=get&id_deces=" << Fields{} << 400;
    }
    void refusals() {
        QFETCH(QString, script);
        QFETCH(Fields, fields);
        QFETCH(int, status);
        const qint64 id = save("0012/2025", "SAWADOGO Aminata");
        // The binding is by reference, so the placeholder is replaced inside the fetched fields
        // themselves. Rows without "$ID", such as the one asking for 999, go out as written.
        for (auto& [key, value] : fields)
            if (value == QLatin1String("$ID")) value = QString::number(id);
        int got = 0;
        // The temporary Latin-1 bytes live until the end of the full expression, and post() has
        // finished by then, so the raw pointer stays valid for the whole call.
        const QJsonObject a = fields.isEmpty() ? get(script, &got) : post(script.toLatin1().constData(), fields, &got);
        QCOMPARE(got, status);
        QCOMPARE(a.value("status").toString(), QString("error"));
        QVERIFY(!a.value("message").toString().isEmpty());
        // One look at the list covers the three kinds of change: the act is still there, so
        // nothing was deleted; its name is not "X", so nothing was updated; and it has no other
        // mention.
        const QJsonArray rows = list();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value("nom").toString(), QString("SAWADOGO Aminata"));
        QCOMPARE(rows.at(0).toObject().value("autres_mentions").toString(), QString());
        // Asking in the name of town hall 2 must not have moved the act to it either.
        QVERIFY(list("2").isEmpty());
    }
};

VELTARO_TEST_GUILESS_MAIN(TestDeathScripts)
#include "test_death_scripts.moc"
