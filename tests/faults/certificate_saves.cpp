/*
 * Saves certificates that go out as one form while one of their requests meets a fault, and checks
 * what the screen then says and keeps. A table gives for each case the page to make, the values to
 * type and choose, the script that meets the fault and the answers of the other scripts. The row's
 * request number is a position in that table, so the row names and the lookup rely on the same
 * order. A run sets the answers, opens and fills the page, presses save, waits for the outcome and
 * then checks it.
 */
#include "certificate_saves.h"

namespace CertificateSaveFaults {

namespace {

const Pairs kIndividual{{"numero_identifiant", "V-3/2025"}, {"nom_complet", "OUÉDRAOGO Ali"},
                        {"date_naissance", "12/03/1950"},   {"lieu_naissance", "Koudougou"},
                        {"profession", "Retraité"},         {"domicile", "Secteur 1"},
                        {"piece_num", "P-9"}};

// The signatory's name is the one run() hands to openForTownHall42, so the two must change
// together.
const Pairs kOfficer{{"officier_signataire", "ZONGO Marc"}, {"qualite_signataire", "Officier de l'Etat Civil"}};

// Answers the save in the rows whose fault hits the search; its id, 61, passes the check on the
// kept id at the end of run().
const QString kSaved = QStringLiteral(R"({"status":"success","id_acte":61})");

} // namespace

// document_faults.cpp also uses this table: it finds the celibacy entry by its script name and
// fills its own page from it.
const QList<Entry>& entries() {
    // The first three entries share one page that sends a search and a save. The script named in
    // the entry gets the fault and the other gets a good answer, so only the named one can stop
    // the save.
    static const QList<Entry> list{
        {"save_non_inscription", "save_non_inscription.php", [] { return new CertificatNonInscriptionPage; },
         {{"numero_identifiant", "9/2025"}, {"nom_complet", "TRAORÉ Moussa"}, {"date_evenement", "09/01/2020"},
          {"lieu_evenement", "Pô"}, {"nom_pere", "TRAORÉ Issa"}, {"nom_mere", "KONÉ Awa"},
          {"temoin1_nom", "SANOU Ali"}, {"temoin2_nom", "ZONGO Paul"}},
         kOfficer + Pairs{{"sexe", "Masculin"}}, "modeDECES", {{"radar_deces.php", R"({"status":"success"})"}}},
        {"radar_deces", "radar_deces.php", [] { return new CertificatNonInscriptionPage; },
         {{"numero_identifiant", "9/2025"}, {"nom_complet", "TRAORÉ Moussa"}, {"date_evenement", "09/01/2020"},
          {"lieu_evenement", "Pô"}, {"nom_pere", "TRAORÉ Issa"}, {"nom_mere", "KONÉ Awa"},
          {"temoin1_nom", "SANOU Ali"}, {"temoin2_nom", "ZONGO Paul"}},
         kOfficer + Pairs{{"sexe", "Masculin"}}, "modeDECES", {{"save_non_inscription.php", kSaved}}},
        {"radar_naissance", "radar_naissance.php", [] { return new CertificatNonInscriptionPage; },
         {{"numero_identifiant", "9/2025"}, {"nom_complet", "TRAORÉ Moussa"}, {"date_evenement", "1990"},
          {"lieu_evenement", "Bobo"}, {"nom_pere", "TRAORÉ Issa"}, {"nom_mere", "KONÉ Awa"},
          {"temoin1_nom", "SANOU Ali"}, {"temoin2_nom", "ZONGO Paul"}},
         kOfficer + Pairs{{"sexe", "Masculin"}}, "", {{"save_non_inscription.php", kSaved}}},
        {"save_certificat_vie_individuel", "save_certificat_vie_individuel.php",
         [] { return new CertificatVieIndividuelPage; }, kIndividual,
         kOfficer + Pairs{{"civilite", "Monsieur"}, {"type_piece", "Passeport"}}, "",
         {{"get_next_acte_id.php", R"({"status":"success","next_id":57})"}}},
        {"save_certificat_residence", "save_certificat_residence.php", [] { return new CertificatResidencePage; },
         {{"numero_identifiant", "R-12/2025"}, {"nom_complet", "KABORÉ Awa"}, {"date_naissance", "1985"},
          {"lieu_naissance", "Ouagadougou"}, {"profession", "Commerçante"}, {"domicile", "Secteur 4"},
          {"piece_num", "B123"}, {"quittance_num", "Q-77"}},
         kOfficer + Pairs{{"civilite", "Mademoiselle"}, {"type_piece", "Carte AES"}}, "", {}},
        {"save_certificat_celibat", "save_certificat_celibat.php", [] { return new CertificatCelibatPage; },
         {{"numero_identifiant", "12/2025"}, {"nom_complet", "KABORÉ Awa"}, {"date_naissance", "1998"},
          {"lieu_naissance", "Ouagadougou"}, {"profession", "Commerçante"}, {"domicile", "Koudougou"},
          {"piece_num", "B123"}, {"temoin1_nom", "SAWADOGO Paul"}, {"temoin2_nom", "OUÉDRAOGO Ali"}},
         kOfficer + Pairs{{"civilite", "Madame"}, {"type_piece", "Permis de conduire"}}, "", {}},
        {"save_non_remariage", "save_non_remariage.php", [] { return new CertificatNonRemariagePage; },
         {{"numero_identifiant", "5/2025"}, {"nom_complet", "KABORÉ Awa"}, {"date_naissance", "1980"},
          {"lieu_naissance", "Pô"}, {"profession", "Commerçante"}, {"domicile", "Koudougou"},
          {"conjoint_nom", "ZONGO Paul"}, {"temoin1_nom", "SAWADOGO Ali"}, {"temoin2_nom", "SANOU Issa"}},
         kOfficer + Pairs{{"civilite", "Madame"}}, "", {}},
    };
    return list;
}

QStringList entryNames() {
    return FaultChecks::namesOf(entries(), &Entry::name);
}

// The page must already be loaded; both callers wait for that first.
void fill(QWidget* page, const Entry& e) {
    if (!e.mode.isEmpty()) ScreenKit::press(page, qPrintable(e.mode));
    for (const auto& [key, value] : e.texts)
        ScreenKit::type(page, key, value);
    for (const auto& [key, value] : e.choices)
        ScreenKit::choice(page, key)->choose(value);
}

void run(CertificateWorld& w) {
    QFETCH(int, request);
    QFETCH(QString, fault);
    const Entry& e = entries().at(request);
    Server server;
    for (const auto& [script, answer] : e.otherAnswers)
        server.setJsonText(script, answer.toUtf8());
    // An unreachable server would also cut off what the page asks for while it opens, so that one
    // fault waits until the form is filled.
    if (fault != "unreachable") applyFault(server, e.script, fault, false);
    w.openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
    // A user who may not override a failed search: the search's failures stop the save.
    Params::userRole = "Super-Utilisateur";
    auto* page = e.make();
    w.nav()->open(page);
    ScreenKit::waitLoaded(page);
    fill(page, e);
    if (fault == "unreachable") {
        Api::resetNetwork();
        applyFault(server, e.script, fault, false);
    }
    ScreenKit::press(page, "saveButton");
    // The notice alone is not enough: the saved flag and the button are read below, so the save
    // must have ended too.
    QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && !page->isSaving(), 20000);
    // A search is "no match" only when the server says it made it: every case that is no success stops the save.
    const bool search = e.script.startsWith("radar_");
    const bool fails = FaultChecks::failsWithin(fault, FaultReads::Status, false);
    FaultChecks::checkLastNotice(fails, QStringLiteral("✅ Enregistré avec succès"));
    // A failed check inside checkLastNotice returns only from that function, so the row has to be
    // stopped here.
    RETURN_IF_FAILED();
    QCOMPARE(Notices::history().size(), 1);
    QCOMPARE(w.nav()->current(), page);
    // The flag and the button are opposites: saved with the button off after a success, unsaved
    // with the button on after a failure.
    QCOMPARE(page->isSaved(), !fails);
    QCOMPARE(ScreenKit::button(page, "saveButton")->isEnabled(), fails);
    // The save script had a good answer ready, so a save sent in spite of the failed search would
    // have gone through; only the count of its requests shows that none left.
    if (search && fails) QCOMPARE(server.count("save_non_inscription.php"), 0);
    if (fails) return;
    // The id kept for the preview names an act (a whole number above 0), or there is none.
    const QString kept = page->idActe();
    bool number = false;
    const qlonglong id = kept.toLongLong(&number);
    // Comparing with the number written back refuses other spellings: "61" gives 61 and "61"
    // again, while "061" also gives 61 but differs from the text. "0" fails on id > 0, and "61.0"
    // is not read as a whole number at all.
    QVERIFY2(kept.isEmpty() || (number && id > 0 && kept == QString::number(id)), qPrintable(kept));
}

} // namespace CertificateSaveFaults
