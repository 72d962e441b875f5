// The four document maps of a stored birth act (correction and consultation): keys in order, the letterhead
// with and without a town-hall row, the logo, and the copy's settings row beside the extract's template row.
#include "canned.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/birth_documents.h"
#include "services/birth_rules.h"
#include "test_base.h"
#include "test_registry.h"

#include "test_env.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

using BirthDocuments::StoredAct;

namespace {

// The date is fixed so that the delivery text can be compared word for word, whatever day the
// tests run: it must come out as "le 5 Mars 2025".
const QDate kToday(2025, 3, 5);

// Each key read from an act gets its own name plus a trailing blank as its value, so a result
// shows both which key it came from and whether it was trimmed. The inserts after the loop replace
// some of these, so they must stay below it.
StoredAct act(bool withMairie) {
    StoredAct a;
    for (const FormLoad::Reading& r : BirthRules::actReadings(true))
        a.values.insert(r.key, r.key + QStringLiteral(" "));
    a.values.insert("id_sql", "12");
    a.values.insert("identifiant_acte", "0012/2024");
    a.values.insert("officier_nom", "ZONGO Ali");
    a.values.insert("pere_decede", "true");
    a.values.insert("mere_decedee", "false");
    for (const QString& m : BirthRules::mentionKeys())
        a.values.insert(m, m + QStringLiteral(" texte"));
    // Without this row the documents must fall back on the heading name and the workstation's
    // number set in init(). The row's 31 differs from the workstation's 7, so a test can tell
    // which of the two was used.
    if (withMairie)
        a.mairie = Row{{"mairie_id", 31},       {"nom_mairie", "Mairie de Pô"}, {"region", "Centre-Sud"},
                       {"province", "Nahouri"}, {"departement", "Pô"},          {"commune", "Pô"}};
    // The signatory bears the same name as officier_nom above, and "Maire" is the value expected
    // under fonction_signataire.
    a.signataires = {Row{{"nom", "ZONGO Ali"}, {"fonction", "Maire"}}};
    // The logo is switched off here because the default is on: a "false" in a copy can then come
    // only from this row.
    a.extrait = Row{{"afficher_logo", 0}};
    return a;
}

const QStringList kActHead{
    "type_acte", "identifiant_acte", "date_acte",      "num_registre",    "centre_etat_civil", "nom_prenoms",
    "sexe",      "jour_naissance",   "mois_naissance", "annee_naissance", "heure_naissance",   "lieu_naissance"};
const QStringList kParents{"pere_nom_prenoms",      "pere_date_naissance",    "pere_lieu_naissance",
                           "pere_profession",       "pere_domicile",          "pere_decede",
                           "mere_nom_prenoms",      "mere_date_naissance",    "mere_lieu_naissance",
                           "mere_profession",       "mere_domicile",          "mere_decedee",
                           "declarant_nom_prenoms", "declarant_lien_parente", "declarant_profession",
                           "declarant_domicile"};
// The document key is mairie_nom, while the column of the town-hall row is nom_mairie.
const QStringList kLieux{"mairie_nom", "region", "province", "departement", "commune"};
const QStringList kJugementOfficer{"jugement_num", "jugement_date", "jugement_tribunal", "officier_nom",
                                   "officier_qualite"};
// The extract names the parents but gives none of their other details, and it leaves out
// num_registre and centre_etat_civil. Here fonction_signataire stands among the act's keys; the
// two copies add it near their end.
const QStringList kExtractAct{
    "type_acte",        "identifiant_acte", "date_acte",        "nom_prenoms",      "sexe",
    "jour_naissance",   "mois_naissance",   "annee_naissance",  "heure_naissance",  "lieu_naissance",
    "pere_nom_prenoms", "mere_nom_prenoms", "officier_nom",     "officier_qualite", "fonction_signataire",
    "jugement_num",     "jugement_date",    "jugement_tribunal"};
// The first key is show_sexe although the template row's column is afficher_sexe; the other names
// used in the template row below are the same on both sides.
const QStringList kLayout{"show_sexe",    "marge_haut",   "marge_bas",     "marge_gauche",    "marge_droite",
                          "taille_titre", "taille_corps", "afficher_logo", "afficher_timbre", "alignement_timbre"};

} // namespace

