// The bodies of a stored death act: the correction's 42-key update and the consultation's 57-key document map.
#include "canned.h"
#include "services/app_config.h"
#include "services/death_documents.h"
#include "services/death_rules.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// Every act key with its own text, blanks around it.
DeathRules::Values paddedForm() {
    // The text for a key is the key itself between blanks, such as " nom_pere ". A body value of
    // "nom_pere" therefore shows that the text was trimmed, " nom_pere " that it was passed on as
    // held, and any other text that it came from the wrong field.
    DeathRules::Values v;
    for (const QString& key : DeathRules::actKeys())
        v.insert(key, QStringLiteral(" %1 ").arg(key));
    // Inserted after the loop so that these two replace the padded texts, since ticks are held as
    // "true" or "false". One is set and the other not, so swapping father and mother would show.
    v.insert(QStringLiteral("pere_decede"), QStringLiteral("true"));
    v.insert(QStringLiteral("mere_decedee"), QStringLiteral("false"));
    // Fields of the screen only.
    v.insert(QStringLiteral("declarant_profession"), QStringLiteral("Cultivateur"));
    v.insert(QStringLiteral("declarant_domicile"), QStringLiteral("Secteur 4"));
    // The body is expected to send officier_nom as held, so this separately typed officer must not
    // show up in it.
    v.insert(DeathRules::kOfficierSaisi, QStringLiteral("typed officer"));
    return v;
}

// An answer of sync_deces.php as it arrives.
HttpResult record(const QJsonObject& data) {
    // Wraps the act the way readAct() takes it: a status of "success" with the act's members under
    // "data".
    return answer(200, QJsonDocument(QJsonObject{{"status", "success"}, {"data", data}}).toJson());
}

} // namespace

