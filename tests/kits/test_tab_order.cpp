// Tab from field to field follows the order on screen on every screen with fields: top to bottom, left to right
// within a row, on each step, tab, shown block and card of rows. Buttons met on the way are passed over.
#include "certificate_rows.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificate_frame.h"
#include "screens/certificats/row_list.h"
#include "screens/registres/form_tabs.h"
#include "test_registry.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <algorithm>

namespace {

// Shared by onScreenOrder and walkTab, so both agree on what counts as a field. Date and number
// editors count through QAbstractSpinBox, and a null widget gives false since qobject_cast passes
// null through.
bool isInput(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
           qobject_cast<QRadioButton*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// Serves the failure message only. Widgets without an object name fall back to their class name,
// so two unnamed ones read alike there; the comparison itself is made on pointers.
QString nameOf(QWidget* w) {
    if (!w) return QStringLiteral("<none>");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The inputs of `page` that Tab may reach, in the order they stand on screen: rows top to bottom (fields whose
// tops are within a few pixels stand on one row), left to right within a row.
QList<QWidget*> onScreenOrder(QWidget* page) {
    // findChildren returns widgets in the order of the object tree, which says nothing about their
    // place on screen, hence the two sorts below.
    QList<QWidget*> inputs;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // isVisible() is false as soon as one ancestor is hidden, which drops the fields of other
        // steps and tabs. The policy is tested by bit because StrongFocus and WheelFocus include
        // TabFocus, while ClickFocus does not.
        if (!isInput(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        // A drop-down's own line edit, or a spin box's, is part of it.
        if (w->parentWidget() && isInput(w->parentWidget())) continue;
        // Tab stops once in a group of exclusive radio buttons, on the one chosen; arrows move within it.
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->autoExclusive() && !radio->isChecked())
            continue;
        inputs << w;
    }
    // Global coordinates, because the inputs have different parents and their own y() would be
    // relative to each of these.
    const auto top = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).y(); };
    const auto left = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)).x(); };
    std::stable_sort(inputs.begin(), inputs.end(), [&](QWidget* a, QWidget* b) { return top(a) < top(b); });
    QList<QWidget*> ordered;
    for (qsizetype i = 0; i < inputs.size();) {
        qsizetype end = i + 1;
        // Each top is measured against the first of the row, not against its neighbour, so a row
        // can't creep downwards. With tops 100, 105 and 110, the second joins the first (5 apart)
        // and the third opens a new row (10 apart).
        while (end < inputs.size() && top(inputs.at(end)) - top(inputs.at(i)) < 8)
            ++end;
        QList<QWidget*> row = inputs.mid(i, end - i);
        std::stable_sort(row.begin(), row.end(), [&](QWidget* a, QWidget* b) { return left(a) < left(b); });
        ordered << row;
        // end is at least i + 1, so every pass consumes an input and the loop ends.
        i = end;
    }
    return ordered;
}

// Presses Tab from the first input and compares each input reached with the next on screen; what is not an
// input (a button, a tab bar) is passed over.
void walkTab(QWidget* page, const QString& where) {
    // Read once, before the first key press: a field that appears or hides while the focus moves
    // doesn't change what is expected.
    const QList<QWidget*> expected = onScreenOrder(page);
    // With fewer than two inputs the loop below would compare nothing and the walk would pass
    // without testing the order.
    QVERIFY2(expected.size() > 1, qPrintable(where));
    expected.first()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), expected.first());
    QStringList reached{nameOf(expected.first())};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QWidget* now = nullptr;
        // The bound ends the search when Tab circles among widgets that are not inputs. now then
        // holds the last one reached, so the comparison below fails and the message names it.
        for (int presses = 0; presses < 30; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            now = QApplication::focusWidget();
            if (now && isInput(now)) break;
        }
        reached << nameOf(now);
        if (now != expected.at(i)) {
            QStringList shown;
            for (QWidget* w : expected)
                shown << nameOf(w);
            // The first list stops at the wrong widget, the second gives the whole expected order.
            // QFAIL returns from walkTab alone, so callers must check for failure themselves
            // before going on.
            QFAIL(qPrintable(QStringLiteral("%1: Tab reached %2\n   on screen: %3")
                                 .arg(where, reached.join(" → "), shown.join(" → "))));
        }
    }
}

// Works on a copy of base; a key present in both takes its value from more. An empty base gives an
// object with just the pairs listed.
QJsonObject row(const QJsonObject& base, const Pairs& more) {
    QJsonObject r = base;
    for (const auto& [k, v] : more)
        r.insert(k, v);
    return r;
}

} // namespace

class TestTabOrder : public WorldTestBase<CertificateWorld>, RowListKit {
    Q_OBJECT

