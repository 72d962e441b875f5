// The road of one certificate of celibacy against the trial server: issued, previewed, found in the list,
// corrected and deleted.
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_celibat.h"
#include "screens/certificats/mod_celibat.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

// The stages form one test because each works on what the one before it stored. The typed number
// CEL-0042/2025 is the thread between them: it finds the act in the list, opens both corrections
// and finally proves the act gone.
class TestCertificateRoad : public CertificateRoadTestBase {
    Q_OBJECT

private Q_SLOTS:
    void celibacyCertificateRoad() {
        // Issued.
        auto* page = openPage<CertificatCelibatPage>();
        fill(page, {{"numero_identifiant", "CEL-0042/2025"},
                    {"nom_complet", "SAWADOGO Aminata"},
                    {"date_naissance", "12/08/1996"},
                    {"lieu_naissance", "Ziniaré"},
                    {"profession", "Enseignante"},
                    {"domicile", "Ziniaré, secteur 2"},
                    {"nom_pere", "SAWADOGO Moussa"},
                    {"piece_num", "B0123456"},
                    {"temoin1_nom", "OUÉDRAOGO Paul"},
                    {"temoin2_nom", "ZONGO Ali"},
                    {"civilite", "Mademoiselle"},
                    {"type_piece", "CNIB"},
                    {"officier_signataire", "KABORÉ Issa"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 10000);
        // The number comes from the server's answer, so a filled one shows that the act was really
        // stored and not just announced.
        QVERIFY(!page->idActe().isEmpty());
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));

        // Previewed: the server's PDF names the holder.
        const QByteArray document = previewDocument(page);
        // The prefix shows that the answer is a PDF and not an error text. The name is sought in
        // the extracted text because a PDF's content is usually compressed and cannot be searched
        // as raw bytes.
        QVERIFY(document.startsWith("%PDF"));
        QVERIFY2(pdfText(document).contains("SAWADOGO Aminata"), qPrintable(pdfText(document)));
        back(page);
        // The list is opened after the navigation is back to a single screen, so that it does not
        // open on top of a screen still closing.
        QTRY_VERIFY_WITH_TIMEOUT(nav()->depth() == 1, 20000);

        // Found in the list.
        RegisterListPage* list = openActesList();
        // rowOf gives -1 for an act that is not listed, so the check must come before the index is
        // used.
        const int row = rowOf(list, "CEL-0042/2025");
        QVERIFY(row >= 0);
        QCOMPARE(list->shownRows().at(row).value("type_acte").toString(), QString("CELIBAT"));
        // Lower-case "aminata" must find "SAWADOGO Aminata". The search is cleared again because a
        // filter left on would narrow the rows used by the steps below.
        list->findChild<QLineEdit*>("searchField")->setText("aminata");
        QCOMPARE(list->shownRows().size(), 1);
        list->findChild<QLineEdit*>("searchField")->clear();

        // Corrected: the stored values come back, the update closes the screen and the list shows it.
        auto* correction = openCorrection<ModCelibatPage>(list, "CEL-0042/2025");
        QCOMPARE(title(correction), QString("MODIFIER ACTE : SAWADOGO Aminata"));
        // date_delivrance was not typed when the act was issued, so the value that comes back is
        // the day of the run.
        QCOMPARE(textOf(correction, "date_delivrance"), QDate::currentDate().toString("dd/MM/yyyy"));
        QCOMPARE(textOf(correction, "date_naissance"), QString("12/08/1996"));
        QCOMPARE(choice(correction, "civilite")->value(), QString("Mademoiselle"));
        QCOMPARE(choice(correction, "officier_signataire")->value(), QString("KABORÉ Issa"));
        type(correction, "nom_complet", "SAWADOGO Aminata Rose");
        type(correction, "domicile", "Ziniaré, secteur 5");
        press(correction, "updateButton");
        // The condition is polled, since the list returns and reloads some time after the press.
        // Waiting for the new name also rules out a list that is back but still shows the old row.
        QVERIFY(listBackUntil(list,
                              [&] { return member(list, "CEL-0042/2025", "nom_complet") == "SAWADOGO Aminata Rose"; }));
        QCOMPARE(Notices::last().text, QString("✅ Certificat mis à jour avec succès"));
        QCOMPARE(member(list, "CEL-0042/2025", "domicile"), QString("Ziniaré, secteur 5"));

        // Deleted from its correction screen: the list no longer holds it.
        correction = openCorrection<ModCelibatPage>(list, "CEL-0042/2025");
        QString question;
        // The answer is arranged before the press, and the question's text is filled in during it.
        // That text names "SAWADOGO Aminata Rose", so the reopened correction was built from the
        // updated row.
        answerDeletion(&question, true);
        press(correction, "deleteButton");
        QCOMPARE(question, QString("Voulez-vous vraiment supprimer définitivement l'acte de SAWADOGO Aminata Rose ?"));
        QVERIFY(listBackUntil(list, [&] { return rowOf(list, "CEL-0042/2025") == -1; }));
        QCOMPARE(Notices::last().text, QString("✅ Acte supprimé avec succès"));
        QCOMPARE(Notices::last().color, Theme::warning);
    }
};

VELTARO_TEST_MAIN(TestCertificateRoad)
#include "test_certificate_road.moc"
