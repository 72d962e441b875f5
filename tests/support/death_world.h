/*
 * Prepares the state a new death act is tested in and carries the act through its stages. The
 * DeathWorld constructor sets the server's answers and the local rows, openLoaded creates the page
 * and waits for its load, fillForm sets the fields, and openDocument presses a button and reports
 * what was asked of the server. The rows have to be in place before the page opens, since it reads
 * them at load. fillForm and filledActFields are two halves of one contract: a value changed in
 * the first must be changed in the second.
 */
#pragma once
// The new death act screen's test world: a town hall with its settings rows, centres and signatories, the
// fake server's usual answers, the form filled as a whole and its expected keys, and a document opened.

#include "new_act_checks.h"
#include "screen_world.h"

#include "machinery/screen_factory.h"
#include "screens/deces/nouveau_deces.h"
#include "widgets/controls.h"
#include "widgets/document_preview.h"

#include <QLineEdit>

namespace NewDeath {

using FormKit::ChoiceBox;
using namespace NewActChecks;

// None of these names holds a slash, so the fake server matches them on the last segment of the
// request's path, whatever directory comes before it.
inline const QString kVerif = QStringLiteral("verif_doublon_deces.php");
inline const QString kSave = QStringLiteral("save_nouveau_deces.php");
inline const QString kCopy = QStringLiteral("apercu_deces_pdf.php");
// Handed to the seeding and expected back as officier_qualite in filledActFields, so both sides
// share one spelling.
inline const QString kDelegue = QStringLiteral("Officier de l'Etat Civil Délégué");

// Chooses the extrait_config rows the constructor inserts: None gives no row, Own gives ids 2, 5
// and 9, OtherTownHallOnly gives id 9 alone.
enum class Settings { None, Own, OtherTownHallOnly };

// The world belongs to town hall 7: the number given to AdminWorld and the mairie_id of the rows
// below must stay equal. With seed false there are no centres or signatories, and with mairieRow
// false no mairie_config row, for tests of a page with missing local data.
struct DeathWorld : AdminWorld {
    explicit DeathWorld(const QString& role = QStringLiteral("Administrateur"), bool seed = true,
                        Settings settings = Settings::Own, bool mairieRow = true)
        : AdminWorld(7, role) {
        // Differs from the row's nom_mairie, so a text on screen or in a request tells which of
        // the two it came from.
        Params::nomMairieEntete = QStringLiteral("Koudougou (entête)");
        // A route with one answer repeats it, so a test may check and save several times. A test
        // that needs another answer sets the route again after construction, which replaces this
        // one.
        server.setJsonText(kVerif, R"({"status":"none"})");
        server.setJsonText(kSave, R"({"status":"success","message":"ok","id_deces":41})");
        server.setAnswer(kCopy, FakeAnswer{200, "%PDF-1.4 copie", "application/pdf"});
        Database* d = db();
        if (mairieRow)
            d->insertOrReplace("mairie_config", {{"mairie_id", 7},
                                                 {"nom_mairie", "Mairie de Koudougou"},
                                                 {"region", "Centre-Ouest"},
                                                 {"province", "Boulkiemdé"},
                                                 {"departement", "Koudougou"},
                                                 {"commune", "Koudougou"}});
        if (settings == Settings::Own) {
            // Row 2 is the first of this town hall (the screen's layout row at load), row 5 its newest (the
            // extract's), row 9 another town hall's.
            d->insertOrReplace("extrait_config", {{"id", 2},
                                                  {"mairie_id", 7},
                                                  {"format_extrait", "A4"},
                                                  {"modele_selectionne", "Modèle 2"},
                                                  {"marge_haut", 30.0},
                                                  {"marge_bas", 22.5},
                                                  {"marge_gauche", 10.0},
                                                  {"marge_droite", 11.0},
                                                  {"afficher_logo", 0},
                                                  {"afficher_timbre", 1}});
            // The format is in lower case between blanks, and three margins that row 2 gives are
            // left out, so the handling of untidy and absent settings shows in the extract.
            d->insertOrReplace("extrait_config", {{"id", 5},
                                                  {"mairie_id", 7},
                                                  {"format_extrait", " a5 "},
                                                  {"modele_selectionne", "Modèle 1 et 2"},
                                                  {"marge_haut", 25.0},
                                                  {"afficher_logo", 1},
                                                  {"afficher_timbre", 0}});
        }
        // Inserted beside the town hall's own rows too. Id 9 is the highest, so a search for the
        // newest row that forgot mairie_id would find this one instead of row 5.
        if (settings != Settings::None)
            d->insertOrReplace("extrait_config", {{"id", 9},
                                                  {"mairie_id", 99},
                                                  {"format_extrait", "A4"},
                                                  {"modele_selectionne", "Modèle 4"},
                                                  {"marge_haut", 5.0},
                                                  {"afficher_timbre", 1}});
        if (!seed) return;
        seedCentresAndSignatories(d, kDelegue);
    }

