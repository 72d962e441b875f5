// The letterhead block, the signatory's function and the French dates of the documents.
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/french_dates.h"
#include "services/pdf_entete.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"
#include "town_hall_rule_test_base.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {
// An invalid fonction leaves the key out, while a typed null is stored as a null member.
// signatoryFunction uses both forms and expects an empty function from each.
Row signataire(const QVariant& nom, const QVariant& fonction) {
    Row r;
    r.insert(QStringLiteral("nom"), nom);
    if (fonction.isValid()) r.insert(QStringLiteral("fonction"), fonction);
    return r;
}

// The id 12 differs from the 7 that the letterhead takes when it does not use the row, so a test
// can tell which source was read.
Row mairieRow() {
    return Row{{"nom_mairie", "Mairie de Koudougou"},
               {"region", "Centre-Ouest"},
               {"province", "Boulkiemdé"},
               {"departement", "Koudougou"},
               {"commune", "Koudougou"},
               {"code_registre", "KDG"},
               {"mairie_id", 12}};
}
} // namespace

// Covers the French date texts, the lookup of a signatory's function, and PdfEntete::build, which
// joins both with the town hall row, the static Params values and the fallbacks of a screen. Tests
// that check the delivery text pass a fixed date, so the result does not depend on the day they
// run. withoutATownHallRow expects an empty logo although an earlier slot sets Params::logoMairie,
// so Params has to be put back between slots, and this class does not do that itself.
class TestPdfEntete : public TownHallRuleTestBase {
    Q_OBJECT

private slots:

