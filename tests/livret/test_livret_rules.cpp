// The family-booklet extract's rules without widgets: every body in order, the wives' and children's JSON
// texts, the correction's own date reading and the reading of the stored wives and children.
#include "canned.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"
#include "town_letterhead.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/certificate_rules.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace CertificateRules;

// QTest's data columns hold their values in QVariant, so these types are declared before a table
// carries them. The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(HttpResult)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(CertificateRules::BodyTable)

namespace {

// The wives and children as the cards hold them, blanks around the typed values.
const QList<Values> kWives{{{"nom_complet", " SAWADOGO Awa "},
                            {"date_naissance", " 1975 "},
                            {"lieu_naissance", "Pô"},
                            {"acte_mariage", " M-12 "},
                            {"date_mariage", "3/4/75"}},
                           {{"nom_complet", "KABORÉ \"Mamou\""}}};
// Blanks stand around some values and not others, so the expected text shows both that they are
// removed and that the rest is left alone.
const QList<Values> kChildren{{{"nom_complet", " OUÉDRAOGO Ali "},
                               {"date_naissance", "05/06/2001"},
                               {"lieu_naissance", " Koudougou "},
                               {"acte_naissance", "N-7"},
                               {"date_acte_naissance", " 2001 "}}};
// Compared character for character, so it fixes the order of the members as well as their values.
// The second wife holds only a name, yet her other members go out as "". The date 3/4/75 stays as
// typed: nothing is converted on the way out.
const QString kWivesJson =
    R"([{"nom_complet":"SAWADOGO Awa","date_naissance":"1975","lieu_naissance":"Pô","acte_mariage":"M-12","date_mariage":"3/4/75"},)"
    // (an ordinary literal: moc cannot read an escaped quote inside a raw string)
    "{\"nom_complet\":\"KABORÉ \\\"Mamou\\\"\",\"date_naissance\":\"\",\"lieu_naissance\":\"\",\"acte_mariage\":\"\","
    "\"date_mariage\":\"\"}]";
const QString kChildrenJson =
    R"([{"nom_complet":"OUÉDRAOGO Ali","date_naissance":"05/06/2001","lieu_naissance":"Koudougou","acte_naissance":"N-7","date_acte_naissance":"2001"}])";

// Step 1 as the agent left it, with the lists' texts the screens hand over.
Values form(const QString& idActe) {
    // The typed fields carry a blank on each side so that a body shows which of its entries trim.
    // The two lists come in as finished JSON text: two wives and no child.
    return {{"id_acte", idActe},
            {"numero_identifiant", " LF-3/2025 "},
            {"date_delivrance", " 05/03/2025 "},
            {"numero_livret", " 778 "},
            {"date_livret", " 1999 "},
            {"lieu_livret", " Pô "},
            {"civilite", ""},
            {"nom_complet", " OUÉDRAOGO Paul "},
            {"date_naissance", " 1950 "},
            {"lieu_naissance", " Tiébélé "},
            {"profession", " Cultivateur "},
            {"domicile", " Secteur 2 "},
            {"officier_signataire", "ZONGO Marc"},
            {"qualite_signataire", "Officier de l'Etat Civil"},
            {Livret::kConjoints, listJson(Livret::wifeMembers(), kWives)},
            {Livret::kEnfants, listJson(Livret::childMembers(), {})}};
}

PdfEntete letterhead() {
    return townLetterhead("Pô", "Centre-Sud", "Nahouri", "PO");
}

// What follows id_acte in step 1, one key=value line per field. The other typed fields are
// trimmed, but date_delivrance goes out with its blanks, as held. The form's officier_signataire
// and qualite_signataire travel as nom_officier and qualite_officier.
const QStringList kStep1Tail{"mairie_id=42",
                             "numero_identifiant=LF-3/2025",
                             "date_delivrance= 05/03/2025 ",
                             "numero_livret=778",
                             "date_livret=1999",
                             "lieu_livret=Pô",
                             "civilite=",
                             "nom_complet=OUÉDRAOGO Paul",
                             "date_naissance=1950",
                             "lieu_naissance=Tiébélé",
                             "profession=Cultivateur",
                             "domicile=Secteur 2",
                             "nom_officier=ZONGO Marc",
                             "qualite_officier=Officier de l'Etat Civil"};
// The town's name is expected three times: behind a prefix in mairie_nom, and bare in both
// departement and commune.
const QStringList kLetterhead{"mairie_nom=Mairie de Pô", "region=Centre-Sud", "province=Nahouri",
                              "departement=Pô",          "commune=Pô",        "code_registre=PO"};
// The preview has its own field names, such as num_livret and chef_nom, and sends the typed values
// with their blanks where step 1 trims them. The wives go under conjointes here but under
// conjoints in step 2.
const QStringList kPreviewFields{
    "identifiant= LF-3/2025 ", "date_delivrance= 05/03/2025 ",     "num_livret= 778 ",         "date_livret= 1999 ",
    "lieu_livret= Pô ",        "chef_nom= OUÉDRAOGO Paul ",        "chef_nais= 1950 ",         "chef_lieu= Tiébélé ",
    "chef_prof= Cultivateur ", "chef_domicile= Secteur 2 ",        "conjointes=" + kWivesJson, "enfants=[]",
    "signataire=ZONGO Marc",   "qualite=Officier de l'Etat Civil", "fonction_signataire=Maire"};

} // namespace

