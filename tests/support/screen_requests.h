/*
 * Builds tables of Request rows as plain data; nothing is sent until a test calls a row's send on
 * an open screen. Four functions each return the rows of one area, all() joins them and ofKit()
 * picks the rows of one test class. The small factories such as pressing(), onRow() and
 * throughSteps() return closures that run long after the table is built, so they keep copies of
 * their arguments. A test opens the screen with the row's args and answers, then calls send, which
 * stops at the request named by script.
 */
#pragma once
// Every screen of the screen factory and each request it sends, one row per request: the screen as the factory
// makes it, the script, how the agent sends it (nothing for a load the screen sends while it opens), what it
// types first, and whether the request is a load, a check or an outcome. The held-answer tests
// (kits/test_held_*.cpp) run every row against the ways the agent can meet a request in flight. A new screen,
// or a new request of a screen, adds its row here, in the kit whose class runs it.
//
// The scripts a row does not answer itself are answered by the trial server, so that a screen loads and sends
// as it would against the real one.

#include "certificate_rows.h"
#include "pending_form_world.h"
#include "screen_world.h"

#include "screens/divers/liste_actes_divers.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ScreenRequests {

// The kind goes together with send: in the tables below a Load row has an empty send, and a Check
// or Outcome row has one. It can't be read from the script's name, since sync_naissance.php is a
// Load when the birth correction opens and an Outcome when its update is pressed.
enum class Kind {
    Load,    // read while the screen opens
    // A check is often the first half of a save. Pressing saveButton on a new birth posts
    // verif_doublon_naissance.php, then save_nouvelle_naissance.php, so the same press makes a
    // Check row and an Outcome row that differ in the script held.
    Check,   // a read or a check the agent asked for, before a save or to show something
    Outcome, // a save, update, deletion, mention or push: its outcome is told even once the screen is left
};

using Answers = QList<QPair<QString, QByteArray>>;
using Send = std::function<void(QWidget*)>;

// The rows below are filled by position, so the order of these fields is part of every table. A
// new field belongs at the end with a default value: put in the middle, it would shift the values
// of the rows that already exist. Rows stop at the last field they need, and write {} or a default
// to reach a later one.
struct Request {
    // Must match the text a test class passes to ofKit() exactly. Six values are in use: "register
    // forms", "register lists", "certificates", "certificate corrections", "administration" and
    // "session".
    QString kit;  // the test class that runs the row
    // This is what tells rows apart, so keep it unique. Screen and script together are not enough:
    // the load and the update of the birth correction have the same ModNaissancePage and
    // sync_naissance.php.
    QString name; // the row's name
    QString screen;
    ScreenArgs args;
    // One press can send several scripts in a row, and this names the one of interest. The scripts
    // that go before it need an answer that lets the screen carry on, from the row's answers or
    // from the trial server.
    QString script; // the request held: its script, without its query
    Kind kind = Kind::Load;
    Send send = {};     // sends the request like the agent, once the screen is ready; none for a load
    // The key of a field, not the text itself. Rows with nothing to lose leave it empty, as the
    // loads, the register lists and the form dialogs do. It may be a field that send fills as
    // well, such as epoux_nom_prenoms for a new marriage.
    QString typed = {}; // a text the agent types into first: work that leaving would lose
    // Bodies for particular scripts, most of them sent before the held one. "new birth, save"
    // needs its duplicate check answered {"status":"none"} so that the save follows. The held
    // script may be listed too, when the screen has already read from it while opening.
    Answers answers = {};
    // The request's dialog stays over the screen until the answer (a mention): the back arrow does nothing.
    bool staysOver = false;
    // The notices its outcome gives: 0 where only an indicator tells (the extract layout's push).
    int notices = 1;
    // The times its outcome posts the script: a push sends every local row, one after the other.
    int posts = 1;
};

// The town hall of the trial server's accounts.
constexpr int kMairieId = 1;

