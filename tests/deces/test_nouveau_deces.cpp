// The new death act screen against a fake server: opening state, what the form does as it is filled,
// and the moments of the date check.
#include "death_world.h"
#include "screen_test_base.h"
#include "test_registry.h"

#include "app/my_app.h"
#include "widgets/theme.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>

using namespace NewDeath;

// Each test builds a DeathWorld, opens the page from it, then sets fields as a user would and
// reads the result from the widgets, from the recorded dialogs or from the body that saveFields()
// returns. Body positions are checked by index, so the order of the keys is part of what is
// tested. Answers to dialogs have to be armed before the action that raises them.
class TestNouveauDeces : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    void openingState_data() { addArchiveRows(); }
    void openingState() {
        QFETCH(bool, archive);
        DeathWorld w;
        auto* page = w.openPage(archive);
        QCOMPARE(page->objectName(), QString("NouveauDecesPage"));
        // This test opens the page without waiting for its load, so it has to wait here before
        // reading anything the load fills in; the others call openLoaded.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(page->findChild<QLabel*>("appBarTitle")->text(),
                 archive ? QString("SAISIE DES ARCHIVES : DÉCÈS") : QString("ENREGISTREMENT D'UN DÉCÈS"));
        QCOMPARE(page->colour(), archive ? QColor(0x37, 0x47, 0x4F) : QColor(0xB7, 0x1C, 0x1C));
        // A current act opens with a number to complete, such as "0000/2025" in 2025. An archive
        // opens empty, as its year is not the current one by default.
        QCOMPARE(edit(page, "identifiant_acte")->text(),
                 archive ? QString() : "0000/" + QString::number(QDate::currentDate().year()));
        QCOMPARE(edit(page, "date_impression")->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        // The letterhead name, not the town-hall row's.
        QCOMPARE(edit(page, "jugement_tribunal")->text(), QString("Tribunal Départemental de Koudougou (entête)"));
        QCOMPARE(choice(page, "centre_etat_civil")->items(), (QStringList{"Centre principal", "Centre secondaire"}));
        QCOMPARE(choice(page, "centre_etat_civil")->value(), QString("Centre principal"));
        QCOMPARE(choice(page, "type_acte")->value(), QString("Déclaration"));
        QCOMPARE(choice(page, "sexe")->value(), QString("Masculin"));
        QCOMPARE(choice(page, "mois_deces")->value(), QString("Inconnu"));
        // Thirteen entries are the twelve months and "Inconnu", the opening value.
        QCOMPARE(choice(page, "mois_deces")->count(), 13);
        QCOMPARE(choice(page, "situation_matrimoniale")->value(), QString("Célibataire"));
        QVERIFY(!edit(page, "date_mariage")->isVisible());
        checkOpeningOfficer(page, archive, kDelegue);
        // A failed check inside a helper leaves just the helper, so the test has to stop itself
        // here.
        RETURN_IF_FAILED();
        QCOMPARE(visibleSectionTitles(page),
                 (QStringList{"1. RÉFÉRENCES DE L'ACTE", "2. LE DÉFUNT", "3. LES PARENTS DU DÉFUNT", "4. DÉCLARANT",
                              "5. SIGNATURE ET IMPRESSION"}));
        QCOMPARE(button(page, "extraitButton")->text(), QString("EXTRAIT"));
        QCOMPARE(button(page, "copieButton")->text(), QString("COPIE"));
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
        auto* save = qobject_cast<FormKit::ActionButton*>(button(page, "saveButton"));
        QCOMPARE(save->colour(), archive ? QColor(0x60, 0x7D, 0x8B) : Theme::primary);
        // The layout row is optional. The empty Row turns a missing one into 0, which fails the
        // comparison plainly.
        QCOMPARE(page->layoutRow().value_or(Row()).value("id").toInt(), 2);
    }

    void emptyTablesGiveEmptyChoices() {
        DeathWorld w("Administrateur", false, Settings::None, false);
        auto* page = w.openLoaded(false);
        QCOMPARE(choice(page, "centre_etat_civil")->count(), 0);
        QCOMPARE(choice(page, "centre_etat_civil")->currentText(), QString());
        QCOMPARE(choice(page, "officier_nom")->count(), 0);
        QCOMPARE(choice(page, "officier_qualite")->currentText(), QString());
        // With nothing to choose, the keys are still in the body at their usual places, with empty
        // text.
        const Fields body = page->saveFields();
        QCOMPARE(body.at(5), qMakePair(QString("centre_etat_civil"), QString()));
        QCOMPARE(body.at(37), qMakePair(QString("officier_nom"), QString()));
        QCOMPARE(body.at(38), qMakePair(QString("officier_qualite"), QString()));
        QVERIFY(!page->layoutRow().has_value());
        // No centre to choose: the save is refused under the field and nothing is sent.
        button(page, "saveButton")->click();
        QCOMPARE(fieldError(page, "centre_etat_civil"), QString("Centre requis"));
        QVERIFY(!page->isSaving());
        // A short wait gives a request sent by mistake the time to reach the server; counting
        // straight after the click could miss it.
        QTest::qWait(50);
        QCOMPARE(w.server.count(kVerif) + w.server.count(kSave), 0);
    }

    void loadFailureKeepsWhatWasRead() {
        DeathWorld w;
        // The town hall, the settings and the centres are read, then the signatories' table is missing.
        w.db()->exec("DROP TABLE signataires");
        // Announced before the page is opened, because the message comes during the load. Qt Test
        // also fails the test if the message never arrives, so this checks that the failure is
        // logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Erreur SQLite Décès: "));
        auto* page = w.openLoaded(false);
        QCOMPARE(choice(page, "centre_etat_civil")->items(), (QStringList{"Centre principal", "Centre secondaire"}));
        QCOMPARE(choice(page, "officier_nom")->count(), 0);
        QCOMPARE(choice(page, "officier_qualite")->currentText(), QString());
        QCOMPARE(edit(page, "jugement_tribunal")->text(), QString("Tribunal Départemental de Koudougou (entête)"));
        // What was read before the failure stays: the documents carry the town hall's row.
        QCOMPARE(page->layoutRow().value_or(Row()).value("id").toInt(), 2);
        QCOMPARE(page->_buildPdfBody().first(), qMakePair(QString("mairie_nom"), QString("Mairie de Koudougou")));
        // The officer could not be filled in and the save still goes through: unlike the centre,
        // the officer is not required.
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
    }

    void marriageRowFollowsTheSituation() {
        DeathWorld w;
        auto* page = w.openLoaded(false);
        QStringList shown;
        // Goes through the list the page itself offers, so a situation added later is covered too
        // and fails below if it shows the marriage row unexpectedly.
        for (const QString& s : choice(page, "situation_matrimoniale")->items()) {
            choice(page, "situation_matrimoniale")->choose(s);
            QCOMPARE(edit(page, "nom_epoux_se")->isVisible(), edit(page, "date_mariage")->isVisible());
            if (edit(page, "date_mariage")->isVisible()) shown << s;
        }
        QCOMPARE(shown, (QStringList{"Marié", "Mariée"}));
        // Hidden, its texts are still sent.
        edit(page, "nom_epoux_se")->setText("KONÉ Issa");
        QCOMPARE(page->saveFields().at(19), qMakePair(QString("nom_epoux_se"), QString("KONÉ Issa")));
    }

    void judgmentStillSendsTheDeclarant() {
        DeathWorld w;
        auto* page = w.openLoaded(false);
        checkJudgmentReplacesTheDeclarant(page);
        RETURN_IF_FAILED();
        edit(page, "jugement_num")->setText("J-4");
        const Fields body = page->saveFields();
        QCOMPARE(body.at(1).second, QString("Jugement"));
        // The declarant's name was entered before this point, not by this test, and stays in the
        // body beside the judgment number although its section has been replaced.
        QCOMPARE(body.at(32), qMakePair(QString("declarant_nom_prenoms"), QString("KONÉ Ali")));
        QCOMPARE(body.at(34), qMakePair(QString("jugement_num"), QString("J-4")));
    }

    // The moments of the check on the screen; the rules' messages are tested with the rules.
    void dateCheckMoments_data() {
        // Each row gives the action, the month, the day, the year and then the alerts expected; a
        // row without a list expects none.
        addDateMomentColumns();
        // Keys typed are never judged: an alert open under the typing would take the next keys.
        addDateMomentRow("31 typed in Avril: it waits for the day to be left", "type-day", "Avril", "31", "");
        addDateMomentRow("31 left in Avril", "leave-day", "Avril", "31", "",
                         {"Le mois de Avril ne compte que 30 jours."});
        addDateMomentRow("05 typed: the lone 0 raises nothing", "type-day", "Mars", "05", "");
        addDateMomentRow("day typed before the month: it waits for the month", "type-day", "Inconnu", "12", "");
        addDateMomentRow("day typed before the month, then left: still waiting", "leave-day", "Inconnu", "12", "");
        // The year was given first: leaving the day is the last moment to say the month is missing.
        addDateMomentRow("day left before the month, the year given", "leave-day", "Inconnu", "12", "2025",
                         {"Veuillez préciser le mois."});
        addDateMomentRow("day typed before the month, the year given: still waiting", "type-day", "Inconnu", "12",
                         "2025");
        addDateMomentRow("day before the month, year left", "leave-year", "Inconnu", "12", "1990",
                         {"Veuillez préciser le mois."});
        addDateMomentRow("a lone 0 left", "leave-day", "Mars", "0", "", {"Le jour doit être compris entre 1 et 31."});
        addDateMomentRow("Inconnu chosen again", "choose-month", "Inconnu", "12", "", {"Veuillez préciser le mois."});
        // 2024 is a leap year, so February has 29 days and 30 is one too many. Choosing the month
        // is enough to raise the alert.
        addDateMomentRow("Février chosen, year 2024", "choose-month", "Février", "30", "2024",
                         {"En 2024 (bissextile), Février compte 29 jours."});
        // 1900 divides by 4 and by 100 but not by 400, so it is not a leap year and 29 is refused.
        addDateMomentRow("year left", "leave-year", "Février", "29", "1900",
                         {"En 1900, Février ne compte que 28 jours."});
        // Without a year, 29 February may exist, so nothing is raised.
        addDateMomentRow("empty year left", "leave-year", "Février", "29", "");
        // Both the day and the month are at fault here; the range of the day is reported first and
        // is the only alert.
        addDateMomentRow("day left: the whole check", "leave-day", "Inconnu", "40", "",
                         {"Le jour doit être compris entre 1 et 31."});
        // 30 February is impossible in any year, yet typing the year stays silent: the check waits
        // until the field is left.
        addDateMomentRow("year typed: no check", "type-year", "Février", "30", "2023");
    }
    void dateCheckMoments() {
        const DateMoment m = fetchDateMoment();
        DeathWorld w;
        auto* page = w.openLoaded(false);
        QStringList shown;
        // No row expects more than one alert. Arming four answers lets a repeated alert be
        // recorded and fail the comparison instead of going unanswered.
        for (int i = 0; i < 4; ++i)
            Dialogs::answerNext([&shown](QDialog* d) {
                shown << d->findChild<QLabel*>("alerteMessage")->text();
                // A click beside the alert closes it: the day stays.
                QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2));
                // If the click did not close the alert, it is closed by force so the test can go
                // on, and the marker text makes the comparison below fail.
                if (d->isVisible()) {
                    shown << "<still open after a click beside it>";
                    d->done(QDialog::Rejected);
                }
            });
        enterDate(page, {"jour_deces", "mois_deces", "annee_deces"}, m);
        QCOMPARE(shown, m.alerts);
        for (const QString& title : Dialogs::shownTitles())
            QCOMPARE(title, QString("Date incohérente"));
        QCOMPARE(edit(page, "jour_deces")->text(), m.day);
        // At least three of the four armed answers are unused; they hold a reference to this
        // test's local list and must not survive into the next row.
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
    }

    void corrigerEmptiesOnlyTheDay() {
        DeathWorld w;
        auto* page = w.openLoaded(false);
        choice(page, "mois_deces")->choose("Avril");
        edit(page, "annee_deces")->setText("2020");
        Dialogs::answerNextWithButton("CORRIGER");
        QTest::keyClicks(edit(page, "jour_deces"), "31");
        QCOMPARE(Dialogs::shownTitles(), QStringList{});
        // Return ends the editing of the field, which is the moment the check runs; the typing
        // just before raised nothing.
        QTest::keyClick(edit(page, "jour_deces"), Qt::Key_Return);
        QCOMPARE(Dialogs::shownTitles(), QStringList{"Date incohérente"});
        // "CORRIGER" empties the day, whereas closing the alert by a click beside it, as in the
        // test above, leaves the day in place.
        QCOMPARE(edit(page, "jour_deces")->text(), QString());
        QCOMPARE(choice(page, "mois_deces")->value(), QString("Avril"));
        QCOMPARE(edit(page, "annee_deces")->text(), QString("2020"));
        // The save refuses the impossible day under "Jour", without an alert, and sends nothing.
        edit(page, "jour_deces")->setText("31");
        button(page, "saveButton")->click();
        QCoreApplication::processEvents();
        QCOMPARE(fieldError(page, "jour_deces"), QString("Date invalide"));
        QVERIFY(!page->isSaved());
        // The one title is still the alert raised by Return earlier in this test.
        QCOMPARE(Dialogs::shownTitles().size(), 1);
    }
};

// As the class lives in this .cpp file, its moc output is included below the class, where the full
// declaration is visible.
VELTARO_TEST_MAIN(TestNouveauDeces)
#include "test_nouveau_deces.moc"
