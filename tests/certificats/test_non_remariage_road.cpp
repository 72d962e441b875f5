// The road of a certificate of non-remarriage against the trial server: issued, previewed, found in the list
// of miscellaneous acts, corrected from it (the row brings back what was sent, the deceased spouse included),
// previewed again and deleted from its correction.
#include "certificate_rows.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_remariage.h"
#include "screens/certificats/mod_non_remariage.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

class TestNonRemariageRoad : public CertificateRoadTestBase {
    Q_OBJECT

private Q_SLOTS:
    void issuedListedCorrectedDeleted() {
        // Issued: the preview stays inert until the save.
        auto* page = openPage<CertificatNonRemariagePage>();
        QVERIFY(!button(page, "previewButton")->isEnabled());
        fill(page, {{"numero_identifiant", "NRM-12/2025"},
                    {"civilite", "Madame"},
                    {"nom_complet", "KABORÉ Awa"},
                    {"date_naissance", "1980"},
                    {"lieu_naissance", "Pô"},
                    {"profession", "Commerçante"},
                    {"domicile", "Koudougou, secteur 3"},
                    {"conjoint_nom", "ZONGO Paul"},
                    {"date_deces", "12/04/2019"},
                    {"temoin1_nom", "SAWADOGO Ali"},
                    {"temoin1_piece_num", "B1234"},
                    {"temoin2_nom", "SANOU Issa"},
                    {"officier_signataire", "KABORÉ Issa"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        const QString idActe = page->idActe();
        QVERIFY(!idActe.isEmpty());
        QVERIFY(button(page, "previewButton")->isEnabled());
        // Listed under its type; the server names the spouse conjoint_decede.
        RegisterListPage* list = nullptr;
        CertificateRows::checkIssuedThenListed(*this, page, {"KABORÉ Awa"}, "NRM-12/2025", "NON_REMARIAGE", &list);
        RETURN_IF_FAILED();
        QCOMPARE(member(list, "NRM-12/2025", "conjoint_decede"), QString("ZONGO Paul"));

        // Corrected: what was sent comes back; the update stays on the screen.
        auto* correction = openCorrection<ModNonRemariagePage>(list, "NRM-12/2025");
        QCOMPARE(title(correction), QString("MODIFIER : KABORÉ Awa"));
        QCOMPARE(textOf(correction, "id_acte"), idActe);
        QCOMPARE(textOf(correction, "date_delivrance"), QDate::currentDate().toString("dd/MM/yyyy"));
        QCOMPARE(textOf(correction, "date_naissance"), QString("1980"));
        QCOMPARE(textOf(correction, "conjoint_nom"), QString("ZONGO Paul"));
        QCOMPARE(textOf(correction, "domicile"), QString("Koudougou, secteur 3"));
        QCOMPARE(textOf(correction, "temoin1_piece_num"), QString("B1234"));
        QCOMPARE(choice(correction, "civilite")->value(), QString("Madame"));
        QCOMPARE(choice(correction, "officier_signataire")->value(), QString("KABORÉ Issa"));
        type(correction, "domicile", "Koudougou, secteur 7");
        type(correction, "conjoint_nom", "ZONGO Paul Marie");
        press(correction, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Mis à jour réussie"), 20000);
        QCOMPARE(nav()->current(), correction);
        const QString corrected = previewText(correction);
        QVERIFY2(corrected.contains("ZONGO Paul Marie"), qPrintable(corrected));
        back(correction);
        QVERIFY(listBackUntil(list, [&] { return member(list, "NRM-12/2025", "domicile") == "Koudougou, secteur 7"; }));
        QCOMPARE(member(list, "NRM-12/2025", "conjoint_decede"), QString("ZONGO Paul Marie"));

        // Deleted from its correction: it closes without a notice and the list no longer holds the act.
        correction = openCorrection<ModNonRemariagePage>(list, "NRM-12/2025");
        Notices::clearHistory();
        QString question;
        answerDeletion(&question, true);
        press(correction, "deleteButton");
        QVERIFY(listBackUntil(list, [&] { return rowOf(list, "NRM-12/2025") == -1; }));
        QCOMPARE(question, QString("Voulez-vous supprimer l'acte de KABORÉ Awa ?"));
        QVERIFY(Notices::history().isEmpty());
    }
};

VELTARO_TEST_MAIN(TestNonRemariageRoad)
#include "test_non_remariage_road.moc"
