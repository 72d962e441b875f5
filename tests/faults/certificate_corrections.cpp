/*
 * Runs each certificate correction, an update or a deletion, against one fault of the shared table
 * and checks what the agent is told and whether the screen stays. The row builders make the stored
 * certificates, corrections() ties each to its screen, script, button and expected success, and
 * run() plays one entry chosen by its index. The fake server must know its answers before the
 * screen opens, because some screens read more data while loading. An unreachable server is the
 * exception and comes in only after the load.
 */
#include "certificate_corrections.h"

namespace CertificateCorrectionFaults {

namespace {

const QJsonObject kOfficer{{"officier_signataire", "ZONGO Marc"}, {"qualite_signataire", "Officier de l'Etat Civil"}};

} // namespace

// Takes the row by value and returns the copy. insert() replaces a key already there, so the
// officer here wins over one in the row.
QJsonObject withOfficer(QJsonObject row) {
    for (auto it = kOfficer.begin(); it != kOfficer.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// The members shared by the certificates below. Each builder adds its own or overwrites some of
// these, as inscriptionRow() does with the name and the birth.
QJsonObject person(int id, const char* type) {
    return withOfficer({{"id_acte", id},
                        {"type_acte", type},
                        {"numero_identifiant", "7/2025"},
                        {"date_delivrance", "2024-03-05"},
                        {"civilite", "Madame"},
                        {"nom_complet", "KABORÉ Awa"},
                        {"date_naissance", "1985-03-12"},
                        {"lieu_naissance", "Ouagadougou"},
                        {"profession", "Commerçante"},
                        {"domicile", "Secteur 4"},
                        {"temoin1_nom", "SAWADOGO Ali"},
                        {"temoin2_nom", "SANOU Issa"}});
}

namespace {

QJsonObject residenceRow() {
    QJsonObject row = person(31, "RESIDENCE");
    for (const auto& [key, value] : Pairs{{"date_residence", "2010-01-09"}, {"type_piece", "CNIB"},
                                         {"piece_num", "B123"}, {"quittance_num", "Q-77"},
                                         {"quittance_date", "2025-01-02"}})
        row.insert(key, value);
    return row;
}

QJsonObject inscriptionRow() {
    QJsonObject row = person(32, "NON_INS_NAISSANCE");
    for (const auto& [key, value] : Pairs{{"nom_complet", "TRAORÉ Moussa"}, {"date_naissance", "1990-05-03"},
                                         {"lieu_naissance", "Bobo"}, {"nom_pere", "TRAORÉ Issa"},
                                         {"nom_mere", "KONÉ Awa"}, {"sexe", "Masculin"}})
        row.insert(key, value);
    return row;
}

QJsonObject remariageRow() {
    QJsonObject row = person(12, "NON_REMARIAGE");
    row.insert("conjoint_decede", "ZONGO Paul");
    // A bare year, not a full date: the correction has to open and save with a date of death known
    // only by its year.
    row.insert("date_deces", "2019");
    return row;
}

QJsonObject individuelRow() {
    QJsonObject row = person(57, "VIE_INDIVIDUEL");
    row.insert("type_piece", "Passeport");
    row.insert("piece_num", "P-9");
    return row;
}

} // namespace

// Built once, on the first call. The order counts, as run() picks an entry by its position. The
// make functions build a new screen at each call, and an entry that stops after its notice keeps
// the defaults: it stays open on success, has a single step and shows the success colour.
const QList<Correction>& corrections() {
    static const QList<Correction> list{
        {"update_residence", "update_residence.php", [] { return new ModResidencePage(residenceRow()); },
         "updateButton", "✅ Résidence mise à jour"},
        {"update_non_inscription",
         "update_non_inscription.php",
         [] { return new ModNonInscriptionPage(inscriptionRow()); },
         "updateButton",
         "✅ Mis à jour réussie",
         false,
         false,
         false,
         // A changed name searches the registers first.
         {{"radar_naissance.php", QJsonObject{{"status", "success"}}}}},
        {"update_non_remariage", "update_non_remariage.php", [] { return new ModNonRemariagePage(remariageRow()); },
         "updateButton", "✅ Mis à jour réussie"},
        {"update_vie_individuel", "update_vie_individuel.php", [] { return new ModVieIndividuelPage(individuelRow()); },
         "updateButton", "✅ Mis à jour réussie"},
        {"update_non_divorce",
         "update_non_divorce.php",
         [] { return new ModNonDivorcePage(person(27, "NON_DIVORCE")); },
         "updateButton",
         "✅ Mis à jour réussie",
         true,
         true,
         false,
         {{"get_conjoint.php", kSpouse}}},
        {"update_vie_collectif",
         "update_vie_collectif.php",
         [] { return new ModVieCollectifPage(person(28, "VIE_COLLECTIF")); },
         "updateButton",
         "✅ Certificat mis à jour",
         true,
         true,
         false,
         {{"get_enfants.php", kChildren}}},
        {"delete_acte_divers",
         "delete_acte_divers.php",
         [] { return new ModNonInscriptionPage(inscriptionRow()); },
         "deleteButton",
         "✅ Acte supprimé",
         true,
         false,
         false,
         {},
         Theme::warning},
    };
    return list;
}

QStringList correctionNames() {
    return FaultChecks::namesOf(corrections(), &Correction::name);
}

void run(CertificateWorld& w) {
    QFETCH(int, request);
    QFETCH(QString, fault);
    const Correction& c = corrections().at(request);
    Server server;
    for (const auto& [script, answer] : c.otherAnswers)
        server.setJson(script, answer);
    // Unreachable is put off until the screen has loaded, or its own reads, such as
    // get_conjoint.php, would fail before the correction is even sent.
    if (fault != "unreachable") applyFault(server, c.script, fault, c.hasTimeout);
    w.openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
    Params::userRole = "Administrateur";
    auto* page = c.make();
    // Turns null when the screen is deleted, so the wait after the press can't touch a screen that
    // a success has closed.
    QPointer<Certificate::CertificateFrame> alive(page);
    // Kept to see how the screen closes: with true after a success that closes it, with a null
    // value when popped at the end of the test.
    QCoro::Task<QVariant> closed = w.nav()->push(page);
    ScreenKit::waitLoaded(page);
    QVERIFY(page->isLoaded());
    if (c.stepped) {
        ScreenKit::press(page, "nextButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
    }
    if (fault == "unreachable") {
        Api::resetNetwork();
        applyFault(server, c.script, fault, c.hasTimeout);
    }
    if (fault == "timeout" && c.hasTimeout) Api::setTimeoutScale(0.1);
    // The answer is set up before the press, which is what raises the question.
    if (c.button == "deleteButton") ScreenKit::answerDeletion(nullptr, true);
    ScreenKit::press(page, qPrintable(c.button));
    // Waits for both the notice and the end of the save; a screen already gone counts as finished.
    QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && (!alive || !alive->isSaving()), 20000);
    const bool fails = FaultChecks::failsWithin(fault, FaultReads::Status, c.hasTimeout);
    FaultChecks::checkLastNotice(fails, c.successNotice, c.successColour);
    // A failed check inside checkLastNotice() returns from that function only, so the test has to
    // stop here by itself.
    RETURN_IF_FAILED();
    QCOMPARE(Notices::history().size(), 1);
    if (!fails && c.closesOnSuccess) {
        QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
        QCOMPARE(QCoro::waitFor(closed), QVariant(true));
        return;
    }
    // Reached by a failure and by a success that leaves the screen open: in both cases it is still
    // the current one and its button can be pressed again.
    QVERIFY(alive);
    QCOMPARE(w.nav()->current(), page);
    QTRY_VERIFY_WITH_TIMEOUT(ScreenKit::button(page, qPrintable(c.button))->isEnabled(), 20000);
    w.nav()->pop(page, QVariant());
    // Waits for the push to finish before the local server goes out of scope.
    QVERIFY(QCoro::waitFor(closed).isNull());
}

} // namespace CertificateCorrectionFaults