// Takes an array or an object because the scripts answer with both: get_centres.php gives a bare
// array, get_users.php an object with the rows under "users". Any other kind of value, such as a
// string or a number, would come out as an empty object.
inline QByteArray compact(const QJsonValue& v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// Fills the form by table, then presses the button like the agent.
inline Send pressing(const char* button, const Pairs& fill = {}) {
    // The closure outlives this call, so the table is copied into it. The button's name is kept as
    // a bare pointer, which holds only because callers pass string literals; the characters of a
    // temporary QByteArray would be gone by the time the row runs.
    return [button, fill](QWidget* page) {
        // An empty table leaves the form as it was loaded, which is how most corrections are sent.
        // The table mixes texts and drop-downs: mois_mariage is a choice, jour_mariage a text.
        ScreenKit::fill(page, fill);
        ScreenKit::tap(page->findChild<QAbstractButton*>(QString::fromLatin1(button)));
    };
}
// The same, the deletion question that follows answered `confirm`.
inline Send confirming(const char* button, const QString& confirm) {
    return [button, confirm](QWidget* page) {
        // The answer is set before the press because the question opens as a result of it; set
        // afterwards, it would come too late for that question. The label has to be the dialog's
        // own: "SUPPRIMER" on the certificate corrections, "OUI, SUPPRIMER" on the users and
        // centres.
        Dialogs::answerNextWithButton(confirm);
        // Finds a button by name anywhere under the page, without choosing a row. On the users and
        // centres the lists are answered with a single row, so there is just one row whose
        // deletion can be meant.
        ScreenKit::tap(page->findChild<QAbstractButton*>(QString::fromLatin1(button)));
    };
}
// A register list's row action, on the row whose `key` is `id`.
inline Send onRow(const QString& id, const char* action, const QString& confirm = {}) {
    // The id is the text the list shows for the act, not its database key: "0012/2024" for the
    // birth whose id_sql is 11, and "C-41" for the miscellaneous act whose id_acte is 41. With an
    // empty confirm no dialog answer is prepared.
    return [id, action, confirm](QWidget* page) {
        auto* list = qobject_cast<RegisterListPage*>(page);
        if (!confirm.isEmpty()) Dialogs::answerNextWithButton(confirm);
        // On this page the action argument is not used: whatever its value, the matching row is
        // deleted. The match is on numero_identifiant, and when no row has that number nothing is
        // sent. One confirmation is prepared for the whole loop, so the rows given to the list
        // should have distinct numbers.
        if (auto* misc = qobject_cast<ListeActesDiversPage*>(page)) {
            // The misc list hides its table while it deletes: the press goes through its handler.
            for (int i = 0; i < list->model()->rowCount(); ++i)
                if (list->model()->member(i, QStringLiteral("numero_identifiant")) == id)
                    misc->_handleDelete(list->model()->rowAt(i));
            // Lets the events queued by the handler run before the test looks at the screen.
            QCoreApplication::processEvents();
            return;
        }
        RegisterListKit::act(list, id, action);
    };
}
// A mention of kind `item` written on the row.
inline Send mentionOn(const QString& id, const QString& item) {
    // The item must be one of the mentions the register in question offers, which is why the
    // tables use "Divorce" for a birth, "Rectification" for a marriage and "Mort pour le Burkina
    // Faso" for a death. The text of the mention is the same for all three.
    return [id, item](QWidget* page) {
        auto* list = qobject_cast<RegisterListPage*>(page);
        // QFAIL records the failure and returns from this closure only. The test function that
        // called send goes on, so it has to check for a failure itself if it must stop there.
        if (!RegisterListWorld::writeMentionOnRow(list, RegisterListKit::rowOf(list, id), item,
                                                  QStringLiteral("Jugement n° 12")))
            QFAIL("no mention dialog");
    };
}
// An administration list's change through its form dialog, filled and saved.
inline Send throughForm(const char* button, const Pairs& fill) {
    return [button, fill](QWidget* page) {
        // The dialog is filled from inside this callback, which is registered before the press
        // that opens it. The callback has its own copy of the table, so it does not depend on how
        // long the outer closure lives. Pressing "ENREGISTRER" in the dialog is what sends the
        // row's request.
        Dialogs::answerNext([fill](QDialog* d) {
            ScreenKit::fill(d, fill);
            clickButton(d, QStringLiteral("ENREGISTRER"));
        });
        ScreenKit::tap(page->findChild<QAbstractButton*>(QString::fromLatin1(button)));
    };
}

// A step certificate's steps, each filled and saved in turn; the last save is the row's request.
inline Send throughSteps(const QList<std::function<void(QWidget*)>>& fills) {
    // One entry for each step, in order, and the number of entries is the number of saves. An
    // empty function still counts: it saves the step as it stands, so throughSteps({{}, {}, {}})
    // presses saveButton three times and fills nothing.
    return [fills](QWidget* page) {
        auto* frame = qobject_cast<Certificate::CertificateFrame*>(page);
        for (int i = 0; i < fills.size(); ++i) {
            if (fills.at(i)) fills.at(i)(page);
            ScreenKit::press(page, "saveButton");
            // Steps count from 0, so after the save at i = 0 the frame must reach step 1 before
            // the next fill, or that fill would go to the wrong step. The last save is not waited
            // for, since its answer is the one under test: with three steps the waits are for 1
            // and 2 only. If a wait times out, the closure returns and the later steps are not
            // pressed.
            if (i + 1 < fills.size()) QTRY_COMPARE_WITH_TIMEOUT(frame->step(), i + 1, 20000);
        }
    };
}

// The envelope shared by the register lists and the miscellaneous acts. The users and centres have
// other shapes and build their own answers.
inline QByteArray listOf(const QJsonArray& rows) {
    return compact(QJsonObject{{"status", "success"}, {"data", rows}});
}

// A certificate of `type` as the list of miscellaneous acts hands it to its correction: the applicant, witnesses
// and officer of the non-divorce row, and what the type adds.
inline QJsonObject certificate(int id, const char* type, const Pairs& more = {}) {
    // Starts from a complete row so that a correction finds the common fields filled, and then
    // replaces what differs. Inserting a key that is already there overwrites it, so the entries
    // of more win over both the non-divorce values and the two keys set just below. Keys of the
    // non-divorce row that are not replaced stay in the result.
    QJsonObject row = CertificateRows::divorceRow();
    row.insert("id_acte", id);
    row.insert("type_acte", type);
    for (const auto& [key, value] : more)
        row.insert(key, value);
    return row;
}
// The certificate corrections all receive their row under this one key, unlike the register
// corrections, which have a key for each register: naissanceData, decesData, mariageId.
inline ScreenArgs acte(const QJsonObject& row) {
    return {{QStringLiteral("acteData"), row}};
}

// The register forms, their corrections and prints.
inline QList<Request> registerForms() {
    using namespace PendingForms;
    // Used by the save rows only. The duplicate check rows leave it out because there the check is
    // itself the request held. Both registers' checks are listed, so births and deaths can share
    // it; the one that isn't sent does no harm.
    const Answers none{{"verif_doublon_naissance.php", kNone}, {"verif_doublon_deces.php", kNone}};
    // Serves the death form as well, since both forms name the person's field nom_prenoms.
    const Pairs birth{{"nom_prenoms", "KABORÉ Ali"}};
    const Pairs marriage{{"epoux_nom_prenoms", "KABORÉ Ali"},
                         {"jour_mariage", "5"},
                         {"mois_mariage", "Mars"},
                         {"annee_mariage", "2025"},
                         {"epouse_nom_prenoms", "KONÉ Awa"}};
    const ScreenArgs newAct{{"isArchive", false}};
    // The two ids differ on purpose of the lookup: id_sql 12 is the one that agrees with
    // id_naissance 12 in storedBirth(), while 99 matches nothing there. The death arguments below
    // follow the same pattern, with id_sql 41 agreeing with storedDeath() and id_deces 8 not. Keep
    // id_sql and the stored act in step.
    const ScreenArgs storedBirthArgs{{"naissanceData", QJsonObject{{"id", 99}, {"id_sql", 12}}}};
    const ScreenArgs storedDeathArgs{{"decesData", QJsonObject{{"id_sql", 41}, {"id_deces", 8}}}};
    // The correction reads and updates through the same script, so this one body stands for both
    // requests. Its status is "success", with the act under data. The marriage has a script for
    // each, which is why its update row adds a second answer.
    const Answers birthLoaded{{"sync_naissance.php", loaded(storedBirth())}};
    const Answers deathLoaded{{"sync_deces.php", loaded(storedDeath())}};
    const Answers marriageLoaded{{"get_mariage.php", loaded(storedMarriage())}};
    const QString k = QStringLiteral("register forms");
    // The first of a correction's two rows holds the load, so the form is still empty and nothing
    // is typed. In the second the load is answered, and send presses saveButton once the act is
    // shown. The prints have a load row alone and use the same stored acts.
    return {
        {k, "new birth, duplicate check", "NouvelleNaissancePage", newAct, "verif_doublon_naissance.php", Kind::Check,
         pressing("saveButton", birth), "lieu_naissance"},
        {k, "new birth, save", "NouvelleNaissancePage", newAct, "save_nouvelle_naissance.php", Kind::Outcome,
         pressing("saveButton", birth), "lieu_naissance", none},
        {k, "new death, duplicate check", "NouveauDecesPage", newAct, "verif_doublon_deces.php", Kind::Check,
         pressing("saveButton", birth), "lieu_deces"},
        {k, "new death, save", "NouveauDecesPage", newAct, "save_nouveau_deces.php", Kind::Outcome,
         pressing("saveButton", birth), "lieu_deces", none},
        {k, "new marriage, save", "NouveauMariagePage", newAct, "save_nouveau_mariage.php", Kind::Outcome,
         pressing("saveButton", marriage), "epoux_nom_prenoms"},
        {k,
         "birth correction, load",
         "ModNaissancePage",
         storedBirthArgs,
         "sync_naissance.php",
         Kind::Load,
         {},
         {},
         birthLoaded},
        {k, "birth correction, update", "ModNaissancePage", storedBirthArgs, "sync_naissance.php", Kind::Outcome,
         pressing("saveButton"), "lieu_naissance", birthLoaded},
        {k,
         "death correction, load",
         "ModDecesPage",
         storedDeathArgs,
         "sync_deces.php",
         Kind::Load,
         {},
         {},
         deathLoaded},
        {k, "death correction, update", "ModDecesPage", storedDeathArgs, "sync_deces.php", Kind::Outcome,
         pressing("saveButton"), "lieu_deces", deathLoaded},
        {k,
         "marriage correction, load",
         "ModMariagePage",
         {{"mariageId", 17}},
         "get_mariage.php",
         Kind::Load,
         {},
         {},
         marriageLoaded},
        {k,
         "marriage correction, update",
         "ModMariagePage",
         {{"mariageId", 17}},
         "update_mariage.php",
         Kind::Outcome,
         pressing("saveButton"),
         "epoux_nom_prenoms",
         marriageLoaded + Answers{{"update_mariage.php", kSuccess}}},
        {k,
         "birth print, load",
         "ImprNaissancePage",
         storedBirthArgs,
         "sync_naissance.php",
         Kind::Load,
         {},
         {},
         birthLoaded},
        {k, "death print, load", "ImprDecesPage", storedDeathArgs, "sync_deces.php", Kind::Load, {}, {}, deathLoaded},
        {k,
         "marriage print, load",
         "ImprMariagePage",
         {{"mariageData", QJsonObject{{"id_mariage", 17}}}},
         "get_mariage.php",
         Kind::Load,
         {},
         {},
         marriageLoaded},
    };
}

// The register lists: their reads, deletions and mentions.
inline QList<Request> registerLists() {
    // The ids given here are repeated as texts in the onRow() and mentionOn() calls below, which
    // find the row by them. Change one and the other must follow, or the deletion or mention has
    // no row to act on.
    const QJsonObject birth{{"id", "0012/2024"}, {"id_sql", 11}, {"nom", "OUÉDRAOGO Awa"}, {"mention_divorce", ""}};
    const QJsonObject marriage{
        {"id", "0007/2024"}, {"id_sql", 21}, {"epoux_nom_prenoms", "ZONGO Paul"}, {"epouse_nom_prenoms", "SANOU Awa"}};
    const QJsonObject death{{"id", "0031/2024"}, {"id_sql", 31}, {"nom", "TRAORÉ Moussa"}};
    const QJsonObject misc{{"id_acte", 41},
                           {"type_acte", "CELIBAT"},
                           {"numero_identifiant", "C-41"},
                           {"nom_complet", "Kaboré Awa"},
                           {"date_delivrance", "2025-03-05"}};
    const Answers births{{"get_naissance.php", listOf({birth})}};
    const Answers marriages{{"get_liste_mariages.php", listOf({marriage})}};
    const Answers deaths{{"get_deces.php", listOf({death})}};
    // The certificate number "C-41" is what the row is looked up by, and it is kept different from
    // the id_acte 41 so that the two can't be mistaken for each other.
    const Answers miscs{{"get_actes_divers.php", listOf({misc})}};
    const QString del = QStringLiteral("SUPPRIMER");
    const QString k = QStringLiteral("register lists");
    // Reads, deletions and mentions all need the list answered first, so the same answers go with
    // the three rows of a register. The mentions also set staysOver, the only rows that do,
    // because their dialog remains above the list until the server answers.
    return {
        {k, "births, read", "ListeNaissancesPage", {}, "get_naissance.php", Kind::Load, {}, {}, births},
        {k,
         "births, deletion",
         "ListeNaissancesPage",
         {},
         "delete_naissance.php",
         Kind::Outcome,
         onRow("0012/2024", "deleteButton", del),
         {},
         births},
        {k,
         "births, mention",
         "ListeNaissancesPage",
         {},
         "save_mention.php",
         Kind::Outcome,
         mentionOn("0012/2024", "Divorce"),
         {},
         births,
         true},
        {k, "marriages, read", "ListeMariagesPage", {}, "get_liste_mariages.php", Kind::Load, {}, {}, marriages},
        {k,
         "marriages, deletion",
         "ListeMariagesPage",
         {},
         "delete_mariage.php",
         Kind::Outcome,
         onRow("0007/2024", "deleteButton", del),
         {},
         marriages},
        {k,
         "marriages, mention",
         "ListeMariagesPage",
         {},
         "save_mention_mariage.php",
         Kind::Outcome,
         mentionOn("0007/2024", "Rectification"),
         {},
         marriages,
         true},
        {k, "deaths, read", "ListeDecesPage", {}, "get_deces.php", Kind::Load, {}, {}, deaths},
        {k,
         "deaths, deletion",
         "ListeDecesPage",
         {},
         "delete_deces.php",
         Kind::Outcome,
         onRow("0031/2024", "deleteButton", del),
         {},
         deaths},
        {k,
         "deaths, mention",
         "ListeDecesPage",
         {},
         "save_mention_deces.php",
         Kind::Outcome,
         mentionOn("0031/2024", "Mort pour le Burkina Faso"),
         {},
         deaths,
         true},
        {k, "miscellaneous acts, read", "ListeActesDiversPage", {}, "get_actes_divers.php", Kind::Load, {}, {}, miscs},
        {k,
         "miscellaneous acts, deletion",
         "ListeActesDiversPage",
         {},
         "delete_acte_divers.php",
         Kind::Outcome,
         onRow("C-41", "deleteButton", del),
         {},
         miscs},
    };
}

// The certificates' saves, their corrections' loads, updates and deletion.
inline QList<Request> certificates() {
    // Kept apart from the tables of each certificate and added to them with +, because the same
    // officer signs them all. In the certificates made in steps it is filled on the last step
    // instead.
    const Pairs officer{{"officier_signataire", "ZONGO Marc"}, {"qualite_signataire", "Officier de l'Etat Civil"}};
    const Pairs individual{{"numero_identifiant", "V-3/2025"},
                           {"nom_complet", "OUÉDRAOGO Ali"},
                           {"date_naissance", "12/03/1950"},
                           {"lieu_naissance", "Koudougou"},
                           {"profession", "Retraité"},
                           {"domicile", "Secteur 1"},
                           {"piece_num", "P-9"},
                           {"civilite", "Monsieur"},
                           {"type_piece", "Passeport"}};
    const Pairs inscription{
        {"numero_identifiant", "9/2025"}, {"nom_complet", "TRAORÉ Moussa"}, {"date_evenement", "09/01/2020"},
        {"lieu_evenement", "Pô"},         {"nom_pere", "TRAORÉ Issa"},      {"nom_mere", "KONÉ Awa"},
        {"temoin1_nom", "SANOU Ali"},     {"temoin2_nom", "ZONGO Paul"},    {"sexe", "Masculin"}};
    // The death mode is pressed before the table is filled, so that the values go into the form in
    // that mode. The save then searches the death register through radar_deces.php before it posts
    // save_non_inscription.php. Two rows share this closure: one holds the search, the other
    // answers it "success" and holds the save.
    const Send deathInscription = [inscription, officer](QWidget* page) {
        ScreenKit::press(page, "modeDECES");
        pressing("saveButton", inscription + officer)(page);
    };
    // The dates in these tables come in two forms, a bare year such as 1985 here and a full date
    // such as 12/03/1950 for the individual life certificate.
    const Pairs residence{{"numero_identifiant", "R-12/2025"},
                          {"nom_complet", "KABORÉ Awa"},
                          {"date_naissance", "1985"},
                          {"lieu_naissance", "Ouagadougou"},
                          {"profession", "Commerçante"},
                          {"domicile", "Secteur 4"},
                          {"piece_num", "B123"},
                          {"quittance_num", "Q-77"},
                          {"civilite", "Mademoiselle"},
                          {"type_piece", "Carte AES"}};
    const Pairs celibat{{"numero_identifiant", "12/2025"},
                        {"nom_complet", "KABORÉ Awa"},
                        {"date_naissance", "1998"},
                        {"lieu_naissance", "Ouagadougou"},
                        {"profession", "Commerçante"},
                        {"domicile", "Koudougou"},
                        {"piece_num", "B123"},
                        {"temoin1_nom", "SAWADOGO Paul"},
                        {"temoin2_nom", "OUÉDRAOGO Ali"},
                        {"civilite", "Madame"},
                        {"type_piece", "Permis de conduire"}};
    const Pairs remariage{{"numero_identifiant", "5/2025"}, {"nom_complet", "KABORÉ Awa"},
                          {"date_naissance", "1980"},       {"lieu_naissance", "Pô"},
                          {"profession", "Commerçante"},    {"domicile", "Koudougou"},
                          {"conjoint_nom", "ZONGO Paul"},   {"temoin1_nom", "SAWADOGO Ali"},
                          {"temoin2_nom", "SANOU Issa"},    {"civilite", "Madame"}};
    // The name here decides which request an update sends first. Left as it is, pressing
    // updateButton goes to update_non_inscription.php; replaced by another name, it goes to
    // radar_naissance.php, the births register, because the act is of type NON_INS_NAISSANCE.
    const QJsonObject inscriptionRow = certificate(32, "NON_INS_NAISSANCE",
                                                   {{"nom_complet", "TRAORÉ Moussa"},
                                                    {"date_naissance", "1990-05-03"},
                                                    {"lieu_naissance", "Bobo"},
                                                    {"nom_pere", "TRAORÉ Issa"},
                                                    {"nom_mere", "KONÉ Awa"},
                                                    {"sexe", "Masculin"}});
    const QJsonObject remariageRow =
        certificate(12, "NON_REMARIAGE", {{"conjoint_decede", "ZONGO Paul"}, {"date_deces", "2019"}});
    const QJsonObject individuelRow =
        certificate(57, "VIE_INDIVIDUEL", {{"type_piece", "Passeport"}, {"piece_num", "P-9"}});
    // Needed by both non-divorce correction rows: the first holds this answer, the second lets it
    // through to reach the update. The children below play the same part for the collective life
    // correction.
    const Answers spouse{
        {"get_conjoint.php", compact(QJsonObject{{"status", "success"},
                                                 {"data", QJsonObject{{"nom_conjoint", "SANOU Mariam"},
                                                                      {"profession", "Couturière"},
                                                                      {"domicile", "Pô"},
                                                                      {"date_naissance", "2010-06-12"},
                                                                      {"lieu_naissance", "Ziniaré"}}}})}};
    const Answers children{
        {"get_enfants.php",
         compact(QJsonObject{{"status", "success"},
                             {"data", QJsonArray{QJsonObject{{"nom_complet", "ZONGO Awa"},
                                                             {"date_naissance", "2012-01-09"},
                                                             {"lieu_naissance", "Pô"},
                                                             {"sexe", "F"},
                                                             {"numero_acte_etat_civil", "N-1"}}}}})}};
    const Answers details{{"get_details_livret.php", compact(CertificateRows::livretDetails())}};
    const ScreenArgs divorce = acte(CertificateRows::divorceRow());
    const ScreenArgs collective = acte(certificate(28, "VIE_COLLECTIF"));
    const auto officerChosen = [officer](QWidget* page) { ScreenKit::fill(page, officer); };
    // Fills the child at index 0 and then the officer, both on the second and last step of the
    // collective life certificate.
    const auto oneChild = [officerChosen](QWidget* page) {
        CertificateRows::fillCollectiveChild(page, 0, QStringLiteral("ZONGO Awa"), QStringLiteral("2012"),
                                             QStringLiteral("F"));
        officerChosen(page);
    };
    // The first step names the act; the later ones are answered as the server does.
    const Answers steps{{"save_non_divorceE1.php", R"({"status":"success","id_acte":57})"},
                        {"save_vie_collectifE1.php", R"({"status":"success","id_acte":58})"},
                        {"save_extrait_livretE1.php", R"({"status":"success","id_acte":59})"},
                        {"save_extrait_livretE2.php", R"({"status":"success"})"}};
    const QString del = QStringLiteral("SUPPRIMER");
    const QString k = QStringLiteral("certificates");
    const QString c = QStringLiteral("certificate corrections");
    // The certificates made in steps share one table of answers, which covers the steps before the
    // last: E1 for the two made in two steps, E1 and E2 for the booklet. The script of the last
    // step is absent from it, being the one held. The booklet's correction ends on the same
    // save_extrait_livretE3.php as a new booklet, but also needs its details answered when it
    // opens.
    return {
        {k,
         "non-registration, death search",
         "CertificatNonInscriptionPage",
         {},
         "radar_deces.php",
         Kind::Check,
         deathInscription,
         "lieu_evenement"},
        {k,
         "non-registration, save",
         "CertificatNonInscriptionPage",
         {},
         "save_non_inscription.php",
         Kind::Outcome,
         deathInscription,
         "lieu_evenement",
         {{"radar_deces.php", R"({"status":"success"})"}}},
        {k, "individual life, next number", "CertificatVieIndividuelPage", {}, "get_next_acte_id.php", Kind::Load},
        {k,
         "individual life, save",
         "CertificatVieIndividuelPage",
         {},
         "save_certificat_vie_individuel.php",
         Kind::Outcome,
         pressing("saveButton", individual + officer),
         "domicile"},
        {k,
         "residence, save",
         "CertificatResidencePage",
         {},
         "save_certificat_residence.php",
         Kind::Outcome,
         pressing("saveButton", residence + officer),
         "domicile"},
        {k,
         "celibacy, save",
         "CertificatCelibatPage",
         {},
         "save_certificat_celibat.php",
         Kind::Outcome,
         pressing("saveButton", celibat + officer),
         "domicile"},
        {k,
         "non-remarriage, save",
         "CertificatNonRemariagePage",
         {},
         "save_non_remariage.php",
         Kind::Outcome,
         pressing("saveButton", remariage + officer),
         "domicile"},
        {k,
         "non-divorce, save",
         "CertificatNonDivorcePage",
         {},
         "save_non_divorceE2.php",
         Kind::Outcome,
         throughSteps({CertificateRows::fillNonDivorceStep1, officerChosen}),
         {},
         steps},
        {k,
         "collective life, save",
         "CertificatVieCollectifPage",
         {},
         "save_vie_collectifE2.php",
         Kind::Outcome,
         throughSteps({CertificateRows::fillCollectiveHead, oneChild}),
         {},
         steps},
        {k,
         "family booklet, save",
         "ExtraitLivretFamillePage",
         {},
         "save_extrait_livretE3.php",
         Kind::Outcome,
         throughSteps({CertificateRows::fillLivretStep1, {}, {}}),
         {},
         steps},
        {c, "residence correction, update", "ModResidencePage", acte(CertificateRows::residenceRow()),
         "update_residence.php", Kind::Outcome, pressing("updateButton"), "domicile"},
        {c, "celibacy correction, update", "ModCelibatPage", acte(CertificateRows::celibatRow()), "update_celibat.php",
         Kind::Outcome, pressing("updateButton", officer), "domicile"},
        {c, "celibacy correction, deletion", "ModCelibatPage", acte(CertificateRows::celibatRow()),
         "delete_acte_divers.php", Kind::Outcome, confirming("deleteButton", del)},
        {c, "non-registration correction, update", "ModNonInscriptionPage", acte(inscriptionRow),
         "update_non_inscription.php", Kind::Outcome, pressing("updateButton"), "nom_pere"},
        // A changed name searches the registers before the update.
        {c, "non-registration correction, search", "ModNonInscriptionPage", acte(inscriptionRow), "radar_naissance.php",
         Kind::Check, pressing("updateButton", {{"nom_complet", "SAWADOGO Ali"}}), "nom_pere"},
        {c, "non-registration correction, deletion", "ModNonInscriptionPage", acte(inscriptionRow),
         "delete_acte_divers.php", Kind::Outcome, confirming("deleteButton", del)},
        {c, "non-remarriage correction, update", "ModNonRemariagePage", acte(remariageRow), "update_non_remariage.php",
         Kind::Outcome, pressing("updateButton"), "domicile"},
        {c, "non-remarriage correction, deletion", "ModNonRemariagePage", acte(remariageRow), "delete_acte_divers.php",
         Kind::Outcome, confirming("deleteButton", del)},
        {c, "individual life correction, update", "ModVieIndividuelPage", acte(individuelRow),
         "update_vie_individuel.php", Kind::Outcome, pressing("updateButton"), "domicile"},
        {c, "individual life correction, deletion", "ModVieIndividuelPage", acte(individuelRow),
         "delete_acte_divers.php", Kind::Outcome, confirming("deleteButton", del)},
        {c,
         "non-divorce correction, spouse",
         "ModNonDivorcePage",
         divorce,
         "get_conjoint.php",
         Kind::Check,
         pressing("nextButton"),
         {},
         spouse},
        {c,
         "non-divorce correction, update",
         "ModNonDivorcePage",
         divorce,
         "update_non_divorce.php",
         Kind::Outcome,
         [](QWidget* page) {
             // Going to the next step reads the spouse first, and the update can only be pressed
             // once that read is over.
             ScreenKit::press(page, "nextButton");
             // Waits up to 20 seconds for the spouse's answer. Without it the next press would
             // fall while the page is still busy and the update might never be sent. On a timeout
             // the closure returns here and updateButton is not pressed.
             QTRY_VERIFY_WITH_TIMEOUT(!Pending::busy(page), 20000);
             ScreenKit::press(page, "updateButton");
         },
         {},
         spouse},
        {c,
         "collective life correction, children",
         "ModVieCollectifPage",
         collective,
         "get_enfants.php",
         Kind::Check,
         pressing("nextButton"),
         {},
         children},
        {c,
         "collective life correction, update",
         "ModVieCollectifPage",
         collective,
         "update_vie_collectif.php",
         Kind::Outcome,
         [](QWidget* page) {
             ScreenKit::press(page, "nextButton");
             // The same wait, this time for the children: the update is sent from the step they
             // fill.
             QTRY_VERIFY_WITH_TIMEOUT(!Pending::busy(page), 20000);
             ScreenKit::press(page, "updateButton");
         },
         {},
         children},
        {c,
         "booklet correction, update",
         "ModExtraitLivretPage",
         acte(CertificateRows::livretRow()),
         "save_extrait_livretE3.php",
         Kind::Outcome,
         throughSteps({{}, {}, {}}),
         {},
         details + steps},
        {c,
         "booklet correction, details",
         "ModExtraitLivretPage",
         acte(CertificateRows::livretRow()),
         "get_details_livret.php",
         Kind::Load,
         {},
         {},
         details},
    };
}

// The administration screens, the session's and the menu's, the statistics.
inline QList<Request> administration() {
    const QJsonObject awa{
        {"id", 12}, {"nom", "OUEDRAOGO Awa"}, {"identifiant", "awa"}, {"role", "Utilisateur"}, {"code_user", "A01"}};
    const QJsonObject centre{
        {"id", 5}, {"nom_centre", "Mairie centrale"}, {"type_centre", "Mairie"}, {"code_centre", "MC"}};
    // The rows sit under "users" here and not under "data", so listOf() doesn't fit; the centres
    // come as an array with no status around it.
    const Answers users{{"get_users.php", compact(QJsonObject{{"status", "success"}, {"users", QJsonArray{awa}}})}};
    const Answers centres{{"get_centres.php", compact(QJsonArray{centre})}};
    // The password and its confirmation must be the same text, as in the password change and the
    // first administrator below. The role is a choice in the same table as the typed texts.
    const Pairs newUser{{"nom", "KABORE Issa"},  {"identifiant", "issa"},         {"code_user", "K07"},
                        {"password", "Secret1"}, {"confirm_password", "Secret1"}, {"role", "Administrateur"}};
    const Pairs newCentre{
        {"nom_centre", "CSPS de Pô"}, {"code_centre", "CS1"}, {"localisation", "Secteur 2"}, {"type_centre", "CSPS"}};
    const QString yes = QStringLiteral("OUI, SUPPRIMER");
    const Pairs password{{"oldPassword", "Secret 1"}, {"newPassword", "Secret 2"}, {"confirmPassword", "Secret 2"}};
    const Pairs admin{
        {"nom", "KABORÉ Issa"}, {"identifiant", "issa"}, {"password", "Secret 9"}, {"confirm", "Secret 9"}};
    const Pairs login{{"identifiantField", "admin"}, {"passwordField", "Secret 1"}};
    const QString k = QStringLiteral("administration");
    const QString s = QStringLiteral("session");
    // A screen that sends several requests while it opens has a row for each: the menu appears
    // three times with nothing but the script changed. The same script can also serve two screens,
    // as get_extrait_config.php does for the menu and for the extract layout. Two saves here
    // depart from the defaults: the extract layout gives no notice, and the signatories post
    // twice, once for the row already there and once for the new one.
    return {
        {k, "users, read", "GestionUtilisateursPage", {}, "get_users.php", Kind::Load, {}, {}, users},
        {k,
         "users, creation",
         "GestionUtilisateursPage",
         {},
         "create_user.php",
         Kind::Outcome,
         throughForm("addButton", newUser),
         {},
         users},
        {k,
         "users, change",
         "GestionUtilisateursPage",
         {},
         "update_user.php",
         Kind::Outcome,
         throughForm("editButton", {{"nom", "Nom corrigé"}}),
         {},
         users},
        {k,
         "users, deletion",
         "GestionUtilisateursPage",
         {},
         "delete_user.php",
         Kind::Outcome,
         confirming("deleteButton", yes),
         {},
         users},
        {k, "centres, read", "CentrePage", {}, "get_centres.php", Kind::Load, {}, {}, centres},
        {k,
         "centres, creation",
         "CentrePage",
         {},
         "create_centre.php",
         Kind::Outcome,
         throughForm("addButton", newCentre),
         {},
         centres},
        {k,
         "centres, change",
         "CentrePage",
         {},
         "update_centre.php",
         Kind::Outcome,
         throughForm("editButton", {{"nom_centre", "Nom corrigé"}}),
         {},
         centres},
        {k,
         "centres, deletion",
         "CentrePage",
         {},
         "delete_centre.php",
         Kind::Outcome,
         confirming("deleteButton", yes),
         {},
         centres},
        {k, "town hall, read", "ConfigMairePage", {}, "get_mairie_infos.php", Kind::Load},
        {k,
         "town hall, save",
         "ConfigMairePage",
         {},
         "update_mairie_infos.php",
         Kind::Outcome,
         pressing("saveButton", {{"code_registre", "C-9"}}),
         "contact_moov"},
        {k, "extract layout, read", "FormatExtraitsPage", {}, "get_extrait_config.php", Kind::Load},
        {k,
         "extract layout, save",
         "FormatExtraitsPage",
         {},
         "sync_extrait_config.php",
         Kind::Outcome,
         pressing("saveButton"),
         "marge_haut",
         {},
         false,
         0},
        {k,
         "signatories, download",
         "GestionSignatairesPage",
         {},
         "get_signataires.php",
         Kind::Check,
         pressing("downloadButton")},
        {k,
         "signatories, save",
         "GestionSignatairesPage",
         {},
         "sync_signataires.php",
         Kind::Outcome,
         pressing("saveButton", {{"nom", "KABORE Issa"}, {"fonction", "Maire"}}),
         "distinction",
         {},
         false,
         1,
         2}, // the row downloaded when the screen opened goes again with the new one
        {s, "sign-in", "LoginPage", {}, "login.php", Kind::Check, pressing("loginButton", login)},
        {s,
         "password change",
         "ChangerMotDePassePage",
         {},
         "change_password.php",
         Kind::Outcome,
         pressing("saveButton", password),
         "oldPassword"},
        {s,
         "first administrator",
         "CreerAdminPage",
         {{"mairieId", kMairieId}},
         "create_admin.php",
         Kind::Outcome,
         pressing("createButton", admin),
         "nom"},
        {s, "menu, town hall", "MenuPrincipal", {}, "get_mairie_info.php", Kind::Load},
        {s, "menu, dashboard", "MenuPrincipal", {}, "get_stat_dashboard.php", Kind::Load},
        {s, "menu, extract layout", "MenuPrincipal", {}, "get_extrait_config.php", Kind::Load},
        {s,
         "yearly statistics",
         "StatistiquesAnnuellesPage",
         {},
         "get_stat_annuelle.php",
         Kind::Check,
         pressing("genererButton")},
        {s,
         "monthly statistics",
         "StatistiquesMensuellesPage",
         {},
         "get_stat_fiche1.php",
         Kind::Check,
         pressing("genererButton")},
    };
}

// Builds the tables anew at each call. A function that returns rows has to be added to this sum,
// or its rows will not be found by ofKit().
inline QList<Request> all() {
    return registerForms() + registerLists() + certificates() + administration();
}

// Keeps the order of the tables. A kit name that no row carries gives an empty list and no error,
// so a misspelt name leaves its test class with nothing to run.
inline QList<Request> ofKit(const QString& kit) {
    QList<Request> out;
    for (const Request& r : all())
        if (r.kit == kit) out << r;
    return out;
}

} // namespace ScreenRequests