    // Returns without waiting for the load to end, which lets a test look at the page while it is
    // still loading.
    NouveauDecesPage* openPage(bool archive) {
        auto* page =
            qobject_cast<NouveauDecesPage*>(ScreenFactory::create("NouveauDecesPage", {{"isArchive", archive}}));
        nav.open(page);
        return page;
    }
    // The same, once its load has ended.
    NouveauDecesPage* openLoaded(bool archive) { return ScreenKit::waitLoaded(openPage(archive)); }
};

inline const Scripts kScripts{kVerif, kSave};

inline QLineEdit* edit(QWidget* page, const QString& key) {
    return ScreenKit::edit(page, key);
}
inline ChoiceBox* choice(QWidget* page, const QString& key) {
    return ScreenKit::choice(page, key);
}
// Gives null when the page has no such button, unlike a lookup that ends the test. The search is
// on QAbstractButton, so it finds buttons of other classes than QPushButton too.
inline QAbstractButton* button(QWidget* page, const char* name) {
    return page->findChild<QAbstractButton*>(name);
}

// The act's text fields, each filled with its own key between blanks.
inline const QStringList kActTexts{"date_acte",
                                   "num_registre",
                                   "nom_prenoms",
                                   "date_naissance_defunt",
                                   "lieu_naissance_defunt",
                                   "annee_deces",
                                   "heure_deces",
                                   "lieu_deces",
                                   "profession_defunt",
                                   "domicile_defunt",
                                   "date_mariage",
                                   "nom_epoux_se",
                                   "nom_pere",
                                   "date_naissance_pere",
                                   "lieu_naissance_pere",
                                   "profession_pere",
                                   "domicile_pere",
                                   "nom_mere",
                                   "date_naissance_mere",
                                   "lieu_naissance_mere",
                                   "profession_mere",
                                   "domicile_mere",
                                   "declarant_nom_prenoms",
                                   "declarant_lien_parente",
                                   "jugement_num",
                                   "jugement_date",
                                   "jugement_tribunal"};

// The date and hour fields hold real ones, each its own: the documents and the save take no other.
inline const Pairs kActDates{
    {"date_acte", " 01/02/2003 "}, {"heure_deces", " 10:11 "}, {"jugement_date", " 02/02/2003 "}};

// The archive flag must be the one the page was opened with, because it adds the typed officer's
// name. The loop below replaces three values in place: date_acte goes from its own key between
// blanks to " 01/02/2003 ", while a key such as date_mariage keeps its name as text.
inline void fillForm(NouveauDecesPage* page, bool archive) {
    Pairs values = ownKeys(kActTexts);
    for (auto& [key, value] : values)
        for (const auto& [dateKey, date] : kActDates)
            if (key == dateKey) value = date;
    values += Pairs{{"identifiant_acte", " 0025/1995 "},
                    {"jour_deces", " 12 "},
                    // Screen-only fields.
                    {"heure_naissance_defunt", "08:00"},
                    {"declarant_profession", "Cultivateur"},
                    {"declarant_domicile", "Secteur 4"}};
    if (archive) values.append(qMakePair(QStringLiteral("officier_nom_saisi"), QStringLiteral(" SANOU Léa ")));
    // Only the mother's box is set, so the father's keeps its starting state and filledActFields
    // expects "false" for pere_decede.
    values += Pairs{{"sexe", "Féminin"},
                    {"centre_etat_civil", "Centre secondaire"},
                    {"situation_matrimoniale", "Mariée"},
                    {"mere_decedee", "true"}};
    ScreenKit::fill(page, values);
    // The month as a value set without the agent's pick, as a stored act's would be.
    choice(page, "mois_deces")->setValue("Mars");
}

// The act's 38 keys as fillForm leaves them, the names re-cased by the save.
inline Fields filledActFields(bool archive) {
    // Blanks typed around a value are expected back, except in the five names in capitals, which
    // are also trimmed: " nom_pere " becomes "NOM_PERE". An officer's name typed in archive mode
    // keeps its blanks and goes with an empty quality. type_acte and pere_decede are not set by
    // fillForm, so they show the form's own starting values.
    Fields f{{"type_acte", "Déclaration"},
             {"identifiant_acte", " 0025/1995 "},
             {"date_acte", " 01/02/2003 "},
             {"num_registre", " num_registre "},
             {"centre_etat_civil", "Centre secondaire"},
             {"nom_prenoms", "NOM_PRENOMS"},
             {"sexe", "Féminin"},
             {"date_naissance_defunt", " date_naissance_defunt "},
             {"lieu_naissance_defunt", " lieu_naissance_defunt "},
             {"jour_deces", " 12 "},
             {"mois_deces", "Mars"},
             {"annee_deces", " annee_deces "},
             {"heure_deces", " 10:11 "},
             {"lieu_deces", " lieu_deces "},
             {"profession_defunt", " profession_defunt "},
             {"domicile_defunt", " domicile_defunt "},
             {"situation_matrimoniale", "Mariée"},
             {"date_mariage", " date_mariage "},
             {"nom_epoux_se", "NOM_EPOUX_SE"},
             {"nom_pere", "NOM_PERE"},
             {"date_naissance_pere", " date_naissance_pere "},
             {"lieu_naissance_pere", " lieu_naissance_pere "},
             {"profession_pere", " profession_pere "},
             {"domicile_pere", " domicile_pere "},
             {"pere_decede", "false"},
             {"nom_mere", "NOM_MERE"},
             {"date_naissance_mere", " date_naissance_mere "},
             {"lieu_naissance_mere", " lieu_naissance_mere "},
             {"profession_mere", " profession_mere "},
             {"domicile_mere", " domicile_mere "},
             {"mere_decedee", "true"},
             {"declarant_nom_prenoms", "DECLARANT_NOM_PRENOMS"},
             {"declarant_lien_parente", " declarant_lien_parente "},
             {"jugement_num", " jugement_num "},
             {"jugement_date", " 02/02/2003 "},
             {"jugement_tribunal", " jugement_tribunal "},
             {"officier_nom", archive ? " SANOU Léa " : "ZONGO Ali"},
             {"officier_qualite", archive ? "" : kDelegue}};
    return f;
}

// Script and body describe the first request made after the press, and stay empty when none came
// in time.
struct Opened {
    QString title;
    QString script;
    Fields body;
};

// Presses a document button, waits for the preview's request, closes the preview.
inline Opened openDocument(DeathWorld& w, QWidget* page, const char* buttonName) {
    Opened out;
    // Requests already recorded are skipped by position: with three of them, the document's
    // request is the one at index 3.
    const int before = int(w.server.requests().size());
    // Registered before the click, as the dialog opens from it. The callback writes to this
    // function's locals by reference, so it has to run before the function returns. Its waits keep
    // the event loop turning, which lets the request go out.
    Dialogs::answerNext([&](QDialog* d) {
        out.title = d->windowTitle();
        // The callers check the requests and the preview's state.
        static_cast<void>(QTest::qWaitFor([&] { return w.server.requests().size() > before; }, 20000));
        // Another kind of dialog has no load to wait for and is simply closed, with its title
        // already kept.
        if (auto* p = qobject_cast<DocumentPreview*>(d))
            static_cast<void>(QTest::qWaitFor([p] { return !p->isLoading(); }, 20000));
        d->reject();
    });
    button(page, buttonName)->click();
    const QList<RecordedRequest> all = w.server.requests();
    if (all.size() > before) {
        out.script = all.at(before).script;
        out.body = all.at(before).fields;
    }
    return out;
}

} // namespace NewDeath

// Lets Settings travel in a QVariant, as the columns of a data-driven test require. The macro has
// to stand outside the namespace.
Q_DECLARE_METATYPE(NewDeath::Settings)