    // Every step of a step screen, its block shown and each list of rows holding two cards.
    void walkSteps(Certificate::CertificateFrame* frame, const QString& screen) {
        for (int step = 0; step < frame->config().steps.size(); ++step) {
            frame->goToStep(step);
            // Comes before the walk because onScreenOrder ignores hidden fields: those of a block
            // left closed would go unchecked.
            frame->setBlockShown(true);
            // Two cards make Tab cross from one card into the next. A list that already has two or
            // more is left as it is.
            for (Certificate::RowList* rows : stepPage(frame, step)->findChildren<Certificate::RowList*>())
                while (rows->rowCount() < 2)
                    rows->addRow();
            // The expected order is read from positions, so pending layout work has to run first.
            QCoreApplication::processEvents();
            walkTab(stepPage(frame, step), QStringLiteral("%1, step %2").arg(screen).arg(step + 1));
            RETURN_IF_FAILED();
        }
    }

private Q_SLOTS:
    void tabFollowsTheScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        const auto acte = [](const QJsonObject& r) { return QVariantMap{{"acteData", r}}; };
        // One record shared by the five modification screens listed together below.
        const QJsonObject person{{"id_acte", 7},
                                 {"numero_identifiant", "7/2025"},
                                 {"civilite", "Madame"},
                                 {"nom_complet", "KABORÉ Awa"},
                                 {"officier_signataire", "ZONGO Marc"}};
        for (const char* s : {"CertificatCelibatPage", "CertificatNonRemariagePage", "CertificatNonInscriptionPage",
                              "CertificatResidencePage", "CertificatVieIndividuelPage", "CertificatNonDivorcePage",
                              "CertificatVieCollectifPage", "ExtraitLivretFamillePage"})
            QTest::newRow(s) << s << QVariantMap{};
        QTest::newRow("ModCelibatPage") << "ModCelibatPage" << acte(CertificateRows::celibatRow());
        QTest::newRow("ModResidencePage") << "ModResidencePage" << acte(CertificateRows::residenceRow());
        for (const char* s : {"ModNonRemariagePage", "ModNonInscriptionPage", "ModVieIndividuelPage",
                              "ModNonDivorcePage", "ModVieCollectifPage"})
            QTest::newRow(s) << s << acte(person);
        QTest::newRow("ModExtraitLivretPage") << "ModExtraitLivretPage" << acte(CertificateRows::livretRow());
        QTest::newRow("NouvelleNaissancePage") << "NouvelleNaissancePage" << QVariantMap{};
        // Same screen as the row above, opened with another argument; the tag differs so that a
        // failure tells which of the two it was.
        QTest::newRow("NouvelleNaissancePage, archive") << "NouvelleNaissancePage" << QVariantMap{{"isArchive", true}};
        QTest::newRow("ModNaissancePage")
            << "ModNaissancePage" << QVariantMap{{"naissanceData", row({}, {{"id", "3"}})}};
        QTest::newRow("NouveauDecesPage") << "NouveauDecesPage" << QVariantMap{};
        QTest::newRow("ModDecesPage") << "ModDecesPage" << QVariantMap{{"decesData", row({}, {{"id", "4"}})}};
        QTest::newRow("NouveauMariagePage") << "NouveauMariagePage" << QVariantMap{};
        QTest::newRow("ModMariagePage") << "ModMariagePage" << QVariantMap{{"mariageId", 5}};
        QTest::newRow("ConfigMairePage") << "ConfigMairePage" << QVariantMap{};
        QTest::newRow("FormatExtraitsPage") << "FormatExtraitsPage" << QVariantMap{};
        QTest::newRow("GestionSignatairesPage") << "GestionSignatairesPage" << QVariantMap{};
        QTest::newRow("ChangerMotDePassePage") << "ChangerMotDePassePage" << QVariantMap{};
        QTest::newRow("CreerAdminPage") << "CreerAdminPage" << QVariantMap{{"mairieId", 42}};
        QTest::newRow("LoginPage") << "LoginPage" << QVariantMap{};
    }
    void tabFollowsTheScreen() {
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        Server server;
        // Set before the screen exists, so the answer is ready whenever it is requested.
        server.setJson("get_details_livret.php", CertificateRows::livretDetails());
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
        Params::userRole = "Administrateur";
        // QApplication::focusWidget() reports a widget only while its window is active; walkTab
        // depends on it for each key press.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget* page = ScreenFactory::create(screen, args);
        QVERIFY(page);
        nav()->open(page);
        // The indicator is looked up again on each try, and passes when absent as well as when
        // hidden. Waiting for the network next lets answers arrive before the positions are read.
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<QWidget*>("loadingIndicator") ||
                                     !page->findChild<QWidget*>("loadingIndicator")->isVisible(),
                                 20000);
        QVERIFY(waitForNetworkIdle());
        // A frame without steps falls through to the single walk at the end.
        if (auto* frame = qobject_cast<Certificate::CertificateFrame*>(page); frame && !frame->config().steps.isEmpty())
            return walkSteps(frame, screen);
        if (auto* tabbed = qobject_cast<FormKit::TabbedFormPage*>(page)) {
            for (int tab = 0; tab < tabbed->tabBar()->count(); ++tab) {
                tabbed->setCurrentTab(tab);
                QCoreApplication::processEvents();
                // The whole page is walked for each tab: fields outside the tabs are checked again
                // each time, and those of hidden tabs drop out through isVisible().
                walkTab(page, QStringLiteral("%1, tab %2").arg(screen).arg(tab + 1));
                RETURN_IF_FAILED();
            }
            return;
        }
        walkTab(page, screen);
    }
};

VELTARO_TEST_MAIN(TestTabOrder)
#include "test_tab_order.moc"
