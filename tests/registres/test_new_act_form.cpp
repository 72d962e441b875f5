// The new birth and death act screens' form as the agent fills it, one row a register: the identifier's
// prefill, the names re-cased when left, the declarant ticks and the officer's quality.
#include "new_act_registers.h"
#include "screen_test_base.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace NewActChecks;
using namespace NewActRegisters;

// Opens a register's loaded screen in each test, drives its widgets as an agent would and compares
// the texts left in the fields. A row carries the register's name, and the Register fetched in the
// test supplies what differs between the two forms: nameKeys, placeKey, parentKeys and officerAt.
// The same steps therefore run on both. Nothing is sent to save here; the last test only reads the
// body that saveFields() builds.
class TestNewActForm : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    void identifierTapEmptiesOnlyThePrefill_data() {
        QTest::addColumn<QString>("registre");
        QTest::addColumn<bool>("leftFirst"); // the field left before it is tapped again
        forEachRegister([](const Register& r, const QString& p) {
            QTest::newRow(qPrintable(p + "tapped again after leaving it")) << r.name << true;
            QTest::newRow(qPrintable(p + "tapped again at once")) << r.name << false;
        });
    }
    void identifierTapEmptiesOnlyThePrefill() {
        QFETCH(bool, leftFirst);
        const Opened o = openLoadedScreen(fetchRegister());
        QLineEdit* id = edit(o.page, "identifiant_acte");
        // The prefill must be there first, otherwise finding the field empty after the tap would
        // prove nothing.
        QVERIFY(!id->text().isEmpty());
        QTest::mouseClick(id, Qt::LeftButton);
        QCOMPARE(id->text(), QString());
        QTest::keyClicks(id, "0025/1995");
        // The second tap meets either a field that lost the focus or one that still holds it; the
        // typed 0025/1995 must survive both.
        if (leftFirst) blur(id);
        QTest::mouseClick(id, Qt::LeftButton);
        QCOMPARE(id->text(), QString("0025/1995"));
    }

    void namesRecasedOnBlur_data() {
        QTest::addColumn<QString>("registre");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("recased");
        forEachRegister([](const Register& r, const QString& p) {
            // The first word goes to capitals, the later ones get one capital each, and outer or
            // repeated blanks go: "  ouédraogo   aWA  marie " gives "OUÉDRAOGO Awa Marie".
            QTest::newRow(qPrintable(p + "blanks and mixed case")) << r.name << "  ouédraogo   aWA  marie "
                                                                   << "OUÉDRAOGO Awa Marie";
            // A hyphen starts a new capital, so "MARIE-claire" becomes "Marie-Claire" and not
            // "Marie-claire".
            QTest::newRow(qPrintable(p + "hyphenated first name")) << r.name << "  ouédraogo   MARIE-claire "
                                                                   << "OUÉDRAOGO Marie-Claire";
        });
    }
    void namesRecasedOnBlur() {
        QFETCH(QString, typed);
        QFETCH(QString, recased);
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r, "Administrateur", true);
        for (const QString& key : r.nameKeys) {
            QLineEdit* e = edit(o.page, key);
            e->setText(typed);
            blur(e);
            QCOMPARE(e->text(), recased);
            // The spy starts once the name is already re-cased. Leaving the field again must then
            // change nothing, and a field of blanks must stay as it is, neither trimmed nor
            // emptied.
            QSignalSpy changed(e, &QLineEdit::textChanged);
            blur(e);
            e->setText("   ");
            blur(e);
            QCOMPARE(e->text(), QString("   "));
            QCOMPARE(changed.count(), 1); // only the setText above
        }
        // Other fields are left as typed.
        edit(o.page, r.placeKey)->setText(r.place);
        // The place is not treated as a name: leaving its field must keep r.place exactly.
        blur(edit(o.page, r.placeKey));
        QCOMPARE(edit(o.page, r.placeKey)->text(), r.place);
    }

    void declarantTicksCopyOnce_data() { addEachRegisterRow(); }
    void declarantTicksCopyOnce() {
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r);
        QWidget* page = o.page;
        // The order of parentKeys matters: 0 to 2 are the father's name, profession and home, 3 to
        // 5 the mother's.
        const QStringList& k = r.parentKeys;
        fill(page, {{k[0], "ZONGO Issa"},
                    {k[1], "Cultivateur"},
                    {k[2], "Secteur 1"},
                    {k[3], "SANOU Léa"},
                    {k[4], "Ménagère"},
                    {k[5], "Secteur 2"}});
        auto* lePere = page->findChild<QCheckBox*>("declarant_pere");
        auto* laMere = page->findChild<QCheckBox*>("declarant_mere");
        lePere->click();
        QCOMPARE(edit(page, "declarant_nom_prenoms")->text(), QString("ZONGO Issa"));
        QCOMPARE(edit(page, "declarant_lien_parente")->text(), QString("Père"));
        QCOMPARE(edit(page, "declarant_profession")->text(), QString("Cultivateur"));
        QCOMPARE(edit(page, "declarant_domicile")->text(), QString("Secteur 1"));
        // Copied once: the father's name changed afterwards stays out of the declarant's.
        edit(page, k[0])->setText("CHANGÉ");
        QCOMPARE(edit(page, "declarant_nom_prenoms")->text(), QString("ZONGO Issa"));
        laMere->click();
        // The two ticks exclude each other. Ticking the mother unticks the father and overwrites
        // all four declarant fields, so no text of the father's remains.
        QVERIFY(!lePere->isChecked());
        QVERIFY(laMere->isChecked());
        QCOMPARE(edit(page, "declarant_nom_prenoms")->text(), QString("SANOU Léa"));
        QCOMPARE(edit(page, "declarant_lien_parente")->text(), QString("Mère"));
        QCOMPARE(edit(page, "declarant_profession")->text(), QString("Ménagère"));
        QCOMPARE(edit(page, "declarant_domicile")->text(), QString("Secteur 2"));
        laMere->click(); // unticking changes no text
        QCOMPARE(edit(page, "declarant_nom_prenoms")->text(), QString("SANOU Léa"));
    }

    void officerPickSetsQuality_data() { addEachRegisterRow(); }
    void officerPickSetsQuality() {
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r);
        QWidget* page = o.page;
        // Both registers are checked against the birth screen's two texts, so the death form has
        // to use the same ones.
        const QString qualite = NewBirth::kQualite;
        const QString delegue = NewBirth::kDelegue;
        choice(page, "officier_nom")->choose("SANOU Léa");
        QCOMPARE(choice(page, "officier_qualite")->value(), qualite);
        // A quality chosen by hand holds against the officer's usual one until an officer is
        // picked again.
        choice(page, "officier_qualite")->choose(delegue);
        QCOMPARE(choice(page, "officier_qualite")->value(), delegue);
        // Picking the officer already shown resets the quality by the rule.
        choice(page, "officier_nom")->choose("SANOU Léa");
        QCOMPARE(choice(page, "officier_qualite")->value(), qualite);
        // The quality was just reset to qualite, so reading delegue here shows that this pick
        // changed it.
        choice(page, "officier_nom")->choose("ZONGO Ali");
        QCOMPARE(choice(page, "officier_qualite")->value(), delegue);
        const Fields body = o.page->saveFields();
        // The body is an ordered list of pairs: the officer must sit at officerAt and the quality
        // right after it, both as shown on screen.
        QCOMPARE(body.at(r.officerAt), qMakePair(QString("officier_nom"), QString("ZONGO Ali")));
        QCOMPARE(body.at(r.officerAt + 1), qMakePair(QString("officier_qualite"), delegue));
    }
};

VELTARO_TEST_MAIN(TestNewActForm)
#include "test_new_act_form.moc"
