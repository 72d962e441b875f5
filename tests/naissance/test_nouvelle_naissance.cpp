// The new birth act screen against a fake server: opening state, what the form and its kit do as it is
// filled, the date alert, the layout break and the documents' form.
#include "birth_world.h"
#include "screen_test_base.h"
#include "test_registry.h"

#include "app/my_app.h"
#include "widgets/field_table.h"
#include "widgets/theme.h"

#include <QDate>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace NewBirth;
using FormKit::ChoiceBox;

// Drives the new birth act screen through its widgets, found by object name, and compares what
// they show with the body that would be sent. Screen tests each build a BirthWorld holding the
// fake server and the local tables, then open a page whose loading is over; two tests of the form
// kit need neither. Dialogs block the call that opens them, so an answer has to be queued with
// Dialogs::answerNext before the click, choice or blur that raises one. Whatever a test prepares
// in the tables or in Params also has to come before the page is opened.
class TestNouvelleNaissance : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    void openingState_data() { addArchiveRows(); }
    // Runs once for a current act and once for an archive act, which differ in title, act number
    // and officer.
    void openingState() {
        QFETCH(bool, archive);
        BirthWorld w;
        auto* page = w.openLoaded(archive);
        QCOMPARE(page->findChild<QLabel*>("appBarTitle")->text(),
                 archive ? QString("SAISIE DES ARCHIVES : NAISSANCE") : QString("ENREGISTREMENT D'UNE NAISSANCE"));
        // A current act opens on a number to complete, made of four zeros and this year, for
        // instance 0000/2025. An archive act opens with a blank number.
        QCOMPARE(edit(page, "identifiant_acte")->text(),
                 archive ? QString() : "0000/" + QString::number(QDate::currentDate().year()));
        QCOMPARE(edit(page, "date_impression")->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        // The tribunal is not stored whole: it is a fixed beginning followed by the town hall's
        // name, which is why other names appear here in the tests below.
        QCOMPARE(edit(page, "jugement_tribunal")->text(), QString("Tribunal Départemental de Koudougou"));
        QCOMPARE(choice(page, "centre_etat_civil")->value(), QString("Centre principal"));
        QCOMPARE(choice(page, "centre_etat_civil")->items(), (QStringList{"Centre principal", "Centre secondaire"}));
        QCOMPARE(choice(page, "type_acte")->currentText(), QString("Déclaration"));
        QCOMPARE(choice(page, "sexe")->value(), QString("Masculin"));
        QCOMPARE(choice(page, "mois_naissance")->currentText(), QString("Inconnu"));
        // The twelve months and "Inconnu", which is the opening choice.
        QCOMPARE(choice(page, "mois_naissance")->count(), 13);
        checkOpeningOfficer(page, archive, kDelegue);
        // A failed comparison inside the helper returns from the helper only; without this line
        // the test would run on after it.
        RETURN_IF_FAILED();
        QCOMPARE(saveButton(page)->text(), QString("ENREGISTRER"));

        QCOMPARE(visibleSectionTitles(page), (QStringList{"1. RÉFÉRENCES DE L'ACTE", "2. L'ENFANT", "3. LES PARENTS",
                                                          "4. DÉCLARANT", "5. SIGNATURE ET IMPRESSION"}));
    }

    // With no rows to read, the drop-downs stay empty and the tribunal takes its name from
    // Params::nomMairieEntete.
    void emptyTablesGiveEmptyChoices() {
        BirthWorld w("Administrateur", false);
        Params::nomMairieEntete = "Entête";
        auto* page = w.openLoaded(false);
        QCOMPARE(choice(page, "officier_nom")->count(), 0);
        QCOMPARE(choice(page, "officier_qualite")->value(), QString());
        QCOMPARE(edit(page, "jugement_tribunal")->text(), QString("Tribunal Départemental de Entête"));
        const Fields body = page->saveFields();
        // The body is an ordered list, so the position counts as much as the name. Counting from 0
        // after mairie_id, type_acte, identifiant_acte, date_acte and num_registre, the centre is
        // at 5; the two officer fields are at 33 and 34, just before is_archive. Empty choices are
        // still sent, as empty text.
        QCOMPARE(body.at(5), qMakePair(QString("centre_etat_civil"), QString()));
        QCOMPARE(body.at(33), qMakePair(QString("officier_nom"), QString()));
        QCOMPARE(body.at(34), qMakePair(QString("officier_qualite"), QString()));
        // No centre to choose: the save is refused under the field and nothing is sent.
        saveButton(page)->click();
        QCOMPARE(fieldError(page, "centre_etat_civil"), QString("Centre requis"));
        QVERIFY(!page->isSaving());
        // Leaves a wrongly started request the time to reach the server; counted straight after
        // the click, it could be missed.
        QTest::qWait(50);
        QCOMPARE(w.server.count(kVerif) + w.server.count(kSave), 0);
    }

    // A failed local read keeps what was read before it: the town hall and the extract settings come first,
    // then the centres, then the signatories.
    void loadFailureKeepsWhatCameBefore_data() {
        QTest::addColumn<QString>("missing");  // the table whose read fails
        QTest::addColumn<QString>("townHall"); // the name the tribunal and the copy carry
        QTest::addColumn<int>("centres");
        QTest::addColumn<int>("officers");
        // Nothing has been read yet, so the name falls back on the one in Params and both lists
        // are empty.
        QTest::newRow("town hall") << "mairie_config"
                                   << "Entête" << 0 << 0;
        // The town hall was read first and keeps its name, but the centres that come after are
        // never reached.
        QTest::newRow("extract settings") << "extrait_config"
                                          << "Koudougou" << 0 << 0;
        QTest::newRow("centres") << "centres"
                                 << "Koudougou" << 0 << 0;
        // The two centres read before the failure stay on offer; only the officers are lacking.
        QTest::newRow("signatories") << "signataires"
                                     << "Koudougou" << 2 << 0;
    }
    // Each row drops one table, so the chain of reads stops at a known step, and the screen has to
    // open all the same.
    void loadFailureKeepsWhatCameBefore() {
        QFETCH(QString, missing);
        QFETCH(QString, townHall);
        QFETCH(int, centres);
        QFETCH(int, officers);
        BirthWorld w;
        Params::nomMairieEntete = "Entête";
        w.db()->exec("DROP TABLE " + missing);
        // Besides keeping the output quiet, this makes the test fail if the message never comes,
        // so it also proves that the read did fail.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Erreur SQLite Naissance: "));
        auto* page = w.openLoaded(false);
        QCOMPARE(edit(page, "jugement_tribunal")->text(), "Tribunal Départemental de " + townHall);
        QCOMPARE(choice(page, "centre_etat_civil")->count(), centres);
        QCOMPARE(choice(page, "officier_nom")->count(), officers);
        // The handler runs while the document's dialog is open. It waits for the request before
        // closing, otherwise last() below could find nothing to read.
        Dialogs::answerNext([&w](QDialog* d) {
            QVERIFY(w.server.waitForRequest("apercu_naissance_pdf.php"));
            d->reject();
        });
        page->findChild<QAbstractButton*>("copieButton")->click();
        const RecordedRequest copy = w.server.last("apercu_naissance_pdf.php");
        QCOMPARE(copy.field("mairie_nom"), townHall);
        // The commune has no fallback: when mairie_config is missing the copy carries "Entête" as
        // the town hall but an empty commune.
        QCOMPARE(copy.field("commune"), missing == "mairie_config" ? QString() : QString("Koudougou"));
    }

    // A stored value that is no longer in the list must not be lost or silently replaced when a
    // form is filled.
    void heldChoiceOutsideItemsIsShownAndKept() {
        ChoiceBox box;
        box.setItems({"A", "B"});
        // Giving items selects none of them; the box stays without a current entry until a value
        // is set.
        QCOMPARE(box.currentIndex(), -1);
        box.setValue("Z");
        QCOMPARE(box.currentText(), QString("Z"));
        QCOMPARE(box.value(), QString("Z"));
        // Placed after setValue, so it counts only what follows: a change of items must not pass
        // for a choice by the user.
        QSignalSpy chosen(&box, &ChoiceBox::chosen);
        box.setItems({"A", "C"});
        QCOMPARE(box.currentText(), QString("Z"));
        QCOMPARE(chosen.count(), 0);
        box.choose("C");
        QCOMPARE(box.value(), QString("C"));
        // Once "C" is chosen the outside value "Z" leaves no entry behind: only "A" and "C"
        // remain.
        QCOMPARE(box.count(), 2);
        box.choose("C");
        // Choosing "C" a second time signals again although the value is the same, hence one
        // signal for each choose().
        QCOMPARE(chosen.count(), 2);
    }

    // Scrolling the form with the wheel over a drop-down never changes what it holds.
    void wheelOverAnUnfocusedChoiceChangesNothing() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        auto* box = new ChoiceBox(&window);
        column->addWidget(other);
        column->addWidget(box);
        box->setItems({"Célibataire", "Marié", "Veuf"});
        box->setValue("Célibataire");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A widget has the focus only in an active window, so without this the wait on hasFocus()
        // could not end well.
        window.activateWindow();
        other->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(other->hasFocus(), 20000);
        QSignalSpy chosen(box, &ChoiceBox::chosen);
        // A vertical angle of -120 is one notch of the wheel downwards, which on an ordinary
        // focused drop-down could move "Célibataire" to "Marié".
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->value(), QString("Célibataire"));
        QCOMPARE(chosen.count(), 0);
        // Left unaccepted, the event can go on to a parent, so a form under the pointer still
        // scrolls.
        QVERIFY(!wheel.isAccepted());
    }

    // Validation looks at the text without its outer blanks, but the field keeps what was typed;
    // trimming the output is a separate request.
    void kitValidatorsJudgeTheTrimmedText() {
        QWidget owner;
        FormKit::Form f(&owner, Theme::primary);
        FormKit::FieldSpec nom;
        nom.key = "nom";
        nom.label = "Nom";
        nom.validator = FormKit::required("Nom requis");
        FormKit::FieldSpec libre;
        // No validator is given, so this field passes while empty and never shows an error.
        libre.key = "libre";
        f.add({nom, libre});
        f.setValue("nom", "   ");
        QVERIFY(!f.validate());
        QCOMPARE(fieldError(&owner, "nom"), QString("Nom requis"));
        QCOMPARE(fieldError(&owner, "libre"), QString());
        // The blanks around the name matter below: they must neither fail the validation nor
        // vanish from the field.
        f.setValue("nom", " Awa ");
        QVERIFY(f.validate());
        QCOMPARE(fieldError(&owner, "nom"), QString());
        // The pairs come in the order of the keys asked for, not the order in which the fields
        // were added, and the name keeps its blanks.
        QCOMPARE(f.fields({"libre", "nom"}), (Fields{{"libre", ""}, {"nom", " Awa "}}));
        // With true as second argument the same field goes out trimmed.
        QCOMPARE(f.fields({"nom"}, true), (Fields{{"nom", "Awa"}}));
    }

    // The judgment takes the declarant's place on screen only: the body still carries the
    // declarant, at position 26.
    void typeSwitchesSectionFour() {
        BirthWorld w;
        auto* page = w.openLoaded(false);
        checkJudgmentReplacesTheDeclarant(page);
        RETURN_IF_FAILED();
        const Fields body = page->saveFields();
        QCOMPARE(body.at(1).second, QString("Jugement"));
        QCOMPARE(body.at(26), qMakePair(QString("declarant_nom_prenoms"), QString("KONÉ Ali")));
    }

    void dateAlert_data() {
        QTest::addColumn<QString>("trigger"); // "month" or "year"
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message");
        // No year is given: 31 is wrong for November in any year, so the month alone is enough to
        // raise the alert.
        QTest::newRow("month chosen, 31 november") << "month"
                                                   << "31"
                                                   << "Novembre"
                                                   << ""
                                                   << "Le mois de Novembre ne compte que 30 jours.";
        // A day and a year with no month between them are incoherent, whatever the day.
        QTest::newRow("year left, month unknown") << "year"
                                                  << "12"
                                                  << "Inconnu"
                                                  << "2000"
                                                  << "Veuillez préciser le mois.";
        // 2023 is not a leap year, so February stops at 28 and the message names the year.
        QTest::newRow("year left, 29 feb 2023") << "year"
                                                << "29"
                                                << "Février"
                                                << "2023"
                                                << "En 2023, Février ne compte que 28 jours.";
        // 2024 is a leap year, so the same day and month as in the row above are accepted.
        QTest::newRow("coherent, no alert") << "year"
                                            << "29"
                                            << "Février"
                                            << "2024"
                                            << "";
        // Two spaces count as no day at all, so there is nothing to check against April.
        QTest::newRow("blank day, no alert") << "month"
                                             << "  "
                                             << "Avril"
                                             << ""
                                             << "";
    }
    // The alert has two ways in, choosing a month and leaving the year field; each row goes
    // through one of them.
    void dateAlert() {
        QFETCH(QString, trigger);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, message);
        BirthWorld w;
        auto* page = w.openLoaded(false);
        edit(page, "jour_naissance")->setText(day);
        edit(page, "annee_naissance")->setText(year);
        // Setting the month from code must raise no alert of its own: the list of shown titles
        // further down allows a single one.
        if (trigger == "year") choice(page, "mois_naissance")->setValue(month);
        QString shown;
        auto answer = [&shown](QDialog* d) {
            shown = d->findChild<QLabel*>("alerteMessage")->text();
            clickButton(d, "CORRIGER");
        };
        // Queued before the trigger because the alert opens inside the choose() or blur() call;
        // "shown" stays empty if none opens.
        Dialogs::answerNext(answer);
        if (trigger == "month")
            choice(page, "mois_naissance")->choose(month);
        else
            blur(edit(page, "annee_naissance"));
        QCOMPARE(shown, message);
        if (message.isEmpty()) {
            // With no alert the queued answer is still waiting, which proves that no dialog took
            // it. It is then cleared so that it cannot answer a dialog of a later row.
            QCOMPARE(Dialogs::pendingAnswers(), 1);
            Dialogs::clearTestState();
            return;
        }
        QCOMPARE(Dialogs::shownTitles(), QStringList{"Date incohérente"});
        // "CORRIGER" empties the day alone; the month and the year stay as entered.
        QCOMPARE(edit(page, "jour_naissance")->text(), QString());
        QCOMPARE(choice(page, "mois_naissance")->value(), month);
        QCOMPARE(edit(page, "annee_naissance")->text(), year);
    }

    // Closing the alert without "CORRIGER" leaves the day in place and does not silence the check.
    // Day 12 with the month still at "Inconnu" is enough to raise it, even with a blank year.
    void dateAlertClosedOtherwiseKeepsDayAndComesBack() {
        BirthWorld w;
        auto* page = w.openLoaded(false);
        edit(page, "jour_naissance")->setText("12");
        blur(edit(page, "annee_naissance")); // unanswered: rejected at once
        blur(edit(page, "annee_naissance"));
        QCOMPARE(Dialogs::shownTitles(), (QStringList{"Date incohérente", "Date incohérente"}));
        QCOMPARE(edit(page, "jour_naissance")->text(), QString("12"));
    }

    // The two rows stand on either side of the limit: a width of 700 already counts as wide.
    void layoutBreak_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("699 stacks") << 699 << true;
        QTest::newRow("700 side by side") << 700 << false;
    }
    void layoutBreak() {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        BirthWorld w;
        auto* page = w.openLoaded(false);
        w.stack.resize(width, 700);
        // The page takes its width from the stack that holds it, possibly later than resize(), so
        // it is awaited before isNarrow() is read.
        QTRY_COMPARE_WITH_TIMEOUT(page->width(), width, 20000);
        QCOMPARE(page->isNarrow(), narrow);
        QWidget* jour = page->findChild<QWidget*>("jour_naissanceBox");
        QWidget* mois = page->findChild<QWidget*>("mois_naissanceBox");
        QWidget* annee = page->findChild<QWidget*>("annee_naissanceBox");
        // Positions mean nothing until the boxes have been laid out, and a width above zero tells
        // that they have.
        QTRY_VERIFY_WITH_TIMEOUT(jour->width() > 0 && mois->width() > 0, 20000);
        if (narrow) {
            QTRY_VERIFY_WITH_TIMEOUT(mois->y() > jour->y() && annee->y() > mois->y(), 20000);
            QCOMPARE(mois->x(), jour->x());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(mois->x() > jour->x() && annee->x() > mois->x(), 20000);
            QCOMPARE(mois->y(), jour->y());
            // Sharing a width that does not divide evenly can leave one column a pixel wider.
            QVERIFY(qAbs(jour->width() - mois->width()) <= 1);
        }
        const QSize minimum = saveButton(page)->minimumSize();
        QCOMPARE(minimum, narrow ? QSize(120, 48) : QSize(150, 55));
    }

    void documentsCarryTheCurrentForm() {
        BirthWorld w;
        auto* page = w.openLoaded(false);
        edit(page, "nom_prenoms")->setText("ZONGO Awa");
        // Makes an answer that closes the document's dialog once a script with this prefix has
        // been asked for. The prefix is taken by copy because the inner function runs after this
        // one has returned.
        auto closeWhenAsked = [&w](QString prefix) {
            return [&w, prefix](QDialog* d) {
                QTRY_VERIFY_WITH_TIMEOUT(
                    std::any_of(w.server.requests().cbegin(), w.server.requests().cend(),
                                [&](const RecordedRequest& r) { return r.script.startsWith(prefix); }),
                    20000);
                d->reject();
            };
        };
        Dialogs::answerNext(closeWhenAsked("apercu_naissance_pdf.php"));
        page->findChild<QAbstractButton*>("copieButton")->click();
        const RecordedRequest copy = w.server.last("apercu_naissance_pdf.php");
        QCOMPARE(copy.field("nom_prenoms"), QString("ZONGO Awa"));
        // Nobody chose an officer in this test: the copy carries the one the screen opened with.
        QCOMPARE(copy.field("officier_nom"), QString("ZONGO Ali"));

        // Forgets the copy's request, so that the count of 1 below is the extract's alone.
        w.server.clearRequests();
        Dialogs::answerNext(closeWhenAsked("modele"));
        page->findChild<QAbstractButton*>("extraitButton")->click();
        QCOMPARE(w.server.requests().size(), 1);
        QCOMPARE(w.server.requests().first().field("nom_prenoms"), QString("ZONGO Awa"));
        // Documents never save.
        QCOMPARE(w.server.count(kSave), 0);
    }
};

VELTARO_TEST_MAIN(TestNouvelleNaissance)
#include "test_nouvelle_naissance.moc"
