// The road of a certificate of residence and of an individual life certificate against the trial server:
// issued, previewed, found in the list, corrected from it (the row brings back what was sent), and the
// individual one deleted.
#include "certificate_rows.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_residence.h"
#include "screens/certificats/certificat_vie_individuel.h"
#include "screens/certificats/mod_residence.h"
#include "screens/certificats/mod_vie_individuel.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

// Follows two certificates, one per slot, from the creation form to the list and on to a
// correction opened from the listed row. Each correction is saved, previewed on the page that
// stays open, then left with back() so that the list can show the stored change. The slots create
// their own acts under different numbers, and the second ends by deleting its own. Results are
// awaited through notices or the list, because the answers come from a server and not at once.
class TestVieRoad : public CertificateRoadTestBase {
    Q_OBJECT

private Q_SLOTS:
    void residenceRoad() {
        auto* page = openPage<CertificatResidencePage>();
        CertificateRows::fillResidenceForTrial(page);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        const QString id = page->idActe();
        QVERIFY(!id.isEmpty());
        // Filled in by the call below, which leaves the list open for the rest of the slot.
        RegisterListPage* list = nullptr;
        CertificateRows::checkIssuedThenListed(*this, page, {"SAWADOGO Aminata"}, "RES-7/2025", "RESIDENCE", &list);
        RETURN_IF_FAILED();
        QCOMPARE(member(list, "RES-7/2025", "nom_complet"), QString("SAWADOGO Aminata"));

        auto* correction = openCorrection<ModResidencePage>(list, "RES-7/2025");
        QCOMPARE(title(correction), QString("MODIFIER : SAWADOGO Aminata"));
        // The identifier given at the first save must come back with the row, since the correction
        // has to update that same act.
        QCOMPARE(textOf(correction, "id_acte"), id);
        QCOMPARE(textOf(correction, "date_delivrance"), QDate::currentDate().toString("dd/MM/yyyy"));
        // A year alone is accepted as a birth date and comes back without an invented day or
        // month.
        QCOMPARE(textOf(correction, "date_naissance"), QString("1996"));
        QCOMPARE(textOf(correction, "date_residence"), QString("2015-09-01")); // as stored
        QCOMPARE(textOf(correction, "piece_num"), QString("B0123456"));
        QCOMPARE(textOf(correction, "quittance_num"), QString("Q-55"));
        QCOMPARE(choice(correction, "civilite")->value(), QString("Mademoiselle"));
        QCOMPARE(choice(correction, "officier_signataire")->value(), QString("KABORÉ Issa"));
        type(correction, "domicile", "Koudougou, secteur 5");
        choice(correction, "officier_signataire")->choose("ZONGO Marc");
        press(correction, "updateButton");
        // The notice is awaited before the preview, so that the new address is known to be saved
        // by then.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Résidence mise à jour"), 20000);
        QVERIFY2(previewText(correction).contains("Koudougou, secteur 5"), "corrected preview");
        back(correction);
        // Reads the address from the list's row, which shows that the server kept it; the preview
        // alone could have come from the form.
        QVERIFY(listBackUntil(list, [&] { return member(list, "RES-7/2025", "domicile") == "Koudougou, secteur 5"; }));
        QCOMPARE(member(list, "RES-7/2025", "officier_signataire"), QString("ZONGO Marc"));
    }

    void individualLifeRoad() {
        auto* page = openPage<CertificatVieIndividuelPage>();
        // Read before the save, to be compared afterwards with the identifier the server really
        // gives.
        const QString predicted = page->predictedId();
        QVERIFY(!predicted.isEmpty());
        QVERIFY(button(page, "previewButton")->isEnabled());
        fill(page, {{"numero_identifiant", "VIE-3/2025"},
                    {"civilite", "Monsieur"},
                    {"nom_complet", "OUÉDRAOGO Ali"},
                    {"date_naissance", "12/03/1950"},
                    {"lieu_naissance", "Koudougou"},
                    {"profession", "Retraité"},
                    {"domicile", "Secteur 1"},
                    {"type_piece", "Passeport"},
                    {"piece_num", "P-9"},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        // Previewed before any save, which the prediction makes possible: the act has no
        // identifier of its own yet.
        QVERIFY(previewText(page).contains("OUÉDRAOGO Ali"));
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        QCOMPARE(page->idActe(), predicted); // nobody else saved meanwhile
        back(page);

        auto* list = openActesList();
        auto* correction = openCorrection<ModVieIndividuelPage>(list, "VIE-3/2025");
        // The form shows the day first although the row holds "1950-03-12". The residence
        // correction above shows its stored date unconverted.
        QCOMPARE(textOf(correction, "date_naissance"), QString("12/03/1950"));
        QCOMPARE(textOf(correction, "piece_num"), QString("P-9"));
        QCOMPARE(choice(correction, "type_piece")->value(), QString("Passeport"));
        type(correction, "profession", "Ancien instituteur");
        press(correction, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Mis à jour réussie"), 20000);
        const QString text = previewText(correction);
        // These words belong to the sentence that the correction sends for the head of its
        // document.
        QVERIFY2(text.contains("certifions que"), qPrintable(text));
        back(correction);
        QVERIFY(listBackUntil(list, [&] { return member(list, "VIE-3/2025", "profession") == "Ancien instituteur"; }));
        // The date was not touched, yet it made a full trip: "1950-03-12" in the row, "12/03/1950"
        // in the form, then back to the stored form. A day and month swapped on the way would show
        // here.
        QCOMPARE(member(list, "VIE-3/2025", "date_naissance"), QString("1950-03-12"));

        // Opened afresh because back() left the earlier page; the old pointer must not be used
        // again.
        correction = openCorrection<ModVieIndividuelPage>(list, "VIE-3/2025");
        // Confirms the deletion in advance; the null pointer says that the question's text is not
        // wanted here.
        answerDeletion(nullptr, true);
        press(correction, "deleteButton");
        // A negative index means that no row has this number. There is no back() this time: a
        // successful deletion closes the page by itself.
        QVERIFY(listBackUntil(list, [&] { return rowOf(list, "VIE-3/2025") < 0; }));
        QCOMPARE(Notices::last().text, QString("✅ Acte supprimé"));
    }
};

VELTARO_TEST_MAIN(TestVieRoad)
#include "test_vie_road.moc"