// Each test builds a StoredAct with act(), passes it to the BirthDocuments functions and compares
// the ordered fields they return. The town-hall name, the workstation number and the logo do not
// travel with the act: they come from Params and AppConfig, so init() puts these in a known state
// before each test.
class TestBirthStoredDocuments : public TestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private slots:
    // The order matters: the parameters are reset before the heading name is set, or the reset
    // would undo it. The saved number 7 is the town hall expected when the act has no row of its
    // own.
    void init() {
        m_env = std::make_unique<TestEnv>();
        Params::resetAll();
        AppConfig::resetForTests();
        // The save is a coroutine, so the test waits for its end; otherwise a document could be
        // built before the number is stored.
        QCoro::waitFor(AppConfig::saveConfig(7, QStringLiteral("Mairie de Koudougou")));
        Params::nomMairieEntete = "Commune (entête)";
    }
    // Letting go of the environment here ends it before init() builds the next one. An assignment
    // alone would build the new one first and destroy the old one after.
    void cleanup() { m_env.reset(); }

    // The expected lists are joined in the order of the document, so a key that moves fails the
    // test just as a missing one does. The two views hold nearly the same keys as the corrections
    // but place mairie_id, id_naissance_sql and, for the copy, afficher_logo right after the
    // places.
    void keysInTheirOrder() {
        const StoredAct a = act(true);
        const QStringList copyKeys = kLieux + kActHead + kParents + kJugementOfficer +
                                     QStringList{"fonction_signataire", "date_delivrance_texte", "mairie_id",
                                                 "id_naissance_sql",    "afficher_logo",         "logo_base64"};
        const QStringList extractKeys = kLieux + kExtractAct + QStringList{"mairie_id", "id_naissance_sql"} + kLayout +
                                        QStringList{"date_delivrance_texte"};
        const QStringList viewCopyKeys = kLieux + QStringList{"mairie_id", "id_naissance_sql", "afficher_logo"} +
                                         kActHead + kParents + kJugementOfficer +
                                         QStringList{"fonction_signataire", "date_delivrance_texte", "logo_base64"} +
                                         BirthRules::mentionKeys();
        const QStringList viewExtractKeys = kLieux + QStringList{"mairie_id", "id_naissance_sql"} + kExtractAct +
                                            kLayout + QStringList{"date_delivrance_texte", "autres_mentions"};
        QCOMPARE(keysOf(BirthDocuments::correctionCopyBody(a, kToday)), copyKeys);
        // The template row is empty here, and the ten layout keys must still be present.
        QCOMPARE(keysOf(BirthDocuments::correctionExtractBody(a, {}, kToday)), extractKeys);
        QCOMPARE(keysOf(BirthDocuments::consultationCopyBody(a, kToday)), viewCopyKeys);
        QCOMPARE(keysOf(BirthDocuments::consultationExtractBody(a, {}, kToday)), viewExtractKeys);
        // The totals are written by hand as a second check on the lists: 5 places + 12 act keys +
        // 16 for parents and declarant + 5 for judgment and officer + 6 others make 44. The 48 of
        // the consultation also fixes the number of mention keys at four.
        QCOMPARE(BirthDocuments::correctionCopyBody(a, kToday).size(), 44);
        QCOMPARE(BirthDocuments::correctionExtractBody(a, {}, kToday).size(), 36);
        QCOMPARE(BirthDocuments::consultationCopyBody(a, kToday).size(), 48);
        QCOMPARE(BirthDocuments::consultationExtractBody(a, {}, kToday).size(), 37);
    }

    void valuesWithAndWithoutTownHallRow_data() {
        QTest::addColumn<bool>("withMairie");
        QTest::newRow("town-hall row") << true;
        QTest::newRow("no town-hall row") << false;
    }
    void valuesWithAndWithoutTownHallRow() {
        QFETCH(bool, withMairie);
        const StoredAct a = act(withMairie);
        const Fields copy = BirthDocuments::correctionCopyBody(a, kToday);
        const Fields view = BirthDocuments::consultationCopyBody(a, kToday);
        // The fallback covers the name alone: without the row the region is empty, and the
        // delivery text keeps its wording around an empty place, "Délivré à , le 5 Mars 2025".
        QCOMPARE(valueOf(copy, "mairie_nom"), withMairie ? QString("Mairie de Pô") : QString("Commune (entête)"));
        QCOMPARE(valueOf(copy, "region"), withMairie ? QString("Centre-Sud") : QString());
        QCOMPARE(valueOf(copy, "date_delivrance_texte"),
                 withMairie ? QString("Délivré à Pô, le 5 Mars 2025") : QString("Délivré à , le 5 Mars 2025"));
        // The correction sends the workstation's town hall, the consultation the row's.
        QCOMPARE(valueOf(copy, "mairie_id"), QString("7"));
        QCOMPARE(valueOf(view, "mairie_id"), withMairie ? QString("31") : QString("7"));
        QCOMPARE(valueOf(copy, "fonction_signataire"), QString("Maire"));
        QCOMPARE(valueOf(copy, "identifiant_acte"), QString("0012/2024"));
        QCOMPARE(valueOf(copy, "pere_decede"), QString("true"));
        // The same stored "true" is sent unchanged by the correction and turned into OUI by the
        // consultation.
        QCOMPARE(valueOf(view, "pere_decede"), QString("OUI"));
        QCOMPARE(valueOf(view, "mere_decedee"), QString("NON"));
        QCOMPARE(valueOf(copy, "lieu_naissance"), QString("lieu_naissance ")); // as typed
        QCOMPARE(valueOf(view, "mention_divorce"), QString("mention_divorce texte"));
    }

    void logoAndTheTwoSettingsRows() {
        StoredAct a = act(true);
        // init() has reset the parameters, so no logo is set yet; the key stays in the document
        // with an empty value.
        QCOMPARE(valueOf(BirthDocuments::correctionCopyBody(a, kToday), "logo_base64"), QString());
        Params::logoMairie = QByteArray("PNG");
        // The three bytes P, N, G become the four Base64 characters UE5H, with no prefix before
        // them.
        QCOMPARE(valueOf(BirthDocuments::consultationCopyBody(a, kToday), "logo_base64"), QString("UE5H"));
        // The copy reads the screen's settings row, the extract the template row: they may differ.
        QCOMPARE(valueOf(BirthDocuments::correctionCopyBody(a, kToday), "afficher_logo"), QString("false"));
        // The row leaves out the bottom, left and right margins and the title size, so the checks
        // below cover given values and defaults together. Its logo setting is 1 against the 0 of
        // the act's own row, which shows that the extract ignores the latter.
        const Row templateRow{{"afficher_logo", 1}, {"afficher_sexe", 1},   {"marge_haut", 25.0},
                              {"taille_corps", 11}, {"afficher_timbre", 1}, {"alignement_timbre", " Gauche"}};
        const Fields extract = BirthDocuments::correctionExtractBody(a, templateRow, kToday);
        QCOMPARE(valueOf(extract, "afficher_logo"), QString("true"));
        QCOMPARE(valueOf(extract, "show_sexe"), QString("true"));
        // The margin, stored as 25.0, keeps its decimal, while the body size, stored as the
        // integer 11, is written without one.
        QCOMPARE(valueOf(extract, "marge_haut"), QString("25.0"));
        QCOMPARE(valueOf(extract, "marge_bas"), QString("20.0"));
        QCOMPARE(valueOf(extract, "marge_gauche"), QString("15.0"));
        QCOMPARE(valueOf(extract, "taille_titre"), QString("16.0"));
        QCOMPARE(valueOf(extract, "taille_corps"), QString("11"));
        QCOMPARE(valueOf(extract, "afficher_timbre"), QString("true"));
        // The leading blank is kept: the alignment is passed on as stored.
        QCOMPARE(valueOf(extract, "alignement_timbre"), QString(" Gauche"));
        // The extract cuts the number at the slash, "0012/2024" giving "0012", whereas the copy
        // keeps it whole.
        QCOMPARE(valueOf(extract, "identifiant_acte"), QString("0012"));
        // No rows at all: the defaults.
        a.extrait.reset();
        QCOMPARE(valueOf(BirthDocuments::consultationCopyBody(a, kToday), "afficher_logo"), QString("true"));
        // The act has lost its settings row and the template is empty: the logo is then shown, the
        // sex and the stamp are not, and the stamp stands on the right.
        const Fields bare = BirthDocuments::consultationExtractBody(a, {}, kToday);
        QCOMPARE(valueOf(bare, "afficher_logo"), QString("true"));
        QCOMPARE(valueOf(bare, "show_sexe"), QString("false"));
        QCOMPARE(valueOf(bare, "afficher_timbre"), QString("false"));
        QCOMPARE(valueOf(bare, "alignement_timbre"), QString("Droite"));
        QCOMPARE(valueOf(bare, "autres_mentions"), QString("autres_mentions texte"));
    }
};

// These tests only build and compare values, so they need no graphical application.
VELTARO_TEST_GUILESS_MAIN(TestBirthStoredDocuments)
#include "test_birth_stored_documents.moc"
