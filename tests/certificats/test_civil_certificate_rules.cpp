// The bodies of the non-remarriage, non-divorce and non-registration certificates, the spouse read, the mode
// table, and the registry search's outcomes and card lines, without widgets.
#include "canned.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/certificate_rules.h"
#include "services/doublon_check.h"

#include <QJsonArray>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace CertificateRules;
using Pairs = QList<QPair<QString, QString>>;
// Lets QTest::addColumn<Pairs> and QFETCH carry the expected bodies through QVariant. The alias is
// needed because the comma inside QPair<QString, QString> would be read by the preprocessor as a
// second macro argument.
Q_DECLARE_METATYPE(Pairs)

namespace {

// Every field with blanks around it, so that trimming shows.
Values remariageForm() {
    // The empty id_acte is what tells the two writing bodies apart: the save turns it into "0",
    // the update sends it as it is. The empty lieu_deces and second witness paper check that an
    // empty field is still sent under its key instead of being dropped.
    return {{"id_acte", ""},
            {"numero_identifiant", " 5/2025 "},
            {"date_delivrance", "05/03/2025"},
            {"civilite", "Madame"},
            {"nom_complet", " KABORÉ Awa "},
            {"date_naissance", " 1980 "},
            {"lieu_naissance", " Pô "},
            {"profession", " Commerçante "},
            {"domicile", " Koudougou "},
            {"conjoint_nom", " ZONGO Paul "},
            {"date_deces", " 2019 "},
            {"lieu_deces", ""},
            {"temoin1_nom", " SAWADOGO Ali "},
            {"temoin1_piece_num", " B1 "},
            {"temoin1_piece_date", "01/02/2020"},
            {"temoin2_nom", " SANOU Issa "},
            {"temoin2_piece_num", ""},
            {"temoin2_piece_date", ""},
            {"officier_signataire", "SOME Ida"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

// The dates with one-digit days and months inside blanks make step 1 work through all its stages:
// " 5/3/1985 " has to be trimmed, padded and reordered to give "1985-03-05". The officer is empty
// while the title is filled, so a body that mixes up the two shows at once.
Values divorceForm() {
    return {{"id_acte", ""},
            {"numero_identifiant", " 8/2025 "},
            {"date_delivrance", "05/01/2025"},
            {"civilite", "Monsieur"},
            {"nom_complet", " OUÉDRAOGO Ali "},
            {"date_naissance", " 5/3/1985 "},
            {"lieu_naissance", " Ziniaré "},
            {"profession", " Maçon "},
            {"domicile", " Secteur 4 "},
            {"temoin1_nom", " KONÉ Adama "},
            {"temoin2_nom", " ZONGO Rasmata "},
            {"nom_conjoint", " SANOU Mariam "},
            {"profession_conjoint", " Couturière "},
            {"domicile_conjoint", " Pô "},
            {"date_mariage", " 12/6/2010 "},
            {"lieu_mariage", " Ziniaré "},
            {"officier_signataire", ""},
            {"qualite_signataire", "Officier de l'Etat Civil Délégué"}};
}

// This form holds an id, "31", so its save must send that and not "0". The date and place sit
// under neutral keys, date_evenement and lieu_evenement, and the mode's table renames them for a
// birth or a death. The ticks are the texts "true" and "false", which the bodies turn into "1" and
// "0". Officer and title are both empty, to reach the opening sentence without a signatory.
Values inscriptionForm() {
    return {{"id_acte", "31"},
            {"numero_identifiant", " 9/2025 "},
            {"date_delivrance", "02/02/2025"},
            {"nom_complet", " TRAORÉ Moussa "},
            {"date_evenement", " 1990 "},
            {"lieu_evenement", " Bobo "},
            {"sexe", "Masculin"},
            {"nom_pere", " TRAORÉ Issa "},
            {"domicile_pere", " Bobo "},
            {"pere_decede", "true"},
            {"nom_mere", " KONÉ Awa "},
            {"domicile_mere", ""},
            {"mere_decedee", "false"},
            {"temoin1_nom", " SANOU Ali "},
            {"temoin2_nom", " ZONGO Paul "},
            {"officier_signataire", ""},
            {"qualite_signataire", ""}};
}

// A name other than the first two gives the non-registration form, a misspelt one included, so a
// new form needs its own line above the last return.
Values formNamed(const QString& name) {
    if (name == "remariage") return remariageForm();
    if (name == "divorce") return divorceForm();
    return inscriptionForm();
}

// Turns the text of a data row into the table under test, so that the rows stay printable and need
// no metatype for BodyTable. The local using directive is what lets saveBody, updateBody and the
// like stand for the non-registration ones, while the other two certificates are qualified.
BodyTable tableNamed(const QString& name) {
    using namespace NonInscription;
    // Built once, on the first call, and shared by the rows after it.
    static const QHash<QString, BodyTable> tables{
        {"remariage save", NonRemariage::saveBody()},
        {"remariage update", NonRemariage::updateBody()},
        {"remariage preview", NonRemariage::previewBody()},
        {"remariage correction preview", NonRemariage::correctionPreviewBody()},
        {"divorce step 1", NonDivorce::step1Body()},
        {"divorce step 2", NonDivorce::step2Body()},
        {"divorce update", NonDivorce::updateBody()},
        {"divorce preview", NonDivorce::previewBody()},
        {"divorce correction preview", NonDivorce::correctionPreviewBody()},
        {"inscription save birth", saveBody(naissance())},
        {"inscription save death", saveBody(deces())},
        {"inscription update death", updateBody(deces())},
        {"inscription preview birth", previewBody(naissance())},
        {"inscription correction preview death", correctionPreviewBody(deces())},
        {"radar", radarBody()},
    };
    // An unknown name gives a default-constructed table and no error, so the key here and the text
    // in the data row must match to the letter.
    return tables.value(name);
}

// Picks the fallbacks that go with the table of the same name. They decide what the header shows
// when the town-hall row, or one of its columns, is absent.
PdfEnteteFallbacks fallbacksNamed(const QString& name) {
    // Has to come before the shorter prefix: "remariage correction preview" also starts with
    // "remariage" and would otherwise get the creation's fallbacks, which treat a missing commune
    // differently.
    if (name.startsWith("remariage correction")) return NonRemariage::correctionFallbacks();
    if (name.startsWith("remariage")) return NonRemariage::fallbacks();
    if (name.startsWith("divorce")) return NonDivorce::fallbacks();
    // Reached by the "inscription" names and by "radar", whose body takes nothing from the header.
    return NonInscription::fallbacks();
}

} // namespace

// Each test with a _data function is table-driven: the function fills the rows, and Qt Test runs
// the slot of the same name once for each of them. The environment is held by pointer so that it
// can be rebuilt between rows, which keeps settings from leaking from one row to the next.
class TestCivilCertificateRules : public TestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private slots:
    // Runs before each test function and, for a table-driven one, before each row. The settings
    // are reset first and then given values that differ from one another, so an expected body
    // shows which setting a field came from.
    void init() {
        m_env = std::make_unique<TestEnv>();
        // saveConfig is a coroutine, so the wait makes sure it has finished before a body is
        // built. The 42 is the mairie_id expected in the bodies below; the name "Mairie de Test"
        // is expected in none of them.
        QCoro::waitFor(AppConfig::saveConfig(42, QStringLiteral("Mairie de Test")));
        Params::resetAll();
        // This letterhead name is what fills mairie_nom when there is no town-hall row, and the
        // commune too for the non-remarriage and non-registration previews.
        Params::nomMairieEntete = QStringLiteral("Commune de Pô");
        // Region, province and register code are set so that the rows without a town hall can tell
        // apart the certificate that falls back on them, the non-registration, from the two that
        // leave them empty.
        Params::regionMairie = QStringLiteral("Centre-Sud");
        Params::provinceMairie = QStringLiteral("Nahouri");
        Params::codeRegistre = QStringLiteral("PO-01");
        // Expected in no body: if "Info" turns up in a header, the wrong name setting was read.
        Params::nomMairieInfo = QStringLiteral("Info");
    }
    // Qt Test calls this after a failed row as well, so the static settings do not outlive it. The
    // environment goes last, after the two resets.
    void cleanup() {
        Params::resetAll();
        AppConfig::resetForTests();
        m_env.reset();
    }

    // Every body: its keys in order and each value (trimming, "0" or the held id, FR to SQL, mode keys,
    // ticks, the opening sentence with and without officer or town-hall row).
    void bodies_data() {
        // The column names and types must match the QFETCH lines of bodies(), and each row must
        // stream its values in this order; a mismatch stops the test when it runs, not when it
        // compiles. The expected body is a list of pairs and not a map, so that the order of the
        // keys is compared as well.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("townHall");
        QTest::addColumn<Pairs>("expected");
        const QString dots = "................";
        // The trimmed form, as the save and the update send it after their ids.
        const Pairs remariageTrimmed{{"numero_identifiant", "5/2025"},
                                     {"date_delivrance", "05/03/2025"},
                                     {"civilite", "Madame"},
                                     {"nom_complet", "KABORÉ Awa"},
                                     {"date_naissance", "1980"},
                                     {"lieu_naissance", "Pô"},
                                     {"profession", "Commerçante"},
                                     {"domicile", "Koudougou"},
                                     {"conjoint_nom", "ZONGO Paul"},
                                     {"date_deces", "2019"},
                                     {"lieu_deces", ""},
                                     {"temoin1_nom", "SAWADOGO Ali"},
                                     {"temoin1_piece_num", "B1"},
                                     {"temoin1_piece_date", "01/02/2020"},
                                     {"temoin2_nom", "SANOU Issa"},
                                     {"temoin2_piece_num", ""},
                                     {"temoin2_piece_date", ""},
                                     {"officier_signataire", "SOME Ida"},
                                     {"qualite_signataire", "Officier de l'Etat Civil"}};
        // The empty id becomes "0" and the configured mairie_id follows it. Both come before the
        // trimmed form, whose dates keep their day-first writing.
        QTest::newRow("remariage save") << "remariage save"
                                        << "remariage" << true
                                        << Pairs{{"id_acte", "0"}, {"mairie_id", "42"}} + remariageTrimmed;
        QTest::newRow("remariage update: no mairie_id, id as held")
            << "remariage update"
            << "remariage" << true << Pairs{{"id_acte", ""}} + remariageTrimmed;
        // The part that the two non-remarriage previews share. Values keep their blanks here,
        // unlike in the save. Some keys are renamed: numero_identifiant becomes identifiant,
        // date_deces becomes conjoint_date and lieu_deces becomes conjoint_lieu. The title of
        // courtesy and the witnesses' papers are left out. "Maire" is not in the form: it is the
        // function of the signatory whose name equals officier_signataire.
        const Pairs remariageDocument{
            {"identifiant", " 5/2025 "},         {"date_delivrance", "05/03/2025"},
            {"nom_complet", " KABORÉ Awa "},     {"date_naissance", " 1980 "},
            {"lieu_naissance", " Pô "},          {"profession", " Commerçante "},
            {"domicile", " Koudougou "},         {"conjoint_nom", " ZONGO Paul "},
            {"conjoint_date", " 2019 "},         {"conjoint_lieu", ""},
            {"temoin1_nom", " SAWADOGO Ali "},   {"temoin2_nom", " SANOU Issa "},
            {"officier_signataire", "SOME Ida"}, {"qualite_signataire", "Officier de l'Etat Civil"},
            {"fonction_signataire", "Maire"}};
        // Without a row, the letterhead name serves as both mairie_nom and commune, while region,
        // province and code_registre stay empty although the settings hold values for them. The
        // sentence puts the commune after its own fixed words "de la commune de", so the fallback
        // name "Commune de Pô" appears there in full.
        QTest::newRow("remariage preview, no town-hall row")
            << "remariage preview"
            << "remariage" << false
            << Pairs{{"mairie_nom", "Commune de Pô"},
                     {"region", ""},
                     {"province", ""},
                     {"departement", ""},
                     {"commune", "Commune de Pô"},
                     {"code_registre", ""},
                     {"mairie_id", "42"},
                     {"phrase_intro",
                      "Nous, SOME Ida, Officier de l'Etat Civil de la commune de Commune de Pô, certifions que :"}} +
                   remariageDocument + Pairs{{"logo_base64", ""}};
        // With a row, the header comes from it and not from the settings. The correction sends
        // neither mairie_id nor logo_base64, which frame the creation's preview.
        QTest::newRow("remariage correction preview, town-hall row")
            << "remariage correction preview"
            << "remariage" << true
            << Pairs{{"mairie_nom", "Mairie de Koudougou"},
                     {"region", "Centre-Ouest"},
                     {"province", "Boulkiemdé"},
                     {"departement", "Koudougou"},
                     {"commune", "Koudougou"},
                     {"code_registre", "KDG"},
                     {"phrase_intro",
                      "Nous, SOME Ida, Officier de l'Etat Civil de la commune de Koudougou, certifions que :"}} +
                   remariageDocument;
        // Dates leave as SQL dates here: "05/01/2025" becomes "2025-01-05", and " 5/3/1985 "
        // becomes "1985-03-05". The witnesses go with this step, while the spouse, the marriage
        // and the officer wait for step 2.
        QTest::newRow("divorce step 1: FR to SQL, trimmed first") << "divorce step 1"
                                                                  << "divorce" << true
                                                                  << Pairs{{"id_acte", "0"},
                                                                           {"mairie_id", "42"},
                                                                           {"numero_identifiant", "8/2025"},
                                                                           {"date_delivrance", "2025-01-05"},
                                                                           {"civilite", "Monsieur"},
                                                                           {"nom_complet", "OUÉDRAOGO Ali"},
                                                                           {"date_naissance", "1985-03-05"},
                                                                           {"lieu_naissance", "Ziniaré"},
                                                                           {"profession", "Maçon"},
                                                                           {"domicile", "Secteur 4"},
                                                                           {"temoin1_nom", "KONÉ Adama"},
                                                                           {"temoin2_nom", "ZONGO Rasmata"}};
        // The id goes out as held, so the empty one stays empty where step 1 makes it "0". The
        // marriage date " 12/6/2010 " becomes "2010-06-12", day and month swapped and padded.
        QTest::newRow("divorce step 2: officer as nom_officier")
            << "divorce step 2"
            << "divorce" << true
            << Pairs{{"id_acte", ""},
                     {"mairie_id", "42"},
                     {"nom_conjoint", "SANOU Mariam"},
                     {"profession_conjoint", "Couturière"},
                     {"domicile_conjoint", "Pô"},
                     {"date_mariage", "2010-06-12"},
                     {"lieu_mariage", "Ziniaré"},
                     {"nom_officier", ""},
                     {"qualite_officier", "Officier de l'Etat Civil Délégué"}};
        // One body takes over the fields of both steps, with the witnesses moved after the
        // marriage. Dates are trimmed but neither converted nor padded: " 5/3/1985 " is sent as
        // "5/3/1985", where step 1 sends "1985-03-05".
        QTest::newRow("divorce update: dates as shown")
            << "divorce update"
            << "divorce" << true
            << Pairs{{"id_acte", ""},
                     {"mairie_id", "42"},
                     {"numero_identifiant", "8/2025"},
                     {"date_delivrance", "05/01/2025"},
                     {"civilite", "Monsieur"},
                     {"nom_complet", "OUÉDRAOGO Ali"},
                     {"date_naissance", "5/3/1985"},
                     {"lieu_naissance", "Ziniaré"},
                     {"profession", "Maçon"},
                     {"domicile", "Secteur 4"},
                     {"nom_conjoint", "SANOU Mariam"},
                     {"profession_conjoint", "Couturière"},
                     {"domicile_conjoint", "Pô"},
                     {"date_mariage", "12/6/2010"},
                     {"lieu_mariage", "Ziniaré"},
                     {"temoin1_nom", "KONÉ Adama"},
                     {"temoin2_nom", "ZONGO Rasmata"},
                     {"nom_officier", ""},
                     {"qualite_officier", "Officier de l'Etat Civil Délégué"}};
        // The part shared by the two divorce previews, with the blanks kept. Of the spouse only
        // the name is shown, without profession or domicile. The officer is empty, so no signatory
        // matches and fonction_signataire is empty too.
        const Pairs divorceDocument{
            {"identifiant", " 8/2025 "},        {"date_delivrance", "05/01/2025"},
            {"nom_complet", " OUÉDRAOGO Ali "}, {"date_naissance", " 5/3/1985 "},
            {"lieu_naissance", " Ziniaré "},    {"profession", " Maçon "},
            {"domicile", " Secteur 4 "},        {"nom_conjoint", " SANOU Mariam "},
            {"date_mariage", " 12/6/2010 "},    {"lieu_mariage", " Ziniaré "},
            {"temoin1_nom", " KONÉ Adama "},    {"temoin2_nom", " ZONGO Rasmata "},
            {"officier_signataire", ""},        {"qualite_signataire", "Officier de l'Etat Civil Délégué"},
            {"fonction_signataire", ""}};
        // Here the commune stays empty without a row, where the non-remarriage puts the letterhead
        // name. The divorce previews have no departement and no phrase_intro either, so their
        // header cannot be swapped for that of another certificate.
        QTest::newRow("divorce preview, no town-hall row")
            << "divorce preview"
            << "divorce" << false
            << Pairs{{"mairie_nom", "Commune de Pô"}, {"region", ""},     {"province", ""}, {"commune", ""},
                     {"code_registre", ""},           {"mairie_id", "42"}} +
                   divorceDocument + Pairs{{"logo_base64", ""}};
        // The row fills the same header keys as in the creation's preview, and mairie_id and
        // logo_base64 are again absent from a correction.
        QTest::newRow("divorce correction preview") << "divorce correction preview"
                                                    << "divorce" << true
                                                    << Pairs{{"mairie_nom", "Mairie de Koudougou"},
                                                             {"region", "Centre-Ouest"},
                                                             {"province", "Boulkiemdé"},
                                                             {"commune", "Koudougou"},
                                                             {"code_registre", "KDG"}} +
                                                           divorceDocument;
        // The save and the update of a non-registration both end with these trimmed fields; the
        // previews send the same keys with their blanks.
        const Pairs inscriptionTail{{"temoin1_nom", "SANOU Ali"},
                                    {"temoin2_nom", "ZONGO Paul"},
                                    {"officier_signataire", ""},
                                    {"qualite_signataire", ""}};
        // The save's body of each mode: only the type and the keys of the date and place differ.
        auto inscriptionSave = [&inscriptionTail](const QString& type, const QString& dateKey,
                                                  const QString& placeKey) {
            // The held id "31" is sent unchanged. The date keeps its blanks, " 1990 ", while the
            // place next to it is trimmed to "Bobo". Each tick stands before the parent's name:
            // "true" for the father gives "1", "false" for the mother gives "0".
            return Pairs{{"id_acte", "31"},
                         {"mairie_id", "42"},
                         {"type_acte", type},
                         {"numero_identifiant", "9/2025"},
                         {"date_delivrance", "02/02/2025"},
                         {"nom_complet", "TRAORÉ Moussa"},
                         {dateKey, " 1990 "},
                         {placeKey, "Bobo"},
                         {"sexe", "Masculin"},
                         {"pere_decede", "1"},
                         {"nom_pere", "TRAORÉ Issa"},
                         {"domicile_pere", "Bobo"},
                         {"mere_decedee", "0"},
                         {"nom_mere", "KONÉ Awa"},
                         {"domicile_mere", ""}} +
                   inscriptionTail;
        };
        // The same form as for a death, so date_naissance and lieu_naissance can come only from
        // the mode given to saveBody.
        QTest::newRow("inscription save, birth: date as typed, ticks 1/0")
            << "inscription save birth"
            << "inscription" << true << inscriptionSave("NON_INS_NAISSANCE", "date_naissance", "lieu_naissance");
        QTest::newRow("inscription save, death keys")
            << "inscription save death"
            << "inscription" << true << inscriptionSave("NON_INS_DECES", "date_deces", "lieu_deces");
        // Differs from the save in two ways that the list comparison catches: each tick comes
        // after the parent's domicile, and the date loses its blanks. Unlike the non-remarriage
        // update, this one sends mairie_id.
        QTest::newRow("inscription update, death: marks after the domiciles, date trimmed")
            << "inscription update death"
            << "inscription" << true
            << Pairs{{"id_acte", "31"},
                     {"mairie_id", "42"},
                     {"type_acte", "NON_INS_DECES"},
                     {"numero_identifiant", "9/2025"},
                     {"date_delivrance", "02/02/2025"},
                     {"nom_complet", "TRAORÉ Moussa"},
                     {"date_deces", "1990"},
                     {"lieu_deces", "Bobo"},
                     {"sexe", "Masculin"},
                     {"nom_pere", "TRAORÉ Issa"},
                     {"domicile_pere", "Bobo"},
                     {"pere_decede", "1"},
                     {"nom_mere", "KONÉ Awa"},
                     {"domicile_mere", ""},
                     {"mere_decedee", "0"}} +
                   inscriptionTail;
        // Region, province and code_registre fall back on the settings here, which the other two
        // certificates do not do; departement has nothing to fall back on and stays empty. With no
        // officer and no title, the opening sentence shows dots in both places, to be filled in by
        // hand. The type closes the body in its short form, "NAISSANCE", and not as the type_acte
        // code of the save.
        QTest::newRow("inscription preview, birth, no officer, no town-hall row")
            << "inscription preview birth"
            << "inscription" << false
            << Pairs{{"mairie_nom", "Commune de Pô"},
                     {"region", "Centre-Sud"},
                     {"province", "Nahouri"},
                     {"departement", ""},
                     {"commune", "Commune de Pô"},
                     {"code_registre", "PO-01"},
                     {"mairie_id", "42"},
                     {"identifiant", " 9/2025 "},
                     {"date_delivrance", "02/02/2025"},
                     {"nom_complet", " TRAORÉ Moussa "},
                     {"phrase_intro", "Nous, " + dots + ", " + dots +
                                          " de la commune de Commune de Pô, certifions après consultation de nos "
                                          "registres de l'État Civil, que :"},
                     {"date_naissance", " 1990 "},
                     {"lieu_naissance", " Bobo "},
                     {"sexe", "Masculin"},
                     {"pere_decede", "1"},
                     {"nom_pere", " TRAORÉ Issa "},
                     {"domicile_pere", " Bobo "},
                     {"mere_decedee", "0"},
                     {"nom_mere", " KONÉ Awa "},
                     {"domicile_mere", ""},
                     {"temoin1_nom", " SANOU Ali "},
                     {"temoin2_nom", " ZONGO Paul "},
                     {"officier_signataire", ""},
                     {"qualite_signataire", ""},
                     {"fonction_signataire", ""},
                     {"logo_base64", ""},
                     {"type_non_inscription", "NAISSANCE"}};
        // The correction puts no dots for a missing officer. The empty name and title are inserted
        // as they are: "Nous, " + "" + ", " + "" + " de la commune de" gives the two commas and
        // the double space expected here. The ticks follow the domiciles, as in the update.
        QTest::newRow("inscription correction preview, death, no officer")
            << "inscription correction preview death"
            << "inscription" << true
            << Pairs{{"mairie_nom", "Mairie de Koudougou"},
                     {"region", "Centre-Ouest"},
                     {"province", "Boulkiemdé"},
                     {"departement", "Koudougou"},
                     {"commune", "Koudougou"},
                     {"code_registre", "KDG"},
                     {"phrase_intro", "Nous, ,  de la commune de Koudougou, certifions après consultation de nos "
                                      "registres de l'État Civil, que :"},
                     {"identifiant", " 9/2025 "},
                     {"date_delivrance", "02/02/2025"},
                     {"nom_complet", " TRAORÉ Moussa "},
                     {"date_deces", " 1990 "},
                     {"lieu_deces", " Bobo "},
                     {"sexe", "Masculin"},
                     {"nom_pere", " TRAORÉ Issa "},
                     {"domicile_pere", " Bobo "},
                     {"pere_decede", "1"},
                     {"nom_mere", " KONÉ Awa "},
                     {"domicile_mere", ""},
                     {"mere_decedee", "0"},
                     {"temoin1_nom", " SANOU Ali "},
                     {"temoin2_nom", " ZONGO Paul "},
                     {"officier_signataire", ""},
                     {"qualite_signataire", ""},
                     {"fonction_signataire", ""},
                     {"type_non_inscription", "DECES"}};
        // The search needs just the three names, so neither an id nor a mairie_id is sent. The row
        // is run with a town hall to show that nothing of it reaches the body.
        QTest::newRow("radar: names trimmed, no town hall")
            << "radar"
            << "inscription" << true
            << Pairs{{"nom_prenoms", "TRAORÉ Moussa"}, {"nom_pere", "TRAORÉ Issa"}, {"nom_mere", "KONÉ Awa"}};
    }
    void bodies() {
        // Fetches by name from the current row. The steps below follow the path of a real body:
        // form values, header built from the town hall and signatories, then the table applied to
        // both.
        QFETCH(QString, table);
        QFETCH(QString, form);
        QFETCH(bool, townHall);
        QFETCH(Pairs, expected);
        // An absent town hall is nullopt and not an empty row. The first branch is wrapped in
        // std::optional because the two sides of the conditional need a common type, and Row and
        // nullopt have none.
        const std::optional<Row> mairie = townHall ? std::optional<Row>(Row{{"nom_mairie", "Mairie de Koudougou"},
                                                                            {"region", "Centre-Ouest"},
                                                                            {"province", "Boulkiemdé"},
                                                                            {"departement", "Koudougou"},
                                                                            {"commune", "Koudougou"},
                                                                            {"code_registre", "KDG"}})
                                                   : std::nullopt;
        // A single signatory is enough: a form naming "SOME Ida" gets the function "Maire", and
        // one with an empty officer gets none.
        const QList<Row> signataires{Row{{"nom", "SOME Ida"}, {"fonction", "Maire"}}};
        const Values values = formNamed(form);
        // The officer is passed as the form holds it, since the header looks up the function by
        // that name.
        const PdfEntete e =
            PdfEntete::build(mairie, signataires, values.value("officier_signataire"), fallbacksNamed(table));
        const Fields body = buildBody(tableNamed(table), {values, e});
        // Compares keys, values and order at once, so a field that was added, lost or moved fails
        // the row.
        QCOMPARE(body, expected);
    }

    void phraseIntroFallsBackOnTheTownHallName() {
        // Correction of a non-remarriage without a commune on the row: the town hall's name.
        const std::optional<Row> mairie = Row{{"nom_mairie", "Mairie de Pô"}};
        // Only the two fields the sentence reads; a table of one entry needs no full form.
        Values v{{"officier_signataire", "SOME Ida"}, {"qualite_signataire", "Officier"}};
        // The signatory list can be empty because the sentence uses the name and the title from
        // the form, not the function.
        const PdfEntete corr = PdfEntete::build(mairie, {}, "SOME Ida", NonRemariage::correctionFallbacks());
        // The one-entry table gives a single pair, whose second part is the sentence. The row has
        // no commune, so its nom_mairie takes the place after "de la commune de".
        QCOMPARE(buildBody({phraseIntro(kCertifionsQue)}, {v, corr}).first().second,
                 QString("Nous, SOME Ida, Officier de la commune de Mairie de Pô, certifions que :"));
        // The creation falls back on the letterhead name instead.
        const PdfEntete created = PdfEntete::build(mairie, {}, "SOME Ida", NonRemariage::fallbacks());
        // The same row with the creation's fallbacks gives the setting from init(), "Commune de
        // Pô", even though the row has a nom_mairie. This difference is why fallbacksNamed() has
        // to tell the correction from the creation.
        QCOMPARE(created.commune, QString("Commune de Pô"));
    }

    // Only the exact text "NON_INS_DECES" selects a death; whatever else is tried here, the empty
    // text and the lower-case code included, falls back on a birth.
    void modeFromTypeActe_data() {
        QTest::addColumn<QString>("typeActe");
        QTest::addColumn<QString>("mode");
        QTest::newRow("death") << "NON_INS_DECES"
                               << "DECES";
        QTest::newRow("birth") << "NON_INS_NAISSANCE"
                               << "NAISSANCE";
        QTest::newRow("older code") << "NON_INSCRIPTION"
                                    << "NAISSANCE";
        QTest::newRow("absent") << ""
                                << "NAISSANCE";
        QTest::newRow("lower case is not a death") << "non_ins_deces"
                                                   << "NAISSANCE";
    }
    void modeFromTypeActe() {
        QFETCH(QString, typeActe);
        QFETCH(QString, mode);
        const NonInscription::Mode& m = NonInscription::modeOfTypeActe(typeActe);
        QCOMPARE(m.value, mode);
        // The mode gives back its own code and not the one it was looked up with:
        // "NON_INSCRIPTION" goes in and "NON_INS_NAISSANCE" comes out, so an older record takes
        // the current code when it is sent again. The checks after this one cover the rest of the
        // entry, so that a script or label of one mode cannot slip into the other.
        QCOMPARE(m.typeActe, mode == "DECES" ? QString("NON_INS_DECES") : QString("NON_INS_NAISSANCE"));
        QCOMPARE(m.radarScript, mode == "DECES" ? QString("radar_deces.php") : QString("radar_naissance.php"));
        QCOMPARE(m.dateLabel, mode == "DECES" ? QString("Décédé(e) le") : QString("Né(e) le"));
        QCOMPARE(m.placeLabel, mode == "DECES" ? QString("Lieu du décès") : QString("Lieu de naissance"));
        QCOMPARE(m.dialogWord, mode == "DECES" ? QString("décès") : QString("naissance"));
    }

    // The error column holds the exact text for the failed rows and is empty for the one that is
    // found.
    void spouseRead_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        // The kinds travel as int, which QTest can store and print without registering the enum.
        const int found = int(NonDivorce::Conjoint::Kind::Found), failed = int(NonDivorce::Conjoint::Kind::Failed);
        // The answer names the marriage's date and place date_naissance and lieu_naissance, and
        // the profession plainly profession. The read has to move them to the form's own keys. It
        // has no domicile, to check what an absent field gives.
        QTest::newRow("found") << 200
                               << QByteArray(R"({"status":"success","data":{"nom_conjoint":"SANOU Mariam",)"
                                             R"("profession":"Couturière","date_naissance":"2010-06-12",)"
                                             R"("lieu_naissance":"Pô"}})")
                               << true << found << "";
        // A success without the spouse is no read of it.
        QTest::newRow("no spouse") << 200 << QByteArray(R"({"status":"success"})") << true << failed
                                   << "réponse du serveur sans conjoint";
        // A null counts as a missing spouse and gets the same message as no data at all. A list in
        // its place, further down, is a malformed answer instead.
        QTest::newRow("null data") << 200 << QByteArray(R"({"status":"success","data":null})") << true << failed
                                   << "réponse du serveur sans conjoint";
        // The server's own message is kept as the error when it refuses with one.
        QTest::newRow("refused") << 200 << QByteArray(R"({"status":"error","message":"Acte inconnu"})") << true
                                 << failed << "Acte inconnu";
        // The HTTP code is decisive: a body that says "success" does not save an answer with code
        // 500.
        QTest::newRow("code 500") << 500 << QByteArray(R"({"status":"success","data":{}})") << true << failed
                                  << "Erreur HTTP 500";
        QTest::newRow("not json") << 200 << QByteArray("<br>Fatal") << true << failed << "Réponse invalide du serveur";
        QTest::newRow("data not an object") << 200 << QByteArray(R"({"status":"success","data":[1]})") << true << failed
                                            << "Réponse invalide du serveur";
        // With reached at false the test passes noAnswer(), so the 0 and the empty body only fill
        // their columns.
        QTest::newRow("no answer") << 0 << QByteArray() << false << failed << "Connexion refusée par le serveur";
    }
    void spouseRead() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reached);
        QFETCH(int, kind);
        QFETCH(QString, error);
        const NonDivorce::Conjoint c = NonDivorce::readConjoint(reached ? answer(status, body) : noAnswer());
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.error, error);
        // A failed read is fully judged by its kind and its error, so the values are looked at
        // only when there is a spouse.
        if (c.kind == NonDivorce::Conjoint::Kind::Found) {
            QCOMPARE(c.values.value("nom_conjoint"), QString("SANOU Mariam"));
            QCOMPARE(c.values.value("profession_conjoint"), QString("Couturière"));
            // The answer carries no domicile, and the form's field must then come out empty. The
            // value() lookup does not tell an empty entry from an absent one.
            QCOMPARE(c.values.value("domicile_conjoint"), QString(""));
            // The SQL date of the answer, "2010-06-12", is turned into the day-first form, the
            // reverse of what the step bodies do.
            QCOMPARE(c.values.value("date_mariage"), QString("12/06/2010"));
            QCOMPARE(c.values.value("lieu_mariage"), QString("Pô"));
        }
    }

    // The distinction that matters is between "no match" and "failed": an answer that cannot be
    // understood must not pass for a search that found no duplicate.
    void registrySearchOutcome_data() {
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("error");
        const int no = int(Doublon::Search::Kind::NoMatch), found = int(Doublon::Search::Kind::Found),
                  failed = int(Doublon::Search::Kind::Failed);
        // The records are counted as they come: the second one is an empty object and still makes
        // two.
        QTest::newRow("found") << 200 << QByteArray(R"({"status":"found","records":[{"nom_prenoms":"A"},{}]})")
                               << found << 2 << "";
        // Saying "found" with nothing to show contradicts itself, so it fails instead of counting
        // as no match.
        QTest::newRow("found, empty list")
            << 200 << QByteArray(R"({"status":"found","records":[]})") << failed << 0 << "réponse « found » sans acte";
        QTest::newRow("success") << 200 << QByteArray(R"({"status":"success"})") << no << 0 << "";
        // The status decides, not the list: under "success" the records are ignored and the count
        // stays at 0.
        QTest::newRow("success with records")
            << 200 << QByteArray(R"({"status":"success","records":[{}]})") << no << 0 << "";
        // Only "success" says the search was made and found nothing.
        QTest::newRow("fail") << 200 << QByteArray(R"({"status":"fail","message":"Base indisponible"})") << failed << 0
                              << "Base indisponible";
        // The status is not folded to lower case to be recognised; "Error" fails like any other
        // unknown word, and its message is still shown.
        QTest::newRow("Error, capitalised")
            << 200 << QByteArray(R"({"status":"Error","message":"SQLSTATE"})") << failed << 0 << "SQLSTATE";
        QTest::newRow("another status") << 200 << QByteArray(R"({"status":"not_found"})") << failed << 0
                                        << "Erreur serveur";
        // A status that is not a string is treated like an unknown one, even when it is the
        // boolean true.
        QTest::newRow("status not a text")
            << 200 << QByteArray(R"({"status":true})") << failed << 0 << "Erreur serveur";
        QTest::newRow("a message alone") << 200 << QByteArray(R"({"message":"Aucun acte"})") << failed << 0
                                         << "Aucun acte";
        QTest::newRow("empty object") << 200 << QByteArray("{}") << failed << 0 << "Erreur serveur";
        // Records alone do not prove a find; without a status the answer fails and they are
        // dropped.
        QTest::newRow("no status") << 200 << QByteArray(R"({"records":[{}]})") << failed << 0 << "Erreur serveur";
        QTest::newRow("error with a message")
            << 200 << QByteArray(R"({"status":"error","message":"SQLSTATE HY000"})") << failed << 0 << "SQLSTATE HY000";
        QTest::newRow("error without a message") << 200 << QByteArray(R"({"status":"error"})") << failed << 0
                                                 << "Erreur serveur";
        // Under an HTTP error, the message of an error body is preferred to the bare code, as it
        // says more.
        QTest::newRow("http 500, error") << 500 << QByteArray(R"({"status":"error","message":"SQLSTATE HY000"})")
                                         << failed << 0 << "SQLSTATE HY000";
        // Here the body claims success and has no error message to offer, so the code itself
        // becomes the error.
        QTest::newRow("http 500, success") << 500 << QByteArray(R"({"status":"success"})") << failed << 0
                                           << "Erreur HTTP 500";
        QTest::newRow("http 503, found") << 503 << QByteArray(R"({"status":"found","records":[{}]})") << failed << 0
                                         << "Erreur HTTP 503";
        // The HTTP code is reported before the body's format: the same kind of unreadable text
        // under code 200 gives "Réponse invalide du serveur" instead.
        QTest::newRow("http 404, not json") << 404 << QByteArray("Not Found") << failed << 0 << "Erreur HTTP 404";
        // An object in place of the list is told apart from an empty list: this message says the
        // list is missing, the other that it holds no record.
        QTest::newRow("found without a list")
            << 200 << QByteArray(R"({"status":"found","records":{}})") << failed << 0 << "réponse sans liste d'actes";
        QTest::newRow("found without records") << 200 << QByteArray(R"({"status":"found"})") << failed << 0
                                               << "réponse sans liste d'actes";
        QTest::newRow("not json") << 200 << QByteArray("oops") << failed << 0 << "Réponse invalide du serveur";
        // Valid JSON, but the outermost value has to be an object for a status to be read from it.
        QTest::newRow("a list, not an object") << 200 << QByteArray("[]") << failed << 0
                                               << "Réponse invalide du serveur";
        // The empty text here does not mean that no error is expected: the test body then checks
        // only that there is one, and leaves its wording open.
        QTest::newRow("no answer") << 0 << QByteArray() << failed << 0 << "";
    }
    void registrySearchOutcome() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(int, records);
        QFETCH(QString, error);
        // A status of 0 stands for no answer at all, so this table does without the reached column
        // used for the spouse.
        const Doublon::Search s = Doublon::searchOutcome(status > 0 ? answer(status, body) : noAnswer());
        QCOMPARE(int(s.kind), kind);
        QCOMPARE(s.records.size(), records);
        // Ties the error to the kind in both directions: a failure must always explain itself, and
        // a find or a "no match" must carry no error.
        QCOMPARE(s.error.isEmpty(), kind != int(Doublon::Search::Kind::Failed));
        // Skipped for an empty expectation, which covers the successes, already checked above, and
        // the row without an answer.
        if (!error.isEmpty()) QCOMPARE(s.error, error);
    }

    // The line joins its keys with fixed separators, so an empty part still leaves its separator
    // behind; the odd runs of spaces in the expected texts come from that.
    void cardLinesFallBackAndShowWhenAnyIsFilled_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("dateLine"); // "-" when the line is not shown
        QTest::newRow("birth keys") << QJsonObject{{"jour_naissance", "5"},
                                                   {"mois_naissance", "Mars"},
                                                   {"annee_naissance", "1990"},
                                                   {"lieu_naissance", "Pô"}}
                                    << "5 Mars 1990 — Pô";
        // Day and month are empty: "" + " " + "" + " " + "2020" + " — " + "Bobo" gives two leading
        // spaces. The line shows although no birth key is filled, so the check on the date keys
        // takes their fallbacks into account.
        QTest::newRow("death keys") << QJsonObject{{"annee_deces", "2020"}, {"lieu_deces", "Bobo"}} << "  2020 — Bobo";
        // The birth day 5 hides the death day 9. The other parts are empty under both sets of
        // keys, which leaves "5", the two single spaces and the dash with its own spaces.
        QTest::newRow("both: birth wins") << QJsonObject{{"jour_naissance", "5"}, {"jour_deces", "9"}} << "5   — ";
        // The place is not among the keys that make the line appear, so it is not enough by
        // itself.
        QTest::newRow("place alone: no line") << QJsonObject{{"lieu_naissance", "Pô"}} << "-";
        QTest::newRow("nothing") << QJsonObject{} << "-";
    }
    void cardLinesFallBackAndShowWhenAnyIsFilled() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, dateLine);
        Doublon::Line line;
        // The two key lists run in parallel: the key at one position falls back on the key at the
        // same position in the other list, so they must keep the same length and order.
        line.keys = {"jour_naissance", "mois_naissance", "annee_naissance", "lieu_naissance"};
        line.fallbackKeys = {"jour_deces", "mois_deces", "annee_deces", "lieu_deces"};
        // One separator fewer than there are keys, each standing between two neighbours: day,
        // month and year are set apart by spaces, the year and the place by the dash.
        line.separators = {" ", " ", " — "};
        // Names the birth keys only; a death date shows the line through the fallback of each key.
        line.onlyWhenAny = {"jour_naissance", "mois_naissance", "annee_naissance"};
        const std::optional<QString> text = Doublon::lineText(record, line);
        // An absent line comes back as nullopt and not as an empty text; "-" stands in for it
        // because none of the shown lines reads that way.
        QCOMPARE(text.value_or("-"), dateLine);
    }
};

// A guiless main is enough because the rules are tested without widgets. The moc output is
// included after it because the class and its Q_OBJECT live in this .cpp; it needs the full class
// definition above it.
VELTARO_TEST_GUILESS_MAIN(TestCivilCertificateRules)
#include "test_civil_certificate_rules.moc"
