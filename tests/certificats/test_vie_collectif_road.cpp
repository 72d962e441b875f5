// The road of a collective life certificate against the trial server: issued with three children, previewed,
// found in the list, corrected from it with one child removed, and read back so.
#include "certificate_rows.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_vie_collectif.h"
#include "screens/certificats/mod_vie_collectif.h"
#include "screens/certificats/row_list.h"
#include "test_registry.h"

#include <QTest>

// Takes one certificate through creation, listing and two openings of its correction, each stage
// checking what the earlier ones left on the server. Saving the head gives the act its identifier
// and moves the page on to the children, which the same button then saves. The helpers reach a
// field through its card and turn the rows into strings, so that a whole family is compared at
// once, order included. The steps form a single sequence and cannot be run apart or reordered.
class TestVieCollectifRoad : public CertificateRoadTestBase {
    Q_OBJECT

    static Certificate::RowList* children(QWidget* page) { return page->findChild<Certificate::RowList*>("enfants"); }
    // The search starts from one card because the cards share their field keys; started from the
    // page, it could not tell one child from another. Cards count from 0.
    static QLineEdit* childField(QWidget* page, int card, const char* key) {
        return children(page)->card(card)->findChild<QLineEdit*>(key);
    }
    // The children shown, one "nom|nais|sexe|acte" each.
    static QStringList childrenShown(QWidget* page) {
        QStringList out;
        for (const auto& row : children(page)->rows())
            out << QStringList{row.value("nom"), row.value("nais"), row.value("sexe"), row.value("acte")}.join('|');
        return out;
    }
    // SUIVANT on the correction, then the children read back.
    static bool passToChildren(ModVieCollectifPage* page) {
        press(page, "nextButton");
        // Both conditions are needed: the children come from the server, so the step may be
        // reached before they are there to read. False after 20 seconds, which the callers turn
        // into a failure with QVERIFY.
        return QTest::qWaitFor([page] { return page->step() == 1 && !page->isLoading(); }, 20000);
    }

private Q_SLOTS:
    void collectiveLifeRoad() {
        auto* page = openPage<CertificatVieCollectifPage>();
        fill(page, {{"numero_identifiant", "VC-1/2025"},
                    {"civilite", "Madame"},
                    {"nom_complet", "ZONGO Mariam"},
                    {"date_naissance", "5/3/1980"},
                    {"lieu_naissance", "Pô"},
                    {"profession", "Ménagère"},
                    {"domicile", "Secteur 2"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        const QString id = page->idActe();
        QVERIFY(!id.isEmpty());
        // Two presses make three cards, since the step already opens with one.
        press(page, "addRowButton");
        press(page, "addRowButton");
        const QStringList names{"ZONGO Awa", "ZONGO Ali", "ZONGO Issa"};
        // Three ways of writing a date: "9/1/2012" is read back later as "09/01/2012", while the
        // bare year "2014" and "30/08/2016" come back unchanged.
        const QStringList dates{"9/1/2012", "2014", "30/08/2016"};
        for (int i = 0; i < 3; ++i) {
            childField(page, i, "nom")->setText(names.at(i));
            childField(page, i, "nais")->setText(dates.at(i));
            childField(page, i, "lieu")->setText("Pô");
            childField(page, i, "acte")->setText(QStringLiteral("N-%1").arg(i + 1));
        }
        // Only the first child gets a choice. The two others are read back as "M", the value a
        // card holds when nobody chooses.
        children(page)->card(0)->findChild<FormKit::ChoiceBox*>("sexe")->choose("F");
        choice(page, "officier_signataire")->choose("ZONGO Marc");
        choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        RegisterListPage* list = nullptr;
        CertificateRows::checkIssuedThenListed(*this, page, QStringList{"ZONGO Mariam"} + names, "VC-1/2025",
                                               "VIE_COLLECTIF", &list);
        // A failed check inside a helper leaves only that helper, so the slot must stop here
        // itself before it uses the list.
        RETURN_IF_FAILED();
        QCOMPARE(member(list, "VC-1/2025", "nom_complet"), QString("ZONGO Mariam"));
        QCOMPARE(member(list, "VC-1/2025", "officier_signataire"), QString("ZONGO Marc"));

        // The correction brings back what was sent: the head from the row, the children from the server.
        auto* correction = openCorrection<ModVieCollectifPage>(list, "VC-1/2025");
        QCOMPARE(title(correction), QString("MODIFIER : ZONGO Mariam"));
        QCOMPARE(correction->idActe(), id);
        QCOMPARE(textOf(correction, "date_delivrance"), QDate::currentDate().toString("dd/MM/yyyy"));
        QCOMPARE(textOf(correction, "date_naissance"), QString("1980-03-05")); // as stored
        QCOMPARE(choice(correction, "civilite")->value(), QString("Madame"));
        QVERIFY(passToChildren(correction));
        QCOMPARE(childrenShown(correction),
                 (QStringList{"ZONGO Awa|09/01/2012|F|N-1", "ZONGO Ali|2014|M|N-2", "ZONGO Issa|30/08/2016|M|N-3"}));
        // The answer is prepared before the tap that raises the question.
        Dialogs::answerNextWithButton("QUITTER"); // a filled card goes once asked
        // The middle card goes, so the later comparison also shows that the first and last
        // children keep their values and order.
        tap(children(correction)->card(1)->findChild<QPushButton*>("removeRowButton"));
        QTRY_COMPARE(children(correction)->rowCount(), 2);
        choice(correction, "officier_signataire")->choose("KABORÉ Issa");
        press(correction, "updateButton");
        QVERIFY(listBackUntil(list, [&] { return member(list, "VC-1/2025", "officier_signataire") == "KABORÉ Issa"; }));
        QCOMPARE(Notices::last().text, QString("✅ Certificat mis à jour"));

        correction = openCorrection<ModVieCollectifPage>(list, "VC-1/2025");
        // This second opening reads the children from the server again, which proves that the
        // removal was stored and not just shown on the earlier page.
        QVERIFY(passToChildren(correction));
        QCOMPARE(childrenShown(correction), (QStringList{"ZONGO Awa|09/01/2012|F|N-1", "ZONGO Issa|30/08/2016|M|N-3"}));
        const QString corrected = previewText(correction);
        // The name that must be present guards the one that must be absent: an empty text would
        // pass the second condition alone.
        QVERIFY2(corrected.contains("ZONGO Issa") && !corrected.contains("ZONGO Ali"), qPrintable(corrected));
    }
};

VELTARO_TEST_MAIN(TestVieCollectifRoad)
#include "test_vie_collectif_road.moc"
