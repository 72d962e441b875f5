// What the agent's hands do to the form kit: the wheel turned over a drop-down, or over any field while a request
// is pending, scrolls the form and never changes the value, a date alert closes on a click beside it with the day
// kept, a refused save scrolls to its message, and a validation message goes as soon as the field's value passes.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "machinery/freeze.h"
#include "machinery/pending.h"
#include "screens/certificats/row_list.h"
#include "screens/deces/nouveau_deces.h"
#include "screens/naissance/nouvelle_naissance.h"
#include "screens/registres/date_alert.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

using FormKit::ChoiceBox;

namespace {

// Wheel notches turned down with the pointer on the widget, as the window system delivers them: spontaneous
// events, which the application hands on to the parents while they are ignored.
void turnWheel(QWidget* w, int notches) {
    for (int i = 0; i < notches; ++i) {
        const QPointF local = QRectF(w->rect()).center();
        QWheelEvent wheel(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(w, &wheel);
    }
}

QScrollBar* formScroll(QWidget* page) {
    auto* area = page->findChild<QScrollArea*>("formScroll");
    if (!area) qFatal("no scrolling form");
    return area->verticalScrollBar();
}

// Brings the widget into the scrolled view with room left to scroll down.
void scrollTo(QWidget* page, QWidget* w) {
    auto* area = page->findChild<QScrollArea*>("formScroll");
    area->verticalScrollBar()->setValue(0);
    area->ensureWidgetVisible(w, 0, 0);
    QCoreApplication::processEvents();
}

bool takeFocus(QWidget* w) {
    w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([w] { return w->hasFocus(); }, 20000);
}

// Whether the whole widget shows inside the scrolled view of the form.
bool inView(QWidget* page, QWidget* w) {
    auto* viewport = page->findChild<QScrollArea*>("formScroll")->viewport();
    return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
}

// A click on the veil, beside the alert's card.
void clickBeside(QDialog* d) {
    auto* card = d->findChild<QFrame*>("alerteCard");
    QVERIFY(card);
    QVERIFY(!card->geometry().contains(QPoint(3, 3)));
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
}

} // namespace

class TestFormKitInput : public ScreenTestBase, public ScreenKit {
    Q_OBJECT
private Q_SLOTS:
    void init() { ProcessState::reset(); }