class TestLivretRules : public TestBase {
    Q_OBJECT

private slots:

    // Every body the two screens send, in order.
    void bodies_data() {
        QTest::addColumn<BodyTable>("table");
        QTest::addColumn<QString>("idActe");
        QTest::addColumn<QStringList>("expected");
        // An empty identifier goes out as 0 from the new extract's step 1; once the server has
        // given one, such as 57, that one is sent instead.
        QTest::newRow("E1, no act yet: 0") << Livret::step1Body() << "" << QStringList{"id_acte=0"} + kStep1Tail;
        QTest::newRow("E1 again: the server's id")
            << Livret::step1Body() << "57" << QStringList{"id_acte=57"} + kStep1Tail;
        // The same empty identifier as in the first row, but no 0 takes its place here.
        QTest::newRow("correction E1: the id as held, even empty")
            << Livret::correctionStep1Body() << "" << QStringList{"id_acte="} + kStep1Tail;
        QTest::newRow("E2: no mairie_id")
            << Livret::step2Body() << "57" << QStringList{"id_acte=57", "conjoints=" + kWivesJson};
        // Having no child is said with an empty list; the enfants field is still sent.
        QTest::newRow("E3, no child") << Livret::step3Body() << "57"
                                      << QStringList{"id_acte=57", "mairie_id=42", "enfants=[]"};
        // Six letterhead entries, mairie_id, fifteen fields and the logo make the 23.
        QTest::newRow("preview: 23 keys")
            << Livret::previewBody() << "57"
            << kLetterhead + QStringList{"mairie_id=42"} + kPreviewFields + QStringList{"logo_base64=TE9HTw=="};
        // Six letterhead entries and fifteen fields make the 21.
        QTest::newRow("correction preview: 21 keys, no mairie_id nor logo")
            << Livret::correctionPreviewBody() << "57" << kLetterhead + kPreviewFields;
    }
    void bodies() {
        QFETCH(BodyTable, table);
        QFETCH(QString, idActe);
        QFETCH(QStringList, expected);
        TestEnv env;
        // The form holds no mairie_id: the 42 expected in the bodies comes from the configuration
        // saved here, so the save must be finished before buildBody runs.
        QCoro::waitFor(AppConfig::saveConfig(42, QStringLiteral("Mairie de Pô")));
        QCOMPARE(lines(buildBody(table, {form(idActe), letterhead()})), expected);
    }

    void previewSizes() {
        // The two previews differ by 2, mairie_id and the logo. The 15 of step 1 are id_acte and
        // the fourteen lines of kStep1Tail.
        QCOMPARE(Livret::previewBody().size(), 23);
        QCOMPARE(Livret::correctionPreviewBody().size(), 21);
        QCOMPARE(Livret::step1Body().size(), 15);
    }

