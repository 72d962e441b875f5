// What the focus no longer decides on the register forms: a name is sent and shown re-cased whatever held or
// took the focus, and a save pressed with the mouse leaves the focus nowhere a key acts on while it runs, then
// gives it back to the button.
#include "pending_form_world.h"
#include "screen_test_base.h"
#include "test_registry.h"

using namespace PendingForms;

namespace {

// The tab of a tabbed form that holds the bottom bar (the last one); nothing on the other forms.
void showActions(QWidget* page) {
    if (auto* tabs = qobject_cast<FormKit::TabbedFormPage*>(page)) tabs->setCurrentTab(tabs->tabBar()->count() - 1);
}

bool focusOn(QWidget* w) {
    w->window()->activateWindow();
    w->setFocus(Qt::MouseFocusReason);
    return QTest::qWaitFor([w] { return w->hasFocus(); }, 20000);
}

} // namespace

class TestFormFocus : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Dialogs::clearTestState(); }

    // The agent types a name in lower case, presses the back arrow, keeps the screen with Escape at "Quitter sans
    // enregistrer ?", clicks another field and then the save (or the copy): the question took the focus, so the
    // field was never left as such. What goes out, and what the field shows then, is the name re-cased.
    void namesRecasedWhateverTookTheFocus_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("other");  // the field clicked after the question
        QTest::addColumn<QString>("pressed"); // with the mouse
        QTest::addColumn<QString>("script"); // where the name goes
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("recased");
        const QString birthSave = "save_nouvelle_naissance.php";
        QTest::newRow("new birth, child, saved") << "new birth, save"
                                                 << "nom_prenoms"
                                                 << "annee_naissance"
                                                 << "saveButton" << birthSave << "traore moussa"
                                                 << "TRAORE Moussa";
        QTest::newRow("new birth, father, saved") << "new birth, save"
                                                  << "pere_nom_prenoms"
                                                  << "pere_profession"
                                                  << "saveButton" << birthSave << "traore   issa"
                                                  << "TRAORE Issa";
        QTest::newRow("new birth, child, copy") << "new birth, save"
                                                << "nom_prenoms"
                                                << "annee_naissance"
                                                << "copieButton"
                                                << "apercu_naissance_pdf.php"
                                                << "traore moussa"
                                                << "TRAORE Moussa";
        QTest::newRow("new death, deceased, saved") << "new death, save"
                                                    << "nom_prenoms"
                                                    << "annee_deces"
                                                    << "saveButton"
                                                    << "save_nouveau_deces.php"
                                                    << "traore moussa"
                                                    << "TRAORE Moussa";
        QTest::newRow("new death, mother, saved") << "new death, save"
                                                  << "nom_mere"
                                                  << "lieu_deces"
                                                  << "saveButton"
                                                  << "save_nouveau_deces.php"
                                                  << "kone awa"
                                                  << "KONE Awa";
        // The marriage register keeps the runs of blanks inside a name.
        QTest::newRow("new marriage, husband, saved") << "new marriage, save"
                                                      << "epoux_nom_prenoms"
                                                      << "epoux_profession"
                                                      << "saveButton"
                                                      << "save_nouveau_mariage.php"
                                                      << "traore  moussa"
                                                      << "TRAORE  Moussa";
        QTest::newRow("birth correction, child") << "birth correction, update"
                                                 << "nom_prenoms"
                                                 << "annee_naissance"
                                                 << "saveButton"
                                                 << "sync_naissance.php"
                                                 << "traore moussa"
                                                 << "TRAORE Moussa";
        QTest::newRow("death correction, deceased") << "death correction, update"
                                                    << "nom_prenoms"
                                                    << "lieu_deces"
                                                    << "saveButton"
                                                    << "sync_deces.php"
                                                    << "traore moussa"
                                                    << "TRAORE Moussa";
        QTest::newRow("marriage correction, wife") << "marriage correction, update"
                                                   << "epouse_nom_prenoms"
                                                   << "epouse_profession"
                                                   << "saveButton"
                                                   << "update_mariage.php"
                                                   << "kone awa"
                                                   << "KONE Awa";
    }
    void namesRecasedWhateverTookTheFocus() {
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QFETCH(QString, other);
        QFETCH(QString, pressed);
        QFETCH(QString, script);
        QFETCH(QString, typed);
        QFETCH(QString, recased);
        const Screen s = screens().value(screen);
        FormsWorld w;
        FormKit::FormPage* page = w.open(s);
        // The field's tab shown, as when the agent types in it.
        if (auto* tabs = qobject_cast<FormKit::TabbedFormPage*>(page))
            for (int i = 0; i < tabs->tabBar()->count(); ++i) {
                tabs->setCurrentTab(i);
                if (edit(page, key)->isVisible()) break;
            }
        QLineEdit* name = edit(page, key);
        name->clear();
        QVERIFY(focusOn(name));
        QTest::keyClicks(name, typed);
        const int before = w.server.count(script);

        Dialogs::answerNext([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        QTest::mouseClick(page->findChild<QWidget*>("backButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::shownTitles(), QStringList{"Quitter sans enregistrer ?"});
        QCOMPARE(w.nav.current(), page);
        QTest::mouseClick(edit(page, other), Qt::LeftButton);

        if (pressed == "copieButton") closePreviewWhenLoaded();
        showActions(page);
        QTest::mouseClick(ScreenKit::button(page, qPrintable(pressed)), Qt::LeftButton);
        QVERIFY(w.server.waitForRequest(script, before + 1));
        QCOMPARE(valueOf(w.server.last(script).fields, key), recased);
        QCOMPARE(name->text(), recased);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
    }

    // A save pressed with the mouse: while it runs the focus is on no enabled button and not on the back arrow,
    // so Space leaves nothing and sends nothing; once it ended, the focus is back on the save button, which does
    // nothing more.
    void focusAfterAMouseSave_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("new birth") << "new birth, save";
        QTest::newRow("new death") << "new death, save";
        QTest::newRow("new marriage") << "new marriage, save";
    }
    void focusAfterAMouseSave() {
        QFETCH(QString, screen);
        const Screen s = screens().value(screen);
        FormsWorld w;
        FormKit::FormPage* page = w.open(s);
        showActions(page);
        QAbstractButton* save = NewActChecks::saveButton(page);
        QWidget* back = page->findChild<QWidget*>("backButton");
        w.server.hold(s.save);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(w.server.waitForHeld(s.save));

        QWidget* focus = page->window()->focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus != back, "the back arrow took the focus");
        auto* focusedButton = qobject_cast<QAbstractButton*>(focus);
        QVERIFY2(!focusedButton || !focusedButton->isEnabled(), qPrintable(focus->objectName()));
        QTest::keyClick(focus, Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(Dialogs::shownTitles().isEmpty());
        QCOMPARE(w.nav.current(), page);

        QVERIFY(w.server.release(s.save, FakeServer::jsonText(kSuccess)));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QVERIFY(page->isSaved());
        QTRY_COMPARE_WITH_TIMEOUT(page->window()->focusWidget(), save, 20000);
        QTest::keyClick(save, Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(Dialogs::shownTitles().isEmpty());
        QCOMPARE(w.nav.current(), page);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(s.save), 1);
    }
};

VELTARO_TEST_MAIN(TestFormFocus)
#include "test_form_focus.moc"
