// The certificate frame's list of rows (the children of a collective life certificate): cards added and
// removed, labels renumbered by position, fields validated together and read back in order.
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/row_list.h"
#include "services/certificate_rules.h"
#include "test_registry.h"

#include <QPushButton>
#include <QTest>

using namespace Certificate;

namespace {

RowListSpec childrenSpec() {
    RowListSpec spec;
    spec.name = "enfants";
    spec.fields = {
        {.key = "nom", .label = "Nom Enfant ", .recase = true, .required = true},
        {.key = "nais", .label = "Né le / Âge", .required = true, .calendar = true},
        {.key = "lieu", .label = "Lieu de naissance", .required = true},
        {.key = "acte", .label = "N° Acte Civil", .required = true},
        {.key = "sexe", .label = "Sexe", .kind = Kind::Choice, .items = {"M", "F"}, .initial = "M", .required = true}};
    spec.lines = {{"nom", "nais"}, {"lieu", "acte"}, {"sexe"}};
    spec.numberedKey = "nom";
    spec.validatorText = "*";
    return spec;
}

QLineEdit* field(RowList& list, int card, const char* key) {
    return list.card(card)->findChild<QLineEdit*>(key);
}
QString labelOf(RowList& list, int card, const char* key) {
    return list.card(card)->findChild<FormKit::FieldBox*>(QString(key) + "Box")->label()->text();
}

} // namespace

class TestVieRows : public ScreenTestBase, CertificateWorld {
    Q_OBJECT

private Q_SLOTS:
    // Removing the first of three renumbers the others and keeps what they hold.
    void removingRenumbersAndKeepsValues() {
        RowList list(childrenSpec());
        list.resize(700, 600);
        list.show();
        for (const char* name : {"ZONGO Awa", "ZONGO Ali", "ZONGO Issa"}) {
            list.addRow();
            field(list, list.rowCount() - 1, "nom")->setText(name);
        }
        QCOMPARE(list.rows().at(0).value("sexe"), QString("M")); // "M" when added
        QCOMPARE(labelOf(list, 2, "nom"), QString("Nom Enfant 3"));
        list.card(1)->findChild<FormKit::ChoiceBox*>("sexe")->choose("F");

        // Each card holds a name: it goes once the question is answered.
        Dialogs::answerNextWithButton("QUITTER");
        tap(list.card(0)->findChild<QPushButton*>("removeRowButton"));
        QTRY_COMPARE(list.rowCount(), 2);
        QCOMPARE(labelOf(list, 0, "nom"), QString("Nom Enfant 1"));
        QCOMPARE(labelOf(list, 1, "nom"), QString("Nom Enfant 2"));
        QCOMPARE(list.card(0)->objectName(), QString("enfantsCard0"));
        QCOMPARE(field(list, 0, "nom")->text(), QString("ZONGO Ali"));
        QCOMPARE(list.rows().at(0).value("sexe"), QString("F"));
        QCOMPARE(field(list, 1, "nom")->text(), QString("ZONGO Issa"));

        // Any row may go, the last one included.
        Dialogs::answerNextWithButton("QUITTER");
        tap(list.card(1)->findChild<QPushButton*>("removeRowButton"));
        QTRY_COMPARE(list.rowCount(), 1);
        Dialogs::answerNextWithButton("QUITTER");
        tap(list.card(0)->findChild<QPushButton*>("removeRowButton"));
        QTRY_COMPARE(list.rowCount(), 0);
        QVERIFY(list.validate());
        QCOMPARE(CertificateRules::listJson({CertificateRules::trimmed("nom")}, list.rows()), QString("[]"));
    }

    // Every card is validated with its step; a step's read replaces the rows.
    void validatedTogetherAndRefilled() {
        RowList list(childrenSpec());
        list.show();
        list.addRow({{"nom", "A"}, {"nais", "2012"}, {"lieu", "Réo"}, {"acte", "N-1"}});
        list.addRow({{"nom", "B"}, {"nais", "  "}, {"lieu", "Réo"}, {"acte", "N-2"}, {"sexe", "X"}});
        QVERIFY(!list.validate());
        const auto* box = list.card(1)->findChild<FormKit::FieldBox*>("naisBox");
        bool star = false;
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l != box->label() && !l->isHidden() && l->text() == "*") star = true;
        QVERIFY(star);
        // A held sex outside the entries is kept as it is.
        QCOMPARE(list.rows().at(1).value("sexe"), QString("X"));

        list.setRows({{{"nom", "C"}, {"nais", "09/01/2012"}, {"lieu", "Koudougou"}, {"acte", "N-3"}, {"sexe", "F"}}});
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(list.validate());
        QCOMPARE(labelOf(list, 0, "nom"), QString("Nom Enfant 1"));
        const CertificateRules::ListMembers members{CertificateRules::trimmed("nom"), CertificateRules::typed("nais"),
                                                    CertificateRules::typed("sexe")};
        QCOMPARE(CertificateRules::listJson(members, list.rows()),
                 QString("[{\"nom\":\"C\",\"nais\":\"09/01/2012\",\"sexe\":\"F\"}]"));
    }
};

VELTARO_TEST_MAIN(TestVieRows)
#include "test_vie_rows.moc"
