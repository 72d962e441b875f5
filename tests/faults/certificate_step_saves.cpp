/*
 * Walks a certificate that is saved in several steps up to one chosen step, lets that step's save
 * meet a fault and checks where the page stands afterwards. A table names the scripts, what to
 * fill in before each save and the step to test. The first script's good answer carries the act's
 * id, which the requests of later steps must send. A success before the last step shows only as a
 * move to the next step, while a failure or the final success shows as a notice, so the wait and
 * the checks treat them apart.
 */
#include "certificate_step_saves.h"

namespace CertificateStepFaults {

namespace {

// The step that needs the officer differs: the second for the divorce and collective certificates,
// the first for the family booklet.
void officer(QWidget* page) {
    ScreenKit::choice(page, "officier_signataire")->choose("ZONGO Marc");
    ScreenKit::choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
}

void typeAll(QWidget* page, const Pairs& texts) {
    for (const auto& [key, value] : texts)
        ScreenKit::type(page, key, value);
}

void divorceHead(QWidget* page) {
    typeAll(page, {{"numero_identifiant", "8/2025"}, {"nom_complet", "OUÉDRAOGO Ali"}, {"date_naissance", "5/3/1985"},
                   {"lieu_naissance", "Ziniaré"}, {"profession", "Maçon"}, {"domicile", "Secteur 4"},
                   {"temoin1_nom", "KONÉ Adama"}, {"temoin2_nom", "ZONGO Rasmata"}});
    ScreenKit::choice(page, "civilite")->choose("Monsieur");
}

void collectiveHead(QWidget* page) {
    typeAll(page, {{"numero_identifiant", "VC-4/2025"}, {"nom_complet", "ZONGO Mariam"}, {"date_naissance", "5/3/1980"},
                   {"lieu_naissance", "Pô"}, {"profession", "Ménagère"}, {"domicile", "Secteur 2"}});
    ScreenKit::choice(page, "civilite")->choose("Madame");
}

// Fills the first card of the list, which must exist by then. The object names must stay those of
// the card's fields, as findChild gives null for an unknown one.
void oneChild(QWidget* page) {
    QWidget* card = RowListKit::card(page, "enfants", 0);
    card->findChild<QLineEdit*>("nom")->setText("ZONGO Awa");
    card->findChild<QLineEdit*>("nais")->setText("2012");
    card->findChild<QLineEdit*>("lieu")->setText("Pô");
    card->findChild<QLineEdit*>("acte")->setText("N-1");
    card->findChild<FormKit::ChoiceBox*>("sexe")->choose("F");
    officer(page);
}

void familyHead(QWidget* page) {
    typeAll(page, {{"numero_identifiant", "LF-3/2025"}, {"date_delivrance", "05/03/2025"}, {"numero_livret", "778"},
                   {"date_livret", "3/4/75"}, {"nom_complet", "OUÉDRAOGO Paul"}, {"date_naissance", "1950"},
                   {"lieu_naissance", "Tiébélé"}});
    officer(page);
}

} // namespace

// An entry needs one fill per script, even an empty one, because run() reads the fills by step
// number. The list is built on the first call and holds its own copies of the local values above
// it.
const QList<StepSave>& stepSaves() {
    const auto divorce = [] { return new CertificatNonDivorcePage; };
    const auto collective = [] { return new CertificatVieCollectifPage; };
    const auto family = [] { return new ExtraitLivretFamillePage; };
    const QStringList divorceScripts{"save_non_divorceE1.php", "save_non_divorceE2.php"};
    const QStringList collectiveScripts{"save_vie_collectifE1.php", "save_vie_collectifE2.php"};
    const QStringList familyScripts{"save_extrait_livretE1.php", "save_extrait_livretE2.php",
                                    "save_extrait_livretE3.php"};
    const QString kFamilySaved = QStringLiteral("✅ Livret enregistré avec succès");
    const auto bookletCorrection = [] { return new ModExtraitLivretPage(CertificateRows::livretRow()); };
    const QString kCorrected = QStringLiteral("✅ Modifications enregistrées");
    const QList<QPair<QString, QJsonObject>> details{{"get_details_livret.php", CertificateRows::livretDetails()}};
    static const QList<StepSave> list{
        {"save_non_divorceE1", divorce, divorceScripts, {divorceHead, officer}, 0},
        {"save_non_divorceE2", divorce, divorceScripts, {divorceHead, officer}, 1},
        {"save_vie_collectifE1", collective, collectiveScripts, {collectiveHead, oneChild}, 0},
        {"save_vie_collectifE2", collective, collectiveScripts, {collectiveHead, oneChild}, 1},
        {"save_extrait_livretE1", family, familyScripts, {familyHead, {}, {}}, 0, kFamilySaved},
        {"save_extrait_livretE2", family, familyScripts, {familyHead, {}, {}}, 1, kFamilySaved},
        {"save_extrait_livretE3", family, familyScripts, {familyHead, {}, {}}, 2, kFamilySaved},
        // The row fills every step; its officer goes with step 1.
        {"mod_extrait_livretE1", bookletCorrection, familyScripts, {{}, {}, {}}, 0, kCorrected, true, details},
        {"mod_extrait_livretE2", bookletCorrection, familyScripts, {{}, {}, {}}, 1, kCorrected, true, details},
        {"mod_extrait_livretE3", bookletCorrection, familyScripts, {{}, {}, {}}, 2, kCorrected, true, details},
    };
    return list;
}

QStringList stepSaveNames() {
    return FaultChecks::namesOf(stepSaves(), &StepSave::name);
}

void run(CertificateWorld& w) {
    QFETCH(int, request);
    QFETCH(QString, fault);
    const StepSave& s = stepSaves().at(request);
    const QString script = s.scripts.at(s.step);
    Server server;
    for (const auto& [other, answer] : s.otherAnswers)
        server.setJson(other, answer);
    // Every step starts with a good answer, so the steps before the tested one go through. The
    // fault later replaces the answer of the tested script alone; for step 0 that is this one,
    // with its id.
    server.setJson(s.scripts.first(), QJsonObject{{"status", "success"}, {"id_acte", 57}});
    for (const QString& later : s.scripts.mid(1))
        server.setJson(later, QJsonObject{{"status", "success"}});
    w.openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
    auto* page = s.make();
    w.nav()->open(page);
    ScreenKit::waitLoaded(page);
    // For save_extrait_livretE3 the step is 2: the first pass fills the head and saves to reach
    // step 1, the second saves with nothing to fill and reaches step 2.
    for (int i = 0; i < s.step; ++i) {
        if (s.fills.at(i)) s.fills.at(i)(page);
        ScreenKit::press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), i + 1, 20000);
    }
    if (s.fills.at(s.step)) s.fills.at(s.step)(page);
    if (fault == "unreachable") Api::resetNetwork();
    // Set only now, because the page's opening and the earlier saves need a server that answers.
    applyFault(server, script, fault, false);
    ScreenKit::press(page, "saveButton");
    // Waiting for a notice alone would time out after a success before the last step, which gives
    // none; waiting for a new step alone would time out after a failure or the last save.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving() && (page->step() != s.step || !Notices::history().isEmpty()),
                             20000);
    const bool first = s.step == 0;
    const bool last = s.step == s.scripts.size() - 1;
    const bool readsId = first && !s.correction;
    const bool fails = FaultChecks::failsWithin(fault, readsId ? FaultReads::Id : FaultReads::Status, false);
    // The 57 must stay the id that the first script answers above.
    const QString act = s.correction ? QStringLiteral("31") : QStringLiteral("57");
    // With save_extrait_livretE2 a success moves from step 1 to 2 and a failure stays on 1; the
    // last step, 2, has nowhere further to go.
    QCOMPARE(page->step(), fails || last ? s.step : s.step + 1);
    if (fails || last) {
        FaultChecks::checkLastNotice(fails, s.savedNotice);
        RETURN_IF_FAILED();
        // Exactly one notice also proves that the steps passed on the way said nothing.
        QCOMPARE(Notices::history().size(), 1);
    } else {
        QVERIFY(Notices::history().isEmpty());
    }
    QCOMPARE(page->isSaved(), !fails && last);
    QCOMPARE(ScreenKit::button(page, "saveButton")->isEnabled(), fails || !last);
    // A failed first step leaves no id unless the act was known beforehand, as in a correction.
    // For a later step the id is looked for in the request, which must carry it even when the
    // answer is a fault; an unreachable server received no request, so the field is empty.
    if (first) QCOMPARE(page->idActe(), fails && readsId ? QString() : act);
    else QCOMPARE(server.last(script).field("id_acte"), fault == "unreachable" ? QString() : act);
}

} // namespace CertificateStepFaults
