// The road of a certificate of non-divorce against the trial server: issued in its two steps (the marriage
// block shown), previewed, found in the list of miscellaneous acts, corrected from it (the spouse read back
// from the server on leaving step 1, the update closing the screen and kept by the server), and deleted from
// the list.
#include "certificate_rows.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_divorce.h"
#include "screens/certificats/mod_non_divorce.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

class TestNonDivorceRoad : public CertificateRoadTestBase {
    Q_OBJECT

    // Opens the correction and leaves step 1, which reads the spouse.
    ModNonDivorcePage* openOnMarriage(RegisterListPage* list) {
        auto* page = openCorrection<ModNonDivorcePage>(list, "NDV-8/2025");
        press(page, "nextButton");
        if (!QTest::qWaitFor([page] { return page->step() == 1; }, 20000)) qFatal("step 2 never opened");
        return page;
    }

private Q_SLOTS:
    void issuedInTwoStepsListedCorrectedDeleted() {
        auto* page = openPage<CertificatNonDivorcePage>();
        fill(page, {{"numero_identifiant", "NDV-8/2025"},
                    {"civilite", "Monsieur"},
                    {"nom_complet", "OUÉDRAOGO Ali"},
                    {"date_naissance", "12/03/1985"},
                    {"lieu_naissance", "Ziniaré"},
                    {"profession", "Maçon"},
                    {"domicile", "Koudougou, secteur 4"},
                    {"temoin1_nom", "KONÉ Adama"},
                    {"temoin2_nom", "ZONGO Rasmata"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QVERIFY(!page->idActe().isEmpty());
        press(page, "blockToggle");
        fill(page, {{"date_mariage", "05/06/2010"},
                    {"lieu_mariage", "Pô"},
                    {"nom_conjoint", "SANOU Mariam"},
                    {"profession_conjoint", "Couturière"},
                    {"domicile_conjoint", "Pô, secteur 1"},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        // Listed, with the officer of step 2 on the act's row.
        RegisterListPage* list = nullptr;
        CertificateRows::checkIssuedThenListed(*this, page, {"OUÉDRAOGO Ali"}, "NDV-8/2025", "NON_DIVORCE", &list);
        RETURN_IF_FAILED();
        QCOMPARE(member(list, "NDV-8/2025", "officier_signataire"), QString("ZONGO Marc"));

        // Corrected: step 1 from the row, the marriage read from the server on leaving it.
        ModNonDivorcePage* correction = openCorrection<ModNonDivorcePage>(list, "NDV-8/2025");
        QCOMPARE(title(correction), QString("MODIFIER : OUÉDRAOGO Ali"));
        QCOMPARE(textOf(correction, "domicile"), QString("Koudougou, secteur 4"));
        QCOMPARE(textOf(correction, "date_delivrance"), QDate::currentDate().toString("dd/MM/yyyy"));
        back(correction);
        QVERIFY(listBackUntil(list, [] { return true; }));
        correction = openOnMarriage(list);
        QVERIFY(correction->isBlockShown());
        QCOMPARE(textOf(correction, "nom_conjoint"), QString("SANOU Mariam"));
        QCOMPARE(textOf(correction, "date_mariage"), QString("05/06/2010"));
        QCOMPARE(textOf(correction, "lieu_mariage"), QString("Pô"));
        QCOMPARE(textOf(correction, "profession_conjoint"), QString("Couturière"));
        QCOMPARE(textOf(correction, "domicile_conjoint"), QString("Pô, secteur 1"));
        QCOMPARE(choice(correction, "officier_signataire")->value(), QString("ZONGO Marc"));
        const QString preview = previewText(correction);
        QVERIFY2(preview.contains("OUÉDRAOGO Ali"), qPrintable(preview));
        type(correction, "domicile_conjoint", "Bobo-Dioulasso");
        press(correction, "previousButton");
        type(correction, "profession", "Chef maçon");
        // Leaving step 1 again reads the stored spouse back over what was typed.
        press(correction, "nextButton");
        QTRY_COMPARE_WITH_TIMEOUT(textOf(correction, "domicile_conjoint"), QString("Pô, secteur 1"), 20000);
        QCOMPARE(correction->step(), 1);
        type(correction, "domicile_conjoint", "Bobo-Dioulasso");
        press(correction, "updateButton");
        // The update closes the screen; the list reads its rows again.
        QVERIFY(listBackUntil(list, [&] { return member(list, "NDV-8/2025", "profession") == "Chef maçon"; }));
        QCOMPARE(Notices::last().text, QString("✅ Mis à jour réussie"));
        correction = openOnMarriage(list);
        QCOMPARE(textOf(correction, "domicile_conjoint"), QString("Bobo-Dioulasso"));
        QCOMPARE(textOf(correction, "nom_conjoint"), QString("SANOU Mariam"));
        back(correction);
        QVERIFY(listBackUntil(list, [] { return true; }));

        // Deleted from the list.
        QString question;
        answerDeletion(&question, true);
        clickRowAction(list, rowOf(list, "NDV-8/2025"), "deleteButton");
        QVERIFY(listBackUntil(list, [&] { return rowOf(list, "NDV-8/2025") == -1; }));
        QVERIFY2(question.startsWith("Voulez-vous vraiment supprimer définitivement l'acte de OUÉDRAOGO Ali ?"),
                 qPrintable(question));
        QCOMPARE(Notices::last().text, QString("✅ Acte supprimé avec succès"));
        QCOMPARE(Notices::last().color, Theme::warning);
    }
};

VELTARO_TEST_MAIN(TestNonDivorceRoad)
#include "test_non_divorce_road.moc"
