// The certificate screens' rules without widgets: date conversions, name re-casing, bodies in order,
// answers and the list's search.
#include "canned.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/certificate_rules.h"
#include "services/french_dates.h"
#include "services/text_utils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace CertificateRules;

namespace {

// Several values carry blanks on purpose: the save body must trim them and the preview body must
// keep them, so one form tells the two apart. The empty id_acte stands for an act not stored yet.
Values celibatForm() {
    return {{"id_acte", ""},
            {"numero_identifiant", "  12/2025  "},
            {"date_delivrance", "05/03/2025"},
            {"civilite", "Madame"},
            {"nom_complet", " KABORÉ Awa "},
            {"date_naissance", " 1998 "},
            {"lieu_naissance", " Ouagadougou "},
            {"type_piece", "CNIB"},
            {"piece_num", " B123 "},
            {"piece_date", ""},
            {"profession", " Commerçante "},
            {"domicile", " Koudougou "},
            {"nom_pere", ""},
            {"nom_mere", ""},
            {"temoin1_nom", " SAWADOGO Paul "},
            {"temoin2_nom", " OUÉDRAOGO Ali "},
            {"officier_signataire", "ZONGO Marc"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

// The comparison with these lists is sensitive to order, so a key moved, added or dropped in a
// body fails the test. These 19 keys are the 18 of the form plus mairie_id, and the update must
// use the same ones.
const QStringList kSaveKeys{"id_acte",           "mairie_id",      "numero_identifiant",
                            "date_delivrance",   "civilite",       "nom_complet",
                            "date_naissance",    "lieu_naissance", "type_piece",
                            "piece_num",         "piece_date",     "profession",
                            "domicile",          "nom_pere",       "nom_mere",
                            "temoin1_nom",       "temoin2_nom",    "officier_signataire",
                            "qualite_signataire"};

// Compared with the save, the preview drops id_acte and civilite, sends numero_identifiant as
// identifiant, and adds the six letterhead values and fonction_signataire.
const QStringList kPreviewKeys{"mairie_id",
                               "mairie_nom",
                               "region",
                               "province",
                               "departement",
                               "commune",
                               "code_registre",
                               "identifiant",
                               "date_delivrance",
                               "nom_complet",
                               "date_naissance",
                               "lieu_naissance",
                               "profession",
                               "domicile",
                               "nom_pere",
                               "nom_mere",
                               "temoin1_nom",
                               "temoin2_nom",
                               "officier_signataire",
                               "qualite_signataire",
                               "fonction_signataire",
                               "type_piece",
                               "piece_num",
                               "piece_date"};

} // namespace

// Qt pairs a test with the function of the same name ending in _data and runs it once for each
// row, so a rule is extended by adding a row and leaving the check alone.
class TestCertificateRules : public TestBase {
    Q_OBJECT

private slots:

    // A valid ISO date is turned round and its time part dropped, whether a blank or a T separates
    // them. Whatever is not such a date passes through unchanged, so free text kept in a date
    // column stays readable.
    void formatDateSQLtoFR_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso") << "2024-03-05"
                             << "05/03/2024";
        QTest::newRow("iso with time") << "2024-03-05 14:30:00"
                                       << "05/03/2024";
        QTest::newRow("iso T time") << "2024-03-05T14:30:00"
                                    << "05/03/2024";
        // MySQL's zero date means that no date was stored, so it is shown as nothing and not as a
        // row of zeros.
        QTest::newRow("no date") << "0000-00-00"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        // QString compares null and empty as equal, so this row checks that a null is accepted,
        // not which of the two comes back.
        QTest::newRow("null") << QString() << "";
        QTest::newRow("already french") << "05/03/2024"
                                        << "05/03/2024";
        QTest::newRow("bare year") << "1998"
                                   << "1998";
        QTest::newRow("free text") << "vers 1950"
                                   << "vers 1950";
        // February 2024 has 29 days, so the 30th is no date. It is left as stored; rolling it over
        // to 01/03/2024 would show a date nobody entered.
        QTest::newRow("impossible day") << "2024-02-30"
                                        << "2024-02-30";
    }
    void formatDateSQLtoFR() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(FrenchDates::_formatDateSQLtoFR(stored), shown);
    }

    void formatFRtoSQL_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // The text is split at the slashes and turned round, with day and month padded to two
        // digits: 5/3/2024 has the parts 5, 3 and 2024 and becomes 2024-03-05.
        QTest::newRow("short parts padded") << "5/3/2024"
                                            << "2024-03-05";
        QTest::newRow("full date") << "05/01/2025"
                                   << "2025-01-05";
        // The year is not completed: 85 stays 85, since choosing between 1885 and 1985 would be a
        // guess.
        QTest::newRow("year as typed") << "5/3/85"
                                       << "85-03-05";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("bare year") << "1998"
                                   << "1998";
        // Conversion needs slashes and exactly three parts. Dashes, two parts or four parts leave
        // the text as typed, just as a bare year does.
        QTest::newRow("dashes") << "05-03-2024"
                                << "05-03-2024";
        QTest::newRow("two parts") << "3/1985"
                                   << "3/1985";
        QTest::newRow("four parts") << "1/2/3/4"
                                    << "1/2/3/4";
    }
    void formatFRtoSQL() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(FrenchDates::_formatFRtoSQL(typed), sent);
    }

    // The certificates' re-casing is the shared one.
    void recasing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("recased");
        // The first word becomes upper case and the later ones get a capital followed by lower
        // case. The outer blanks go and the double blank shrinks to one: kaboré, jean, PAUL gives
        // "KABORÉ Jean Paul".
        QTest::newRow("blanks dropped") << " kaboré  jean PAUL "
                                        << "KABORÉ Jean Paul";
        QTest::newRow("one word") << "ouédraogo"
                                  << "OUÉDRAOGO";
        // The accented capital must survive at the start of a later word, which a conversion
        // limited to ASCII letters would get wrong.
        QTest::newRow("accented later word") << "zongo ÉLISE"
                                             << "ZONGO Élise";
        // A name already in form comes back the same, so applying the rule twice changes nothing.
        QTest::newRow("already in form") << "KABORÉ Jean Paul"
                                         << "KABORÉ Jean Paul";
        // With no word to re-case, the text is returned as it was and is not emptied.
        QTest::newRow("blanks only are left") << "   "
                                              << "   ";
    }
    void recasing() {
        QFETCH(QString, typed);
        QFETCH(QString, recased);
        QCOMPARE(TextUtils::formatName(typed), recased);
    }

    void celibatSaveAndUpdateBodies() {
        TestEnv env;
        // saveConfig is a coroutine, so it is run to its end here before a body is built:
        // mairie_id is 42 because of this configuration, not because of the form.
        QCoro::waitFor(AppConfig::saveConfig(42, QStringLiteral("Mairie de Test")));
        Values form = celibatForm();
        // The second part is the letterhead, left empty because the save and update bodies have no
        // letterhead keys.
        const Fields save = buildBody(Celibat::saveBody(), {form, {}});
        QCOMPARE(keysOf(save), kSaveKeys);
        // An empty id_acte is sent as "0" by the save, the mark of a new act. The typed values are
        // trimmed, so "  12/2025  " leaves as "12/2025", while fields left empty are still sent,
        // as empty text.
        QCOMPARE(valueOf(save, "id_acte"), QString("0"));
        QCOMPARE(valueOf(save, "mairie_id"), QString("42"));
        QCOMPARE(valueOf(save, "numero_identifiant"), QString("12/2025"));
        QCOMPARE(valueOf(save, "nom_complet"), QString("KABORÉ Awa"));
        QCOMPARE(valueOf(save, "date_naissance"), QString("1998"));
        QCOMPARE(valueOf(save, "nom_pere"), QString(""));
        QCOMPARE(valueOf(save, "piece_date"), QString(""));
        QCOMPARE(valueOf(save, "officier_signataire"), QString("ZONGO Marc"));

        // The leading blank shows that the id is passed on as held, unlike the typed fields. The
        // save replaces it by "0" when it is empty, not when it has a value.
        form["id_acte"] = QStringLiteral(" 17");
        QCOMPARE(valueOf(buildBody(Celibat::saveBody(), {form, {}}), "id_acte"), QString(" 17"));
        const Fields update = buildBody(Celibat::updateBody(), {form, {}});
        QCOMPARE(keysOf(update), kSaveKeys);
        QCOMPARE(valueOf(update, "id_acte"), QString(" 17")); // as held, untrimmed
        // This is where the two bodies differ: with no id the save sends "0", but the update sends
        // an empty value and so does not pass for a new act.
        form["id_acte"] = QString();
        QCOMPARE(valueOf(buildBody(Celibat::updateBody(), {form, {}}), "id_acte"), QString(""));
        AppConfig::resetForTests();
    }

    void celibatPreviewLetterhead_data() {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QStringList>("expected"); // mairie_nom, region, province, departement, commune, code_registre
        // Without a row the values come from Params. The commune falls back to nomMairieInfo, here
        // "Info", and the departement has no fallback and stays empty.
        QTest::newRow("no town-hall row")
            << false << QVariantMap{} << QStringList{"Entête", "Région P", "Province P", "", "Info", "CR-P"};
        // With a complete row none of the Params values may show through.
        QTest::newRow("full row") << true << QVariantMap{{"nom_mairie", "Mairie de Koudougou"},
                                                         {"region", "Centre-Ouest"},
                                                         {"province", "Boulkiemdé"},
                                                         {"departement", "Koudougou"},
                                                         {"commune", "Koudougou"},
                                                         {"code_registre", "KDG"}}
                                  << QStringList{"Mairie de Koudougou", "Centre-Ouest", "Boulkiemdé",
                                                 "Koudougou",           "Koudougou",    "KDG"};
        // A null nom_mairie and an absent province both take the fallback, but the region stored
        // as an empty string stays empty. The absent departement has nothing to fall back on. The
        // numeric 7 is turned into the text "7".
        QTest::newRow("nulls fall back, stored blanks stay")
            << true
            << QVariantMap{{"nom_mairie", QVariant()}, {"region", ""}, {"commune", QVariant()}, {"code_registre", 7}}
            << QStringList{"Entête", "", "Province P", "", "Info", "7"};
    }
    void celibatPreviewLetterhead() {
        QFETCH(bool, hasRow);
        QFETCH(QVariantMap, row);
        QFETCH(QStringList, expected);
        TestEnv env;
        QCoro::waitFor(AppConfig::saveConfig(42, QStringLiteral("Mairie de Test")));
        // The Params have to be set before celibatFallbacks() is called, since it takes its values
        // from them.
        Params::nomMairieEntete = QStringLiteral("Entête");
        Params::regionMairie = QStringLiteral("Région P");
        Params::provinceMairie = QStringLiteral("Province P");
        Params::codeRegistre = QStringLiteral("CR-P");
        Params::nomMairieInfo = QStringLiteral("Info");
        // nullopt stands for a town hall without a row, which is a different case from a row whose
        // values are null.
        const std::optional<Row> mairie = hasRow ? std::optional<Row>(row) : std::nullopt;
        // Two namesakes: the first one's function counts.
        const QList<Row> signataires{Row{{"nom", "SOME Ida"}, {"fonction", "Maire"}},
                                     Row{{"nom", "ZONGO Marc"}, {"fonction", "Adjoint au Maire"}},
                                     Row{{"nom", "ZONGO Marc"}, {"fonction", "Secrétaire"}}};
        const Values form = celibatForm();
        // The function is looked up by the signatory's name. "ZONGO Marc" occurs twice in the
        // list, so the result is "Adjoint au Maire" and not "Secrétaire".
        const PdfEntete e =
            PdfEntete::build(mairie, signataires, form.value("officier_signataire"), celibatFallbacks());
        const Fields preview = buildBody(Celibat::previewBody(), {form, e});
        QCOMPARE(keysOf(preview), kPreviewKeys);
        QCOMPARE(valueOf(preview, "mairie_id"), QString("42"));
        QStringList letterhead;
        // The values are gathered in the order of certificateLetterheadKeys(), so the expected
        // lists above must follow that order too.
        for (const QString& k : certificateLetterheadKeys())
            letterhead << valueOf(preview, k);
        QCOMPARE(letterhead, expected);
        // Values as typed, untrimmed.
        QCOMPARE(valueOf(preview, "identifiant"), QString("  12/2025  "));
        QCOMPARE(valueOf(preview, "nom_complet"), QString(" KABORÉ Awa "));
        QCOMPARE(valueOf(preview, "fonction_signataire"), QString("Adjoint au Maire"));
        // Params and the configuration are shared by the whole process; left set, they would reach
        // the tests that run after this one.
        Params::resetAll();
        AppConfig::resetForTests();
    }

    void readAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("http200Only");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        // The enum values travel through the table as int and are compared as int. The value none
        // also decides how the test builds its result: from a status and body, or as a request
        // without an answer.
        const int none = int(HttpResult::Failure::None);
        const int ok = int(Outcome::Kind::Success), refused = int(Outcome::Kind::Refused),
                  failed = int(Outcome::Kind::Failed);
        QTest::newRow("success") << 200 << QByteArray(R"({"status":"success","id_acte":5})") << none << false << ok
                                 << "";
        QTest::newRow("refused with message")
            << 200 << QByteArray(R"({"status":"error","message":"Doublon"})") << none << false << refused << "Doublon";
        // "Repli" is the fallback text the test passes in. It appears here because the refusal
        // brings no message of its own; in the row above, "Doublon" wins over it.
        QTest::newRow("refused without message")
            << 200 << QByteArray(R"({"status":"error"})") << none << false << refused << "Repli";
        // With http200Only off the body counts even under code 500, so the server's own message
        // reaches the agent.
        QTest::newRow("refusal read whatever the code")
            << 500 << QByteArray(R"({"status":"error","message":"SQL"})") << none << false << refused << "SQL";
        // With http200Only on, the code is looked at first: the body says success, yet the outcome
        // is a failure that names the code.
        QTest::newRow("code other than 200 when only 200 is read")
            << 500 << QByteArray(R"({"status":"success"})") << none << true << failed << "Erreur HTTP 500";
        QTest::newRow("not json") << 200 << QByteArray("<html>oops</html>") << none << false << failed
                                  << "Réponse invalide du serveur";
        // An array is valid JSON but has no status member to read, so it is treated like a body
        // that is not JSON.
        QTest::newRow("json list") << 200 << QByteArray("[]") << none << false << failed
                                   << "Réponse invalide du serveur";
        // No answer came, so the status is 0. The kind of failure is looked at before the code,
        // otherwise the http200Only flag set here would give a text about HTTP 0.
        QTest::newRow("time-out") << 0 << QByteArray() << int(HttpResult::Failure::Timeout) << true << failed
                                  << "Délai d'attente dépassé";
        QTest::newRow("refused connection") << 0 << QByteArray() << int(HttpResult::Failure::ConnectionRefused) << false
                                            << failed << "Connexion refusée par le serveur";
    }
    void readAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failure);
        QFETCH(bool, http200Only);
        QFETCH(int, kind);
        QFETCH(QString, error);
        // The raw text "Connection closed" must not show up in the error: the expected messages
        // follow from the kind of failure alone.
        HttpResult r = failure == int(HttpResult::Failure::None)
                           ? answer(status, body)
                           : noAnswer(QStringLiteral("Connection closed"), HttpResult::Failure(failure));
        const Outcome o = CertificateRules::readAnswer(r, QStringLiteral("Repli"), http200Only);
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(o.error, error);
    }

    void namedActeIsAWholeNumberAboveZero_data() {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QString>("named"); // "-" when the answer names no act
        QTest::newRow("number") << QJsonValue(27) << "27";
        QTest::newRow("integral double") << QJsonValue(27.0) << "27";
        // 4294967296 is 2 to the power 32. It would wrap to 0 in a 32-bit integer, and a default
        // conversion from double to text would give it an exponent; it must come back digit for
        // digit.
        QTest::newRow("large number") << QJsonValue(4294967296.0) << "4294967296";
        QTest::newRow("digits") << QJsonValue("27") << "27";
        // Text made of digits is returned as it came, so the leading zero is kept and not
        // normalised to "27".
        QTest::newRow("digits with a leading zero") << QJsonValue("027") << "027";
        QTest::newRow("empty text") << QJsonValue("") << "-";
        QTest::newRow("blanks") << QJsonValue("  ") << "-";
        // The text is not trimmed first: a blank is not a digit, so the whole value is rejected.
        QTest::newRow("digits among blanks") << QJsonValue(" 27 ") << "-";
        QTest::newRow("zero") << QJsonValue(0) << "-";
        // This text passes the digit check, so the value itself has to be compared with zero as
        // well.
        QTest::newRow("zero as text") << QJsonValue("00") << "-";
        QTest::newRow("negative") << QJsonValue(-4) << "-";
        QTest::newRow("negative as text") << QJsonValue("-4") << "-";
        QTest::newRow("fraction") << QJsonValue(2.5) << "-";
        QTest::newRow("fraction as text") << QJsonValue("2.5") << "-";
        // As a double 1e300 has no fractional part, so a test for whole numbers alone would accept
        // it. It lies far beyond 2 to the power 53, up to which doubles hold each whole number
        // exactly.
        QTest::newRow("beyond exact doubles") << QJsonValue(1e300) << "-";
        // A boolean is not converted to 1; that would name an act the server did not mention.
        QTest::newRow("true") << QJsonValue(true) << "-";
        QTest::newRow("list") << QJsonValue(QJsonArray{27}) << "-";
        QTest::newRow("object") << QJsonValue(QJsonObject{{"id", 27}}) << "-";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "-";
        // Undefined is what QJsonObject gives for a key that is not there, so callers can pass the
        // looked-up member without checking for it first.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "-";
    }
    void namedActeIsAWholeNumberAboveZero() {
        QFETCH(QJsonValue, id);
        QFETCH(QString, named);
        QCOMPARE(namedActe(id).value_or("-"), named);
    }

    void actesList_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("failed"); // a failure rather than a refusal
        // The bare 7 is not an object and is dropped, which leaves two of the three entries. An id
        // given as text does not exclude a row.
        QTest::newRow("rows") << 200 << QByteArray(R"({"status":"success","data":[{"id_acte":1},{"id_acte":"2"},7]})")
                              << true << 2 << "" << false;
        // Missing data means an empty list and still counts as success, while data of the wrong
        // type, in the next row, makes the whole answer a failure.
        QTest::newRow("no data member") << 200 << QByteArray(R"({"status":"success"})") << true << 0 << "" << false;
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"status":"success","data":{"a":1}})") << false << 0
                                         << "Réponse invalide du serveur" << true;
        QTest::newRow("refused") << 200 << QByteArray(R"({"status":"error","message":"Base indisponible"})") << false
                                 << 0 << "Base indisponible" << false;
        QTest::newRow("refused without message")
            << 200 << QByteArray(R"({"status":"error"})") << false << 0 << "Erreur serveur" << false;
        // The code outweighs the success in the body. The list is not ok, yet failed stays false:
        // in this table that flag marks answers that could not be read, not an HTTP code.
        QTest::newRow("code 500") << 500 << QByteArray(R"({"status":"success","data":[]})") << false << 0
                                  << "Erreur HTTP 500" << false;
        QTest::newRow("not json") << 200 << QByteArray("Fatal error") << false << 0 << "Réponse invalide du serveur"
                                  << true;
    }
    void actesList() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, error);
        QFETCH(bool, failed);
        const ActesList list = readActesList(answer(status, body));
        QCOMPARE(list.ok, ok);
        QCOMPARE(list.actes.size(), count);
        QCOMPARE(list.error, error);
        QCOMPARE(list.failed, failed);
    }

    void search_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown"); // the numbers of the acts shown, in order
        QTest::newRow("empty shows all") << "" << QStringList{"C-1", "R-2", "C-3", "X-4"};
        // The first two match by their type CELIBAT. X-4 has no type at all and matches through
        // the name "Celibataire Test", so one search text is tried against several members.
        QTest::newRow("type prefix lower case") << "celib" << QStringList{"C-1", "C-3", "X-4"};
        QTest::newRow("type prefix upper case") << "CELIB" << QStringList{"C-1", "C-3", "X-4"};
        // Ignoring case has to cover accented letters too: é must match É.
        QTest::newRow("name, any case") << "kaboré" << QStringList{"C-1"};
        QTest::newRow("number") << "r-2" << QStringList{"R-2"};
        // The name "KABORÉ Awa" ends right after the last letter, so the typed trailing blank
        // finds nothing. Trimming the search text would make this row return C-1.
        QTest::newRow("blank is part of the text") << "awa " << QStringList{};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }
    void search() {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        // C-3 has a null name and X-4 lacks a type. Both must be skipped over quietly in searches
        // on those members and still be found through the others.
        const QList<QJsonObject> actes{
            QJsonObject{{"numero_identifiant", "C-1"}, {"type_acte", "CELIBAT"}, {"nom_complet", "KABORÉ Awa"}},
            QJsonObject{{"numero_identifiant", "R-2"}, {"type_acte", "RESIDENCE"}, {"nom_complet", "ZONGO Ali"}},
            QJsonObject{{"numero_identifiant", "C-3"}, {"type_acte", "CELIBAT"}, {"nom_complet", QJsonValue::Null}},
            // The letters may come from the name or the number as well.
            QJsonObject{{"numero_identifiant", "X-4"}, {"nom_complet", "Celibataire Test"}}};
        QStringList got;
        // The filter keeps the order of the list it is given, and the comparison of the collected
        // numbers depends on it.
        for (const QJsonObject& a : filterActes(actes, search))
            got << member(a, "numero_identifiant");
        QCOMPARE(got, shown);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestCertificateRules)
#include "test_certificate_rules.moc"