// Checks the pure mapping between a stored act and the bodies sent for it, with canned answers and
// no server. readAct() turns an answer into form values, updateBody() turns form values into the
// correction's fields, and consultationBody() builds the document map. Key order and count are
// pinned as well as values, so adding or moving a key has to be done here too.
class TestDeathCorrectionRules : public TestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private Q_SLOTS:
    // The town hall saved here, number 3, is where the expected mairie_id of "3" comes from in the
    // tests below. The configuration is reset before it is saved, so that nothing from an earlier
    // test is left in it.
    void init() {
        m_env = std::make_unique<TestEnv>();
        AppConfig::resetForTests();
        QCoro::waitFor(AppConfig::saveConfig(3, QStringLiteral("Ziniaré")));
    }
    // AppConfig is reached through static calls and outlives this object, so it is reset here
    // while the test environment still exists.
    void cleanup() {
        AppConfig::resetForTests();
        m_env.reset();
    }

    void updateBodyHasItsKeysInOrder() {
        const Fields body = DeathRules::updateBody(paddedForm(), QStringLiteral("41"));
        // The order counts as much as the names. The screen-only declarant_profession and
        // declarant_domicile are absent, although paddedForm() fills them in.
        const QStringList expected{"action",
                                   "id_sql",
                                   "mairie_id",
                                   "type_acte",
                                   "identifiant_acte",
                                   "date_acte",
                                   "num_registre",
                                   "centre_etat_civil",
                                   "nom_prenoms",
                                   "sexe",
                                   "date_naissance_defunt",
                                   "lieu_naissance_defunt",
                                   "jour_deces",
                                   "mois_deces",
                                   "annee_deces",
                                   "heure_deces",
                                   "lieu_deces",
                                   "profession_defunt",
                                   "domicile_defunt",
                                   "situation_matrimoniale",
                                   "date_mariage",
                                   "nom_epoux_se",
                                   "nom_pere",
                                   "date_naissance_pere",
                                   "lieu_naissance_pere",
                                   "profession_pere",
                                   "domicile_pere",
                                   "pere_decede",
                                   "nom_mere",
                                   "date_naissance_mere",
                                   "lieu_naissance_mere",
                                   "profession_mere",
                                   "domicile_mere",
                                   "mere_decedee",
                                   "declarant_nom_prenoms",
                                   "declarant_lien_parente",
                                   "jugement_num",
                                   "jugement_date",
                                   "jugement_tribunal",
                                   "officier_nom",
                                   "officier_qualite",
                                   "is_archive"};
        // Comparing the full lists catches a lost, extra, doubled or moved key in one check.
        // updateKeys() is held to the same list, so the announced keys and the ones really sent
        // cannot drift apart.
        QCOMPARE(keysOf(body), expected);
        QCOMPARE(body.size(), 42);
        QCOMPARE(DeathRules::updateKeys(), expected);
    }

    // What each key carries: typed texts trimmed, dates as shown, choices as held, ticks and fixed values.
    void updateBodyValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sent");
        QTest::newRow("action") << "action"
                                << "update";
        // The id comes from the second argument of updateBody(), not from the form values.
        QTest::newRow("loaded id") << "id_sql"
                                   << "41";
        // Taken from the configuration that init() saved, not from the form.
        QTest::newRow("town hall") << "mairie_id"
                                   << "3";
        // With blanks removed, " nom_pere " becomes "nom_pere", which is the key itself; that is
        // why the key also stands as the expected value.
        for (const char* key : {"identifiant_acte", "num_registre", "nom_prenoms", "date_naissance_defunt",
                                "jour_deces", "annee_deces", "lieu_deces", "nom_epoux_se", "nom_pere", "domicile_mere",
                                "declarant_nom_prenoms", "declarant_lien_parente", "jugement_num", "jugement_tribunal"})
            QTest::addRow("%s trimmed", key) << key << key;
        // Dates are passed on exactly as the screen holds them: the blanks around " date_acte "
        // stay, and no conversion to ISO takes place.
        for (const char* key : {"date_acte", "date_mariage", "jugement_date"})
            QTest::addRow("%s as shown", key) << key << QStringLiteral(" %1 ").arg(QLatin1String(key));
        // Choices keep their blanks too, since a chosen value must go back exactly as it was held.
        // Trimming one of these would make its row fail.
        for (const char* key : {"type_acte", "centre_etat_civil", "sexe", "mois_deces", "situation_matrimoniale",
                                "officier_nom", "officier_qualite"})
            QTest::addRow("%s as held", key) << key << QStringLiteral(" %1 ").arg(QLatin1String(key));
        QTest::newRow("father ticked") << "pere_decede"
                                       << "true";
        QTest::newRow("mother not ticked") << "mere_decedee"
                                           << "false";
        // A fixed value: the correction sends "false" whatever the form contains.
        QTest::newRow("never an archive entry") << "is_archive"
                                                << "false";
    }
    void updateBodyValues() {
        QFETCH(QString, key);
        QFETCH(QString, sent);
        const Fields body = DeathRules::updateBody(paddedForm(), QStringLiteral("41"));
        // Fields is an ordered list of pairs, so a value is found by first locating its key.
        const int at = keysOf(body).indexOf(key);
        // indexOf gives -1 for an unknown key; stopping here keeps at() from being called with it.
        QVERIFY(at >= 0);
        QCOMPARE(body.at(at).second, sent);
    }

    // An empty form still gives all 42 keys, because the body is built from the fixed key list and
    // not from whatever values happen to be present.
    void updateOfAnEmptyForm() {
        const Fields body = DeathRules::updateBody({}, QString());
        QCOMPARE(body.size(), 42);
        for (const auto& [key, value] : body) {
            // These two do not depend on the form, so they are filled even here: the action is a
            // fixed word and the town hall comes from the configuration.
            if (key == u"action" || key == u"mairie_id") continue;
            // Flags have no empty state: an absent tick is sent as "false", while the remaining
            // texts are sent empty.
            if (key == u"pere_decede" || key == u"mere_decedee" || key == u"is_archive")
                QCOMPARE(value, QString("false"));
            else
                QVERIFY2(value.isEmpty(), qPrintable(key));
        }
    }

    // How a member of the stored act reads, on the correction and on the consultation.
    void readings_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("member"); // undefined: absent
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QString>("consultation");
        // Marks a member to be left out of the act, which differs from a JSON null, tested further
        // down on nom_pere.
        const QJsonValue absent(QJsonValue::Undefined);
        // The stored sex may be a letter of either case or the full word; all are read as the word
        // the screen shows. An absent one reads as "Masculin" on both screens.
        QTest::newRow("sex f") << "sexe" << QJsonValue("f") << "Féminin"
                               << "Féminin";
        QTest::newRow("sex Féminin") << "sexe" << QJsonValue("Féminin") << "Féminin"
                                     << "Féminin";
        QTest::newRow("sex M") << "sexe" << QJsonValue("M") << "Masculin"
                               << "Masculin";
        QTest::newRow("sex none") << "sexe" << absent << "Masculin"
                                  << "Masculin";
        // The ticks may arrive as a number, a text or a boolean. 1, "1", "true" and true all read
        // as "true", while 0 and an absent member read as "false".
        QTest::newRow("tick 1") << "pere_decede" << QJsonValue(1) << "true"
                                << "true";
        QTest::newRow("tick \"1\"") << "mere_decedee" << QJsonValue("1") << "true"
                                    << "true";
        QTest::newRow("tick \"true\"") << "pere_decede" << QJsonValue("true") << "true"
                                       << "true";
        QTest::newRow("tick true") << "pere_decede" << QJsonValue(true) << "true"
                                   << "true";
        QTest::newRow("tick 0") << "pere_decede" << QJsonValue(0) << "false"
                                << "false";
        QTest::newRow("tick none") << "mere_decedee" << absent << "false"
                                   << "false";
        // The all-zero date stands for no date and reads as empty text, not as 00/00/0000.
        QTest::newRow("no date") << "date_acte" << QJsonValue("0000-00-00") << ""
                                 << "";
        QTest::newRow("ISO date") << "date_mariage" << QJsonValue("2024-03-05") << "05/03/2024"
                                  << "05/03/2024";
        // The time part is dropped: 2024-03-05 10:00:00 reads as 05/03/2024, just like the plain
        // ISO date.
        QTest::newRow("ISO date and time") << "jugement_date" << QJsonValue("2024-03-05 10:00:00") << "05/03/2024"
                                           << "05/03/2024";
        // A date that already has slashes is left as it is, without padding: 5/3/2024 does not
        // become 05/03/2024.
        QTest::newRow("date with slashes") << "date_acte" << QJsonValue("5/3/2024") << "5/3/2024"
                                           << "5/3/2024";
        // Numbers in the answer have to become plain text, with no decimals: 5 gives "5" and 2024
        // gives "2024".
        QTest::newRow("numeric day") << "jour_deces" << QJsonValue(5) << "5"
                                     << "5";
        QTest::newRow("numeric year") << "annee_deces" << QJsonValue(2024) << "2024"
                                      << "2024";
        QTest::newRow("numeric register") << "num_registre" << QJsonValue(12) << "12"
                                          << "12";
        QTest::newRow("null text") << "nom_pere" << QJsonValue(QJsonValue::Null) << ""
                                   << "";
        QTest::newRow("no type") << "type_acte" << absent << "Déclaration"
                                 << "Déclaration";
        // Here the two readings part. The correction fills in a default, so that its choice has a
        // value, while the consultation shows nothing that the act does not say. The month row
        // below follows the same rule with "Inconnu".
        QTest::newRow("no situation") << "situation_matrimoniale" << absent << "Célibataire"
                                      << "";
        QTest::newRow("no month") << "mois_deces" << absent << "Inconnu"
                                  << "";
        QTest::newRow("officer as stored") << "officier_nom" << QJsonValue("ILBOUDO Jean") << "ILBOUDO Jean"
                                           << "ILBOUDO Jean";
        QTest::newRow("numeric id") << "id_deces" << QJsonValue(41) << "41"
                                    << "41";
    }
    void readings() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, member);
        QFETCH(QString, correction);
        QFETCH(QString, consultation);
        // The base act carries an id because the correction refuses an act without one. The name
        // serves as a control, checked at the end to show that the tested member did not disturb
        // its neighbour.
        QJsonObject data{{"id_deces", 41}, {"nom_prenoms", "SAWADOGO Awa"}};
        if (member.isUndefined())
            data.remove(key);
        else
            data.insert(key, member);
        // The same answer is read twice, and only the flag differs: true for the correction, false
        // for the consultation.
        const DeathRules::ActLoad forCorrection = DeathRules::readAct(record(data), true);
        const DeathRules::ActLoad forConsultation = DeathRules::readAct(record(data), false);
        QVERIFY2(forCorrection.ok, qPrintable(forCorrection.cause));
        QVERIFY2(forConsultation.ok, qPrintable(forConsultation.cause));
        QCOMPARE(forCorrection.values.value(key), correction);
        QCOMPARE(forConsultation.values.value(key), consultation);
        QCOMPARE(forCorrection.values.value("nom_prenoms"), QString("SAWADOGO Awa"));
    }

    // Anything but a whole act says why and is not taken for one.
    void unreadableActs_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("correction");
        QTest::addColumn<QString>("cause");
        // The server's own message is passed on as the cause. Without a message, as in the next
        // row, a plain "Erreur" takes its place, so the cause is not left empty.
        QTest::newRow("refused") << QByteArray(R"({"status":"error","message":"Acte introuvable"})") << 200 << true
                                 << "Acte introuvable";
        QTest::newRow("refused without message") << QByteArray(R"({"status":"error"})") << 200 << true << "Erreur";
        // The body claims success and holds an act, but the HTTP status decides first.
        QTest::newRow("http 500") << QByteArray(R"({"status":"success","data":{"id_deces":1}})") << 500 << true
                                  << "Erreur HTTP 500";
        QTest::newRow("not json") << QByteArray("<html>") << 200 << true << "Réponse invalide du serveur";
        // An empty list under "data" is not an act, even though the status says success.
        QTest::newRow("data a list") << QByteArray(R"({"status":"success","data":[]})") << 200 << true
                                     << "acte absent de la réponse";
        // A list cannot be shown as text, so the whole act is refused and the cause names the
        // offending key. The flag is false here: the consultation applies this rule too.
        QTest::newRow("member a list") << QByteArray(R"({"status":"success","data":{"id_deces":1,"nom_pere":[]}})")
                                       << 200 << false << "valeur illisible pour « nom_pere »";
        // The correction needs the id to know which act to update, so an act without one is
        // refused before it can be edited.
        QTest::newRow("correction without id") << QByteArray(R"({"status":"success","data":{"nom_prenoms":"X"}})")
                                               << 200 << true << "identifiant de l'acte absent";
    }
    void unreadableActs() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, correction);
        QFETCH(QString, cause);
        const DeathRules::ActLoad act = DeathRules::readAct(answer(status, body), correction);
        QVERIFY(!act.ok);
        QCOMPARE(act.cause, cause);
    }

    // The counterpart of the refusal above: an act without id is enough for the consultation, so
    // the id check must stay tied to the correction flag.
    void consultationWithoutIdIsRead() {
        const DeathRules::ActLoad act = DeathRules::readAct(record(QJsonObject{{"nom_prenoms", "X"}}), false);
        QVERIFY(act.ok);
    }

    // The act is read by id_sql, then id_deces; never by the register number.
    void loadId_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("id");
        // Both ids are present with different values, so the result 41 shows that id_sql wins over
        // id_deces.
        QTest::newRow("id_sql") << QJsonObject{{"id_sql", 41}, {"id_deces", 7}, {"id", "0012/2025"}} << "41";
        QTest::newRow("id_sql as text") << QJsonObject{{"id_sql", "41"}, {"id", "0012/2025"}} << "41";
        // A null id_sql counts as absent and the search moves on to id_deces, giving "7".
        QTest::newRow("null id_sql") << QJsonObject{{"id_sql", QJsonValue::Null}, {"id_deces", 7}} << "7";
        QTest::newRow("id_deces only") << QJsonObject{{"id_deces", "7"}, {"id", "0012/2025"}} << "7";
        // The result is empty text rather than "0012/2025", because a register number used as an
        // id could load nothing or another act.
        QTest::newRow("register number only") << QJsonObject{{"id", "0012/2025"}} << "";
    }
    void loadId() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, id);
        QCOMPARE(DeathRules::loadId(row), id);
    }

    void mentionFallsBackOnTheRow() {
        const QJsonObject record{{"mention_rectification", "[1/2/2025] : A"}, {"mention_mort_bf", ""}};
        const QJsonObject row{{"mention_rectification", "old"}, {"mention_mort_bf", "row"}, {"autres_mentions", "B"}};
        const DeathRules::Values mentions = DeathRules::mentions(record, row);
        QCOMPARE(mentions.value("mention_rectification"), QString("[1/2/2025] : A"));
        // The record holds this mention as an empty text, and that wins over the row's "row". The
        // fallback depends on the key being absent, not on its value being empty, so a mention
        // cleared on the server does not reappear from an old row.
        QCOMPARE(mentions.value("mention_mort_bf"), QString());
        // The record has no such key, so the row's "B" is used.
        QCOMPARE(mentions.value("autres_mentions"), QString("B"));
        QCOMPARE(DeathRules::mentions({}, {}).value("autres_mentions"), QString());
        // The three keys are present even when both sources are empty, so the code that builds the
        // map can rely on them.
        QCOMPARE(DeathRules::mentions({}, {}).size(), 3);
    }

    // The 57 keys are the 54 of the other death screens, the town hall's id taken from its row, then the
    // three mentions; the act's texts go as shown (OUI/NON included).
    void consultationMap_data() {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("mairieId");
        // With a town-hall row its mairie_id of 9 is expected; without one, the configured 3 from
        // init() takes over.
        QTest::newRow("town-hall row") << true << "9";
        QTest::newRow("no town-hall row") << false << "3";
    }
    void consultationMap() {
        QFETCH(bool, withRow);
        QFETCH(QString, mairieId);
        DeathDocuments::Source source;
        source.act = paddedForm();
        // Replaces the "true" and "false" of paddedForm() with the words the consultation shows.
        // They must reach the map unchanged, with no conversion back to flags.
        source.act.insert(QStringLiteral("pere_decede"), QStringLiteral("OUI"));
        source.act.insert(QStringLiteral("mere_decedee"), QStringLiteral("NON"));
        source.idDecesSql = QStringLiteral("41");
        if (withRow) source.mairie = Row{{"nom_mairie", "Ziniaré"}, {"commune", "Ziniaré"}, {"mairie_id", 9}};
        // One decimal number and one flag stored as a number, to show how layout values are turned
        // into text: 12.5 gives "12.5" and 1 gives "true".
        source.layout = Row{{"marge_haut", 12.5}, {"afficher_timbre", 1}};
        // mention_mort_bf is left out on purpose of the check below: its key must still be sent,
        // with an empty value.
        const DeathRules::Values mentions{{"mention_rectification", "[5/3/2025] : Lire Awa"},
                                          {"autres_mentions", "[6/3/2025] : Transcrit"}};
        // A fixed day handed to both builders, so the expected and the actual map cannot differ
        // because of the clock.
        const QDate today(2025, 3, 5);

        const Fields map = DeathDocuments::consultationBody(source, mentions, today);
        QCOMPARE(map.size(), 57);
        QCOMPARE(keysOf(map), DeathDocuments::consultationKeys());
        // The first 54 keys must match the other death screens in name and order; the remaining 57
        // - 54 = 3 are the mentions.
        QCOMPARE(keysOf(map).mid(0, 54), DeathDocuments::bodyKeys());

        Fields expected = DeathDocuments::pdfBody(source, today);
        // The expected map starts from the body of the other screens and changes a single entry,
        // index 5, the town hall's id. Anything else that differed between the two builders would
        // fail the full comparison.
        expected[5].second = mairieId;
        expected << qMakePair(QString("mention_rectification"), QString("[5/3/2025] : Lire Awa"))
                 << qMakePair(QString("mention_mort_bf"), QString())
                 << qMakePair(QString("autres_mentions"), QString("[6/3/2025] : Transcrit"));
        QCOMPARE(map, expected);
        // Positions are pinned as well, since index 5 was overwritten above without looking at its
        // key; if the keys moved, this check would say so.
        QCOMPARE(map.at(5), qMakePair(QString("mairie_id"), mairieId));
        QCOMPARE(map.at(6), qMakePair(QString("id_deces_sql"), QString("41")));
        QCOMPARE(map.at(32), qMakePair(QString("pere_decede"), QString("OUI")));
        QCOMPARE(map.at(38), qMakePair(QString("mere_decedee"), QString("NON")));
        QCOMPARE(map.at(47), qMakePair(QString("marge_haut"), QString("12.5")));
        QCOMPARE(map.at(51), qMakePair(QString("afficher_timbre"), QString("true")));
        // The other screens keep their own town-hall id.
        QCOMPARE(DeathDocuments::pdfBody(source, today).at(5).second, QString("3"));
    }
};

VELTARO_TEST_GUILESS_MAIN(TestDeathCorrectionRules)
#include "test_death_correction_rules.moc"
