// The road of a certificate of non-registration against the trial server: a death one issued after a search
// of the death registers that finds nothing, previewed, found in the list of miscellaneous acts, corrected
// from it (mode and ticks from the row) and deleted; and the birth registers' search finding a registered
// birth, which an administrator overrides and a super-user cannot.
#include "certificate_rows.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_inscription.h"
#include "screens/certificats/mod_non_inscription.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QTest>

// Runs the non-registration certificate through a server that really stores it, so the values read
// in the list have made the trip from screen to server and back. Each test fills the same holder,
// adds the event's date and place, saves, then looks the certificate up in the list by its number.
// The first keeps that list page to open two corrections in turn, one updating and one deleting;
// the second first posts a birth for the search to find, and runs once per role. The role is
// shared state in Params, set before the page opens. The two tests use different numbers, so their
// rows cannot be mistaken for each other.
class TestNonInscriptionRoad : public CertificateRoadTestBase {
    Q_OBJECT

    static void fillHolder(QWidget* page, const QString& numero) {
        // The date and place of the event are left out because each test types its own. The name
        // and both parents match the birth posted in registeredBirthFoundByTheSearch, so change
        // them in both places together.
        fill(page, {{"numero_identifiant", numero},
                    {"sexe", "Masculin"},
                    {"nom_complet", "TRAORÉ Moussa"},
                    {"nom_pere", "TRAORÉ Issa"},
                    {"domicile_pere", "Bobo-Dioulasso"},
                    {"nom_mere", "KONÉ Awa"},
                    {"temoin1_nom", "SANOU Ali"},
                    {"temoin2_nom", "ZONGO Paul"},
                    {"officier_signataire", "KABORÉ Issa"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
    }
    static QString labelOf(QWidget* page, const QString& key) {
        // The label is reached through the box around the field, "date_evenementBox" for
        // "date_evenement". The key must name a field of the page, since the box is used without a
        // null check.
        return page->findChild<FormKit::FieldBox*>(key + "Box")->label()->text();
    }

private Q_SLOTS:
    void deathOneIssuedListedCorrectedDeleted() {
        Params::userRole = "Utilisateur";
        auto* page = openPage<CertificatNonInscriptionPage>();
        press(page, "modeDECES");
        // The label follows the mode, so this proves that the press switched the form to a death
        // before anything is typed.
        QCOMPARE(labelOf(page, "date_evenement"), QString("Décédé(e) le"));
        fillHolder(page, "NIN-3/2025");
        type(page, "date_evenement", "09/01/2020");
        type(page, "lieu_evenement", "Pô");
        // Only the father is ticked; the mother stays unticked so that the correction can be
        // checked for both states.
        page->findChild<QCheckBox*>("pere_decede")->setChecked(true);
        // The death registers hold nobody of that name: no dialog, the certificate is saved.
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        QVERIFY(page->isSaved());
        QVERIFY(Dialogs::shownTitles().isEmpty());
        RegisterListPage* list = nullptr;
        // Hands the list page back through the last argument; the rest of the test works from it.
        CertificateRows::checkIssuedThenListed(*this, page, {"TRAORÉ Moussa"}, "NIN-3/2025", "NON_INS_DECES", &list);
        // A failed check inside the helper returns only from the helper. Without this line the
        // test would go on with a list that may still be null.
        RETURN_IF_FAILED();

        // Corrected: the mode comes from the row's type, the tick from its "1".
        auto* correction = openCorrection<ModNonInscriptionPage>(list, "NIN-3/2025");
        QCOMPARE(title(correction), QString("MODIFIER : TRAORÉ Moussa"));
        QCOMPARE(labelOf(correction, "date_evenement"), QString("Décédé(e) le"));
        QCOMPARE(textOf(correction, "date_evenement"), QString("09/01/2020"));
        QCOMPARE(textOf(correction, "lieu_evenement"), QString("Pô"));
        QCOMPARE(textOf(correction, "domicile_pere"), QString("Bobo-Dioulasso"));
        QVERIFY(correction->findChild<QCheckBox*>("pere_decede")->isChecked());
        QVERIFY(!correction->findChild<QCheckBox*>("mere_decedee")->isChecked());
        type(correction, "lieu_evenement", "Pô, secteur 2");
        correction->findChild<QCheckBox*>("mere_decedee")->setChecked(true);
        press(correction, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Mis à jour réussie"), 20000);
        // An update leaves the correction open, so the test has to go back itself before it can
        // read the list.
        QCOMPARE(nav()->current(), correction);
        back(correction);
        // What the screen calls lieu_evenement is lieu_deces in the row of a death. The condition
        // waits for the new place, so the two checks after it read the refreshed row and not the
        // old one.
        QVERIFY(listBackUntil(list, [&] { return member(list, "NIN-3/2025", "lieu_deces") == "Pô, secteur 2"; }));
        QCOMPARE(member(list, "NIN-3/2025", "type_acte"), QString("NON_INS_DECES"));
        QCOMPARE(member(list, "NIN-3/2025", "mere_decedee"), QString("1"));

        // Deleted from its correction, which closes.
        correction = openCorrection<ModNonInscriptionPage>(list, "NIN-3/2025");
        // This page is built from the refreshed row, so the tick shows that the stored "1" comes
        // back as a checked box.
        QVERIFY(correction->findChild<QCheckBox*>("mere_decedee")->isChecked());
        QString question;
        // Armed before the press, because the question is asked while the deletion runs; its text
        // is kept for the comparison at the end.
        answerDeletion(&question, true);
        press(correction, "deleteButton");
        // rowOf gives -1 once no row carries the number.
        QVERIFY(listBackUntil(list, [&] { return rowOf(list, "NIN-3/2025") == -1; }));
        QCOMPARE(question, QString("Voulez-vous supprimer définitivement l'acte de TRAORÉ Moussa ?"));
    }

    // A birth that another workstation registered: the search shows it; only an administrator may issue anyway.
    void registeredBirthFoundByTheSearch_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("issued");
        QTest::newRow("administrator overrides") << "Administrateur" << true;
        QTest::newRow("super-user cannot") << "Super-Utilisateur" << false;
    }
    void registeredBirthFoundByTheSearch() {
        QFETCH(QString, role);
        QFETCH(bool, issued);
        // Posted straight to the server, without a screen, to stand for the other workstation. The
        // date goes in three parts, 3, Mai and 1990, which the search's card later shows as "3 Mai
        // 1990".
        QVERIFY(post("save_nouvelle_naissance.php", {{"mairie_id", "1"},
                                                     {"type_acte", "Déclaration"},
                                                     {"identifiant_acte", "0044/1990"},
                                                     {"nom_prenoms", "TRAORÉ Moussa"},
                                                     {"sexe", "Masculin"},
                                                     {"jour_naissance", "3"},
                                                     {"mois_naissance", "Mai"},
                                                     {"annee_naissance", "1990"},
                                                     {"lieu_naissance", "Bobo-Dioulasso"},
                                                     {"pere_nom_prenoms", "TRAORÉ Issa"},
                                                     {"mere_nom_prenoms", "KONÉ Awa"},
                                                     {"is_archive", "false"}}));
        Params::userRole = role;
        auto* page = openPage<CertificatNonInscriptionPage>();
        fillHolder(page, "NIN-4/2025");
        // Only the year is typed, while the registered birth has a full date: the search has to
        // match on 1990 alone.
        type(page, "date_evenement", "1990");
        type(page, "lieu_evenement", "Bobo-Dioulasso");
        QStringList seen;
        bool mayOverride = false;
        // The handler must be in place before the save that raises the dialog. It fills seen and
        // mayOverride by reference, and the waits below keep both alive until it has run.
        Dialogs::answerNext([&](QDialog* d) {
            seen << d->findChild<QLabel*>("doublonTitle")->text();
            for (QFrame* card : d->findChildren<QFrame*>("doublonCard"))
                for (QLabel* l : card->findChildren<QLabel*>())
                    seen << l->text();
            // The role shows in whether this button exists at all. The handler then clicks a
            // button that is present in either case, so the dialog closes and the save can finish.
            mayOverride = d->findChild<QPushButton*>("doublonSaveAnyway") != nullptr;
            clickButton(d, mayOverride ? "CONFIRMER QUAND MÊME" : "FERMER");
        });
        press(page, "saveButton");
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 20000);
        // The dialog being seen does not mean the save is over; isSaved is only meaningful once
        // isSaving has dropped.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        // The title was added first, so it is at index 0; the texts of the cards follow it.
        QCOMPARE(seen.value(0), QString("Radar : 1 acte(s) trouvé(s)"));
        QVERIFY2(seen.contains("TRAORÉ Moussa") && seen.contains("3 Mai 1990 — Bobo-Dioulasso") &&
                     seen.contains("N° 0044/1990"),
                 qPrintable(seen.join(" | ")));
        QCOMPARE(mayOverride, issued);
        QCOMPARE(page->isSaved(), issued);
        if (issued) QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        back(page);
        RegisterListPage* list = openActesList();
        // Checks the server's side too: the administrator's certificate has a row, while the
        // super-user's gives -1 and so was never stored.
        QCOMPARE(rowOf(list, "NIN-4/2025") >= 0, issued);
        // No mode button was pressed in this test, so the page issues for a birth unless told
        // otherwise.
        if (issued) QCOMPARE(member(list, "NIN-4/2025", "type_acte"), QString("NON_INS_NAISSANCE"));
    }
};

VELTARO_TEST_MAIN(TestNonInscriptionRoad)
#include "test_non_inscription_road.moc"