    void frenchDate_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("no leading zero") << QDate(2025, 3, 5) << "5 Mars 2025";
        QTest::newRow("accented month") << QDate(2024, 2, 29) << "29 Février 2024";
        QTest::newRow("August") << QDate(2023, 8, 15) << "15 Août 2023";
        // December and January are the two ends of the month list, where a shift between months
        // counted from 1 and a list counted from 0 would show.
        QTest::newRow("December") << QDate(2026, 12, 31) << "31 Décembre 2026";
        QTest::newRow("January") << QDate(2026, 1, 1) << "1 Janvier 2026";
    }

    void frenchDate() {
        QFETCH(QDate, date);
        QTEST(FrenchDates::_getFrenchDate(date), "text");
    }

    void dateOfIssue() {
        QCOMPARE(FrenchDates::dateDelivranceTexte(QStringLiteral("Koudougou"), QDate(2025, 3, 5)),
                 QStringLiteral("Délivré à Koudougou, le 5 Mars 2025"));
        // An empty place gets no special wording, so the blank before the comma remains.
        // withoutATownHallRow relies on the same text.
        QCOMPARE(FrenchDates::dateDelivranceTexte(QString(), QDate(2025, 3, 5)),
                 QStringLiteral("Délivré à , le 5 Mars 2025"));
        QCOMPARE(FrenchDates::moisFrancais().size(), 12);
    }

    // A value is rewritten only when it is a real date, alone or followed by a time. Zeros, empty,
    // null and absent give an empty text, and other texts come back as they are.
    void serverDateForDisplay_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("iso date") << QVariant("2024-03-05") << "05/03/2024";
        QTest::newRow("with a time") << QVariant("2024-03-05 14:30:00") << "05/03/2024";
        QTest::newRow("with T and zone") << QVariant("2024-03-05T14:30:00Z") << "05/03/2024";
        QTest::newRow("zeros") << QVariant("0000-00-00") << "";
        QTest::newRow("empty") << QVariant("") << "";
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << "";
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("already French") << QVariant("05/03/2024") << "05/03/2024";
        QTest::newRow("bare year kept") << QVariant("1998") << "1998";
        QTest::newRow("unreadable kept") << QVariant("vers 1950") << "vers 1950";
        // The shape is right but the day does not exist, so the text is kept instead of rolling
        // over into March.
        QTest::newRow("impossible date kept") << QVariant("2024-02-30") << "2024-02-30";
        // What follows the date has to read as a time; otherwise the whole text is kept, or
        // "environ" would be lost.
        QTest::newRow("trailing text kept") << QVariant("2024-03-05 environ") << "2024-03-05 environ";
    }

    void serverDateForDisplay() {
        QFETCH(QVariant, value);
        QTEST(FrenchDates::_formatToFR(value), "text");
    }

    void signatoryFunction() {
        const QList<Row> rows{signataire("KABORE Awa", "Maire"), signataire("OUEDRAOGO Paul", QVariant()),
                              signataire("KABORE Awa", "Adjoint"),
                              signataire("SAWADOGO Ali", QVariant(QMetaType::fromType<QString>()))};
        // The same name comes back later in the list as "Adjoint", so the order of the rows
        // decides the result.
        QCOMPARE(PdfEntetes::fonctionSignataire(rows, "KABORE Awa"), QStringLiteral("Maire"));
        // Only the first namesake counts, even without a function.
        QCOMPARE(PdfEntetes::fonctionSignataire(rows, "OUEDRAOGO Paul"), QString());
        // A null function gives the same empty text as a missing one.
        QCOMPARE(PdfEntetes::fonctionSignataire(rows, "SAWADOGO Ali"), QString());
        // Compared exactly: capitals and blanks count.
        QCOMPARE(PdfEntetes::fonctionSignataire(rows, "Kabore Awa"), QString());
        QCOMPARE(PdfEntetes::fonctionSignataire(rows, "KABORE Awa "), QString());
        QCOMPARE(PdfEntetes::fonctionSignataire(rows, QString()), QString());
    }

    void fromTheTownHallRow() {
        Params::nomMairieEntete = QStringLiteral("Entête");
        // These three bytes fill four base64 characters without padding, with the values 62, 63,
        // 63 and 62. They give "+//+" in the standard alphabet, where the URL variant would give
        // "-__-".
        Params::logoMairie = QByteArray("\xfb\xff\xfe", 3);
        const PdfEntete e =
            PdfEntete::build(mairieRow(), {signataire("KABORE Awa", "Maire")}, "KABORE Awa", {}, QDate(2025, 3, 5));
        Fields body;
        // appendTo adds to the end of the body in the order of the names it gets, so the two calls
        // together make the ten fields expected below.
        e.appendTo(body, PdfEntetes::lieux());
        e.appendTo(body, {"code_registre", "mairie_id", "fonction_signataire", "logo_base64", "date_delivrance_texte"});
        // The row's name wins over "Entête" from Params, but mairie_id is 7 and not the row's 12,
        // because mairieIdFromRow is not set.
        const Fields expected{{"mairie_nom", "Mairie de Koudougou"},
                              {"region", "Centre-Ouest"},
                              {"province", "Boulkiemdé"},
                              {"departement", "Koudougou"},
                              {"commune", "Koudougou"},
                              {"code_registre", "KDG"},
                              {"mairie_id", "7"},
                              {"fonction_signataire", "Maire"},
                              {"logo_base64", "+//+"},
                              {"date_delivrance_texte", "Délivré à Koudougou, le 5 Mars 2025"}};
        QCOMPARE(body, expected);
    }

    // Without a row the name comes from Params, yet region stays empty although
    // Params::regionMairie is set: a screen has to pass such values through PdfEnteteFallbacks.
    // The commune is empty as well, which leaves the gap in the delivery text.
    void withoutATownHallRow() {
        Params::nomMairieEntete = QStringLiteral("Mairie de Réo");
        Params::regionMairie = QStringLiteral("Centre-Ouest");
        const PdfEntete e = PdfEntete::build(std::nullopt, {}, "X", {}, QDate(2025, 3, 5));
        QCOMPARE(e.mairie_nom, QStringLiteral("Mairie de Réo"));
        QCOMPARE(e.region, QString());
        QCOMPARE(e.commune, QString());
        QCOMPARE(e.code_registre, QString());
        QCOMPARE(e.mairie_id, QStringLiteral("7"));
        QCOMPARE(e.logo_base64, QString());
        QCOMPARE(e.date_delivrance_texte, QStringLiteral("Délivré à , le 5 Mars 2025"));
    }

    void screenFallbacks() {
        Params::nomMairieEntete = QStringLiteral("Mairie de Réo");
        Params::nomMairieInfo = QStringLiteral("Réo");
        PdfEnteteFallbacks certificate;
        certificate.region = QStringLiteral("Centre-Ouest");
        certificate.province = QStringLiteral("Sanguié");
        certificate.codeRegistre = QStringLiteral("REO");
        certificate.commune = Params::nomMairieInfo;
        // No date is passed here, so the delivery text is left unchecked.
        const PdfEntete c = PdfEntete::build(std::nullopt, {}, {}, certificate);
        QCOMPARE(c.region, QStringLiteral("Centre-Ouest"));
        QCOMPARE(c.province, QStringLiteral("Sanguié"));
        QCOMPARE(c.code_registre, QStringLiteral("REO"));
        QCOMPARE(c.commune, QStringLiteral("Réo"));

        PdfEnteteFallbacks nom;
        // With this flag the commune takes the name found for the letterhead, which comes from
        // Params as there is no row.
        nom.communeIsMairieNom = true;
        QCOMPARE(PdfEntete::build(std::nullopt, {}, {}, nom).commune, QStringLiteral("Mairie de Réo"));

        // A row value, even empty, wins over the fallbacks; null counts as absent.
        Row row{{"region", ""}, {"commune", QVariant(QMetaType::fromType<QString>())}};
        const PdfEntete r = PdfEntete::build(row, {}, {}, certificate);
        QCOMPARE(r.region, QString(""));
        QCOMPARE(r.commune, QStringLiteral("Réo"));
        QCOMPARE(r.mairie_nom, QStringLiteral("Mairie de Réo"));

        PdfEnteteFallbacks marriage;
        // This flag prefers the row's id, 12, and still gives 7 when there is no row, so the field
        // is not left empty.
        marriage.mairieIdFromRow = true;
        QCOMPARE(PdfEntete::build(mairieRow(), {}, {}, marriage).mairie_id, QStringLiteral("12"));
        QCOMPARE(PdfEntete::build(std::nullopt, {}, {}, marriage).mairie_id, QStringLiteral("7"));
    }
};

VELTARO_TEST_GUILESS_MAIN(TestPdfEntete)
#include "test_pdf_entete.moc"