    // The lists: members in order, trimmed, escaped; "[]" for none.
    void listTexts() {
        // Exact text is compared because the screens send this string as a single form field; a
        // changed order or a missing member would show here.
        QCOMPARE(listJson(Livret::wifeMembers(), kWives), kWivesJson);
        QCOMPARE(listJson(Livret::childMembers(), kChildren), kChildrenJson);
        QCOMPARE(listJson(Livret::wifeMembers(), {}), QString("[]"));
        QCOMPARE(listJson(Livret::childMembers(), {}), QString("[]"));
    }

    // Only the town hall's name has a fallback; the rest is "" without a town-hall row.
    void letterheadWithoutRow() {
        // Both parameters are filled, but only the name may come through: the region must stay ""
        // although Centre-Sud is at hand.
        Params::nomMairieEntete = QStringLiteral("Commune de Pô");
        Params::regionMairie = QStringLiteral("Centre-Sud");
        // nullopt stands for the missing town-hall row. The officer's name is given, yet his
        // function stays "" because nothing passed here tells it.
        const PdfEntete e = PdfEntete::build(std::nullopt, {}, QStringLiteral("ZONGO Marc"), Livret::fallbacks());
        QCOMPARE(e.mairie_nom, QString("Commune de Pô"));
        QCOMPARE(e.region, QString());
        QCOMPARE(e.commune, QString());
        QCOMPARE(e.code_registre, QString());
        QCOMPARE(e.fonction_signataire, QString());
        // These parameters are shared by the whole process, so they are cleared before another
        // test can pick them up.
        Params::resetAll();
    }

    void formatSQLtoFR_data() {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << std::optional<QString>() << "";
        QTest::newRow("empty") << std::optional<QString>("") << "";
        // The zero date and the word "null" both mean that no date is stored, so the field opens
        // empty instead of showing them.
        QTest::newRow("zero date") << std::optional<QString>("0000-00-00") << "";
        QTest::newRow("null text") << std::optional<QString>("null") << "";
        QTest::newRow("ISO date") << std::optional<QString>("1985-03-07") << "07/03/1985";
        // The parts are reordered but not padded: 1985, 3, 7 becomes 7/3/1985.
        QTest::newRow("as written, no zero added") << std::optional<QString>("1985-3-7") << "7/3/1985";
        QTest::newRow("bare year") << std::optional<QString>("1985") << "1985";
        QTest::newRow("already with slashes") << std::optional<QString>("7/3/1985") << "7/3/1985";
        // Only a text of exactly three parts between dashes is turned round; with two or four it
        // comes back unchanged.
        QTest::newRow("two parts kept") << std::optional<QString>("1985-03") << "1985-03";
        QTest::newRow("four parts kept") << std::optional<QString>("1985-03-07-1") << "1985-03-07-1";
        // Only dashes separate the parts: 1985, 03 and "07 10:00" are three, so the last one goes
        // to the front with its time still attached.
        QTest::newRow("a time part rides along") << std::optional<QString>("1985-03-07 10:00") << "07 10:00/03/1985";
    }
    void formatSQLtoFR() {
        QFETCH(std::optional<QString>, value);
        QFETCH(QString, expected);
        QCOMPARE(Livret::_formatSQLtoFR(value), expected);
    }