    // The screens' drop-downs, the one the agent has just picked from (focused) and one the pointer only rests
    // on: three notches scroll the form and leave the value as picked.
    void wheelScrollsTheFormPastDropDowns_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("focused");
        QTest::newRow("death situation, focused") << "NouveauDecesPage"
                                                  << "situation_matrimoniale"
                                                  << "Marié" << true;
        QTest::newRow("death situation, pointer only") << "NouveauDecesPage"
                                                       << "situation_matrimoniale"
                                                       << "Marié" << false;
        QTest::newRow("death month, focused") << "NouveauDecesPage"
                                              << "mois_deces"
                                              << "Inconnu" << true;
        QTest::newRow("birth month, focused") << "NouvelleNaissancePage"
                                              << "mois_naissance"
                                              << "Inconnu" << true;
        QTest::newRow("birth sex, pointer only") << "NouvelleNaissancePage"
                                                 << "sexe"
                                                 << "Féminin" << false;
    }
    void wheelScrollsTheFormPastDropDowns() {
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QFETCH(QString, picked);
        QFETCH(bool, focused);
        AdminWorld w;
        w.stack.resize(900, 500);
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        auto* page = qobject_cast<FormKit::FormPage*>(ScreenFactory::create(screen, {{"isArchive", false}}));
        QVERIFY(page);
        w.nav.open(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        ChoiceBox* box = choice(page, key);
        box->choose(picked);
        QCOMPARE(box->value(), picked);
        if (focused) QVERIFY(takeFocus(box));
        scrollTo(page, box);
        QScrollBar* bar = formScroll(page);
        QVERIFY2(bar->value() < bar->maximum(), "the form cannot scroll further down");
        const int before = bar->value();
        QSignalSpy chosen(box, &ChoiceBox::chosen);
        turnWheel(box, 3);
        QCOMPARE(box->value(), picked);
        QCOMPARE(box->currentText(), picked);
        QCOMPARE(chosen.count(), 0);
        QVERIFY2(bar->value() > before, "the wheel did not scroll the form");
    }

    // While a request is pending every field is frozen; the wheel over one still scrolls the form, as when nothing
    // is pending, and changes no value.
    void wheelScrollsTheFormOverFrozenFields_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("text field") << "lieu_naissance";
        QTest::newRow("drop-down") << "mois_naissance";
        QTest::newRow("tick") << "pere_decede";
    }
    void wheelScrollsTheFormOverFrozenFields() {
        QFETCH(QString, key);
        AdminWorld w;
        w.stack.resize(900, 500);
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        auto* page = new NouvelleNaissancePage(false);
        w.nav.open(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        auto* field = page->findChild<QWidget*>(key);
        QVERIFY(field);
        scrollTo(page, field);
        QScrollBar* bar = formScroll(page);
        QVERIFY2(bar->value() < bar->maximum(), "the form cannot scroll further down");
        const int before = bar->value();
        const QString value = page->form()->value(key);
        const Pending::Token pending(page, Pending::Kind::Outcome);
        QVERIFY(Freeze::isFrozen(field));
        turnWheel(field, 3);
        QCOMPARE(page->form()->value(key), value);
        QVERIFY2(bar->value() > before, "the wheel did not scroll the form");
    }

    // "ENREGISTRER" stands below the last section: a save the form refuses scrolls up to the message that says
    // why, the new-act forms of both registers alike.
    void refusedSaveScrollsToItsMessage_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("centres"); // the local list of centres holds one
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("birth, no centre listed") << "NouvelleNaissancePage" << false << "centre_etat_civil"
                                                 << "Centre requis";
        QTest::newRow("death, no centre listed") << "NouveauDecesPage" << false << "centre_etat_civil"
                                                 << "Centre requis";
        QTest::newRow("death, a day without its month") << "NouveauDecesPage" << true << "mois_deces"
                                                        << "Veuillez préciser le mois.";
    }
    void refusedSaveScrollsToItsMessage() {
        QFETCH(QString, screen);
        QFETCH(bool, centres);
        QFETCH(QString, key);
        QFETCH(QString, message);
        AdminWorld w;
        if (centres)
            w.db()->insertOrReplace("centres",
                                    {{"nom_centre", "Centre principal"}, {"code_centre", "C1"}, {"localisation", "x"}});
        w.stack.resize(900, 500);
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        auto* page = qobject_cast<RegisterEntryPage*>(ScreenFactory::create(screen, {{"isArchive", false}}));
        QVERIFY(page);
        w.nav.open(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        if (page->form()->has("jour_deces")) {
            type(page, "annee_deces", "2025");
            type(page, "jour_deces", "12");
        }
        QScrollBar* bar = formScroll(page);
        bar->setValue(bar->maximum());
        QWidget* box = page->findChild<QWidget*>(key + "Box");
        QVERIFY(!inView(page, box));
        press(page, "saveButton");
        QCOMPARE(fieldError(page, key), message);
        QTRY_VERIFY_WITH_TIMEOUT(inView(page, box), 20000);
        QVERIFY(waitForNetworkIdle());
        QVERIFY(w.server.requests().isEmpty());
        QVERIFY(!page->isSaving());
    }

    // A plain drop-down made to let the wheel pass (list filters, mention types, statistics) does the same.
    void wheelPassesPlainDropDowns() {
        QScrollArea area;
        auto* inner = new QWidget;
        inner->setMinimumHeight(2000);
        auto* combo = new QComboBox(inner);
        combo->addItems({"Tous", "Oui", "Non"});
        combo->move(10, 10);
        FormKit::passWheel(combo);
        area.setWidget(inner);
        area.resize(300, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(takeFocus(combo));
        turnWheel(combo, 2);
        QCOMPARE(combo->currentText(), QString("Tous"));
        QVERIFY(area.verticalScrollBar()->value() > 0);
    }

    // The alert's ways out on a register form (31 typed, "Avril" then chosen): only "CORRIGER" empties the day; a
    // click beside the alert or Escape closes it with the day as typed; a click on the alert itself closes nothing.
    void dateAlertWaysOut_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dayAfter");
        QTest::newRow("CORRIGER") << "corriger"
                                  << "";
        QTest::newRow("click beside the alert") << "beside"
                                                << "31";
        QTest::newRow("click on the alert, then beside") << "on-then-beside"
                                                         << "31";
        QTest::newRow("Escape") << "escape"
                                << "31";
    }
    void dateAlertWaysOut() {
        QFETCH(QString, action);
        QFETCH(QString, dayAfter);
        AdminWorld w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        auto* page = new NouvelleNaissancePage(false);
        w.nav.open(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        edit(page, "jour_naissance")->setText("31");
        bool stillOpenAfterInsideClick = false;
        bool coversTheWindow = false;
        bool closedByTheAction = false;
        QString message;
        Dialogs::answerNext([&](QDialog* d) {
            message = d->findChild<QLabel*>("alerteMessage")->text();
            coversTheWindow = !d->isWindow() && d->parentWidget() == &w.stack && d->geometry() == w.stack.rect();
            if (action == "corriger") {
                QTest::mouseClick(d->findChild<QPushButton*>("corrigerButton"), Qt::LeftButton);
            } else if (action == "escape") {
                QTest::keyClick(d, Qt::Key_Escape);
            } else {
                if (action == "on-then-beside") {
                    auto* text = d->findChild<QLabel*>("alerteMessage");
                    QTest::mouseClick(text, Qt::LeftButton);
                    stillOpenAfterInsideClick = d->isVisible() && d->result() == 0;
                }
                clickBeside(d);
            }
            // An alert the action left open is closed here, so that the test goes on to say so.
            closedByTheAction = !d->isVisible();
            if (!closedByTheAction) d->done(QDialog::Rejected);
        });
        choice(page, "mois_naissance")->choose("Avril");
        QCOMPARE(message, QString("Le mois de Avril ne compte que 30 jours."));
        QCOMPARE(Dialogs::pendingAnswers(), 0);
        QCOMPARE(Dialogs::shownTitles(), QStringList{"Date incohérente"});
        QVERIFY(closedByTheAction);
        QVERIFY(coversTheWindow);
        if (action == "on-then-beside") QVERIFY(stillOpenAfterInsideClick);
        QCOMPARE(edit(page, "jour_naissance")->text(), dayAfter);
        QCOMPARE(choice(page, "mois_naissance")->value(), QString("Avril"));
        QVERIFY(!page->window()->findChild<QDialog*>("alerteDate"));
    }

    // The alert opened with no window behind it is a plain dialog: its button still empties the day.
    void dateAlertWithoutAWindow() {
        Dialogs::answerNextWithButton("CORRIGER");
        QVERIFY(DateAlert::show(nullptr, "Le jour doit être compris entre 1 et 31."));
        Dialogs::answerNext([](QDialog* d) { d->reject(); });
        QVERIFY(!DateAlert::show(nullptr, "Le jour doit être compris entre 1 et 31."));
    }

    // A message validate() showed goes as soon as the field's value passes, whatever changed it; a field still
    // failing keeps its message, and a message the screen took away does not come back.
    void messagesGoOnceTheValuePasses() {
        QWidget owner;
        FormKit::Form f(&owner, Theme::primary);
        f.setRequiredText("Champ obligatoire");
        FormKit::FieldSpec nom = FormKit::Specs::text("nom", "Nom");
        nom.required = true;
        FormKit::FieldSpec lieu = FormKit::Specs::text("lieu", "Lieu");
        lieu.required = true;
        FormKit::FieldSpec sexe = FormKit::Specs::choice("sexe", "Sexe", {}, {"M", "F"});
        sexe.required = true;
        // Judged with other fields: the day passes once the month allows it, the place once it is said unknown.
        FormKit::FieldSpec jour = FormKit::Specs::text("jour", "Jour");
        FormKit::FieldSpec mois = FormKit::Specs::choice("mois", "Mois", {}, {"Avril", "Mai"}, "Avril");
        jour.validator = [&f](const QString& v) {
            return v == "31" && f.value("mois") == "Avril" ? QString("Jour impossible") : QString();
        };
        FormKit::FieldSpec origine = FormKit::Specs::text("origine", "Origine");
        FormKit::FieldSpec inconnue = FormKit::Specs::tick("inconnue", "Origine inconnue");
        origine.validator = [&f](const QString& v) {
            return v.isEmpty() && f.value("inconnue") != "true" ? QString("Origine à préciser") : QString();
        };
        FormKit::FieldSpec note = FormKit::Specs::text("note", "Note");
        note.kind = FormKit::Kind::MultiLine;
        note.required = true;
        f.add({nom, lieu, sexe, jour, mois, origine, inconnue, note});
        f.setValue("jour", "31");
        QVERIFY(!f.validate());
        const auto errors = [&owner] {
            QStringList out;
            for (const char* key : {"nom", "lieu", "sexe", "jour", "origine", "note"})
                out << fieldError(&owner, key);
            return out;
        };
        const QString req = "Champ obligatoire";
        QCOMPARE(errors(), (QStringList{req, req, req, "Jour impossible", "Origine à préciser", req}));

        QTest::keyClicks(f.text("nom"), "Awa");
        QCOMPARE(errors(), (QStringList{"", req, req, "Jour impossible", "Origine à préciser", req}));
        f.text("lieu")->setText("   "); // blanks are no value
        QCOMPARE(fieldError(&owner, "lieu"), req);
        f.choice("sexe")->choose("F");
        QCOMPARE(fieldError(&owner, "sexe"), QString());
        f.choice("mois")->choose("Mai");
        QCOMPARE(fieldError(&owner, "jour"), QString());
        f.tick("inconnue")->click();
        QCOMPARE(fieldError(&owner, "origine"), QString());
        f.setValue("note", "ligne");
        QCOMPARE(fieldError(&owner, "note"), QString());
        QCOMPARE(errors(), (QStringList{"", req, "", "", "", ""}));

        // Emptied again after passing: no message until the next validation.
        f.text("nom")->clear();
        QCOMPARE(fieldError(&owner, "nom"), QString());
        // Taken away by the screen (a form reset): it stays away while the field still fails.
        qobject_cast<FormKit::FieldBox*>(f.widget("lieu"))->setError(QString());
        QTest::keyClicks(f.text("nom"), "x");
        QCOMPARE(fieldError(&owner, "lieu"), QString());
        QVERIFY(!f.validate());
        QCOMPARE(errors(), (QStringList{"", req, "", "", "", ""}));
    }

    // The rows of a certificate (the children, the wives) show their messages through the same kit.
    void rowListMessagesGoOnceTheValuePasses() {
        Certificate::RowListSpec spec;
        spec.name = "enfants";
        FormKit::FieldSpec nom = FormKit::Specs::text("nom_enfant", "Nom Enfant ");
        nom.required = true;
        FormKit::FieldSpec sexe = FormKit::Specs::choice("sexe_enfant", "Sexe", {}, {"M", "F"});
        sexe.required = true;
        spec.fields = {nom, sexe};
        spec.lines = {{"nom_enfant", "sexe_enfant"}};
        spec.numberedKey = "nom_enfant";
        Certificate::RowList rows(spec);
        rows.addRow();
        rows.addRow({{"nom_enfant", "KABORÉ Ali"}});
        QVERIFY(!rows.validate());
        QWidget* first = rows.card(0);
        QWidget* second = rows.card(1);
        QCOMPARE(fieldError(first, "nom_enfant"), QString("Requis"));
        QCOMPARE(fieldError(second, "sexe_enfant"), QString("Requis"));
        first->findChild<QLineEdit*>("nom_enfant")->setText("KABORÉ Awa");
        QCOMPARE(fieldError(first, "nom_enfant"), QString());
        QCOMPARE(fieldError(first, "sexe_enfant"), QString("Requis"));
        first->findChild<ChoiceBox*>("sexe_enfant")->choose("F");
        second->findChild<ChoiceBox*>("sexe_enfant")->choose("M");
        QCOMPARE(fieldError(first, "sexe_enfant"), QString());
        QCOMPARE(fieldError(second, "sexe_enfant"), QString());
        QVERIFY(rows.validate());
    }
};

VELTARO_TEST_MAIN(TestFormKitInput)
#include "test_form_kit_input.moc"