    // The stored wives and children become card values: renamed members, dates converted, null as "".
    void detailsRead() {
        // The sample mixes what the reader must accept: a null place, a number where text is
        // expected, a zero date, and a second wife with most members absent.
        const Livret::Details d = Livret::readDetails(answer(200, R"({"status":"success",
            "conjointes":[{"nom_conjoint":"SAWADOGO Awa","date_naissance":"1975-04-03","lieu_naissance":null,
                           "numero_acte_mariage":12,"date_mariage":"0000-00-00"},
                          {"nom_conjoint":"KABORÉ Mamou","date_naissance":"1980"}],
            "enfants":[{"nom_complet":"OUÉDRAOGO Ali","date_naissance":"2001-6-5","lieu_naissance":"Pô",
                        "numero_acte_etat_civil":"N-7","date_acte":"2001-06-20"}]})"));
        QVERIFY2(d.ok, qPrintable(d.error));
        QCOMPARE(d.wives.size(), 2);
        // nom_conjoint has become nom_complet and numero_acte_mariage has become acte_mariage,
        // with the number 12 turned into text. The null place and the zero date both read as "".
        QCOMPARE(d.wives.at(0), (Values{{"nom_complet", "SAWADOGO Awa"},
                                        {"date_naissance", "03/04/1975"},
                                        {"lieu_naissance", ""},
                                        {"acte_mariage", "12"},
                                        {"date_mariage", ""}}));
        // A bare year passes through unconverted, and a member that the answer does not hold reads
        // as empty instead of failing the load.
        QCOMPARE(d.wives.at(1).value("date_naissance"), QString("1980"));
        QCOMPARE(d.wives.at(1).value("acte_mariage"), QString());
        // 2001-6-5 turns into 5/6/2001 without added zeros, while 2001-06-20 keeps its own as
        // 20/06/2001.
        QCOMPARE(d.children, (QList<Values>{{{"nom_complet", "OUÉDRAOGO Ali"},
                                             {"date_naissance", "5/6/2001"},
                                             {"lieu_naissance", "Pô"},
                                             {"acte_naissance", "N-7"},
                                             {"date_acte_naissance", "20/06/2001"}}}));
        // Read back through the cards, the rows go out under the members they came from.
        QCOMPARE(listJson(Livret::childMembers(), d.children),
                 QString(R"([{"nom_complet":"OUÉDRAOGO Ali","date_naissance":"5/6/2001","lieu_naissance":"Pô",)"
                         R"("acte_naissance":"N-7","date_acte_naissance":"20/06/2001"}])"));

        // Two empty lists are a good answer: an act may have neither wives nor children. A missing
        // list is an error instead, as the failure rows below show.
        const Livret::Details none =
            Livret::readDetails(answer(200, R"({"status":"success","conjointes":[],"enfants":[]})"));
        QVERIFY(none.ok);
        QVERIFY(none.wives.isEmpty() && none.children.isEmpty());
    }

    // Whatever keeps the lists from being read fails the whole read: no list is half-taken.
    void detailsFailures_data() {
        QTest::addColumn<HttpResult>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("no answer") << noAnswer() << "Connexion refusée par le serveur";
        // The body alone would be accepted; the HTTP status decides first.
        QTest::newRow("status code 500") << answer(500, R"({"status":"success","conjointes":[],"enfants":[]})")
                                         << "Erreur HTTP 500";
        QTest::newRow("not JSON") << answer(200, "<html>") << "Réponse invalide du serveur";
        // The server's own message is passed on; the next row shows the general text used when
        // there is none.
        QTest::newRow("refused") << answer(200, R"({"status":"error","message":"Acte introuvable"})")
                                 << "Acte introuvable";
        QTest::newRow("refused, no message") << answer(200, R"({"status":"error"})") << "Erreur serveur";
        QTest::newRow("wives missing") << answer(200, R"({"status":"success","enfants":[]})")
                                       << "liste « conjointes » absente ou invalide";
        QTest::newRow("children not a list") << answer(200, R"({"status":"success","conjointes":[],"enfants":{}})")
                                             << "liste « enfants » absente ou invalide";
        // The list is there, so the message drops "absente" and speaks only of an invalid list.
        QTest::newRow("a wife that is no object")
            << answer(200, R"({"status":"success","conjointes":["x"],"enfants":[]})")
            << "liste « conjointes » invalide";
        // The wives are readable here, so the failure must come from the children, and the message
        // names both the list and the member at fault.
        QTest::newRow("a child's value that is a list")
            << answer(200,
                      R"({"status":"success","conjointes":[{"nom_conjoint":"A"}],"enfants":[{"nom_complet":["B"]}]})")
            << "valeur illisible dans « enfants » (nom_complet)";
    }
    void detailsFailures() {
        QFETCH(HttpResult, result);
        QFETCH(QString, error);
        // Success and the exact message are checked together, since the correction screen shows
        // the cause to the agent.
        const Livret::Details d = Livret::readDetails(result);
        QVERIFY(!d.ok);
        QCOMPARE(d.error, error);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestLivretRules)
#include "test_livret_rules.moc"
