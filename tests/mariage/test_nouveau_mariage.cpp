// The new marriage act screen against a fake server: opening in both modes, the tabs and their layout, the date
// check's moments, the re-casing and the officer rule, the checks before the save, the save's body and outcomes,
// and the copy and extract.
#include "canned.h"
#include "faults.h"
#include "new_act_checks.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"
#include "waits.h"

#include "machinery/screen_factory.h"
#include "screens/mariage/nouveau_mariage.h"
#include "screens/registres/form_tabs.h"
#include "services/marriage_rules.h"
#include "widgets/document_preview.h"
#include "widgets/theme.h"

#include <QDate>
#include <QTabBar>
#include <QTest>

using FormKit::ChoiceBox;

namespace {

const QString kSave = QStringLiteral("save_nouveau_mariage.php");
const QString kNewCopy = QStringLiteral("apercu_mariage_pdf.php");
const QString kOfficier = QStringLiteral("Officier d'Etat Civil");
// One of the two qualities used here. ZONGO's row carries exactly this text, while SANOU's says
// "Officier de l'Etat Civil Délégué", and that small difference is what the officer rule tests
// rest on.
const QString kNewDelegue = QStringLiteral("Officier d'Etat Civil Délégué");
// The order matters: a position in this list is also the tab index, so VALIDATION is 4 and
// refusedValidationSendsNothing looks up the tab name in a notice with kTabs.at(tab).
const QStringList kTabs{"GÉNÉRAL", "ÉPOUX", "ÉPOUSE", "TÉMOINS", "VALIDATION"};

// Prepares town hall 7 with its answers and local rows before any page exists. Tests that need
// another answer replace it after construction, before they press the button.
struct MarriageWorld : AdminWorld {
    explicit MarriageWorld(bool signatories = true) : AdminWorld(7) {
        Params::nomMairieEntete = QStringLiteral("Koudougou (entête)");
        server.setJsonText(kSave, R"({"status":"success","message":"ok","id_mariage":41})");
        server.setAnswer(kNewCopy, FakeAnswer{200, "%PDF-1.4 copie", "application/pdf"});
        server.setAnswer("modele3_mariage_A5.php", FakeAnswer{200, "%PDF-1.4 extrait", "application/pdf"});
        Database* d = db();
        d->insertOrReplace("mairie_config", {{"mairie_id", 7},
                                             {"nom_mairie", "Mairie de Koudougou"},
                                             {"region", "Centre-Ouest"},
                                             {"province", "Boulkiemdé"},
                                             {"departement", "Koudougou"},
                                             {"commune", "Koudougou"}});
        // The untidy values are deliberate input: " a5 " with "Modèle 3" must still lead to
        // modele3_mariage_A5.php, the margin 25.0 must be sent as "25.0" and the logo flag 0 as
        // "false".
        d->insertOrReplace("extrait_config", {{"id", 4},
                                              {"mairie_id", 7},
                                              {"format_extrait", " a5 "},
                                              {"modele_selectionne", "Modèle 3"},
                                              {"marge_haut", 25.0},
                                              {"afficher_logo", 0}});
        // Stopping here leaves the officer list empty, which the rows without signatories in
        // opening() check.
        if (!signatories) return;
        // Insertion order counts: opening() expects ZONGO first in the list, and the first officer
        // is the one a new act preselects.
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", kNewDelegue}, {"mairie_id", 7}});
        d->insertOrReplace("signataires",
                           {{"nom", "SANOU Léa"}, {"fonction", "Officier de l'Etat Civil Délégué"}, {"mairie_id", 7}});
    }

    // Creates the page by its registered name, puts it on the navigation stack and returns it once
    // loaded, so a test can read prefilled fields at once. The archive flag travels as the
    // isArchive argument.
    NouveauMariagePage* openPage(bool archive) {
        auto* page =
            qobject_cast<NouveauMariagePage*>(ScreenFactory::create("NouveauMariagePage", {{"isArchive", archive}}));
        nav.open(page);
        return ScreenKit::waitLoaded(page);
    }
};

// Lets free functions and dialog lambdas call the static helpers that the test class gets by
// inheritance.
struct Kit : ScreenKit {};

using NewActChecks::addDateMomentColumns;
using NewActChecks::addDateMomentRow;
using NewActChecks::blur;
using NewActChecks::DateMoment;
using NewActChecks::enterDate;
using NewActChecks::fetchDateMoment;

QWidget* bottomBar(QWidget* page) {
    return page->findChild<QWidget*>("bottomBar");
}

// What a valid act needs, typed like the agent.
void fillValid(QWidget* page) {
    // The spaces around day and year are there for saveBody: the raw fields must go out as " 5 "
    // and " 2025 ", while the computed date must still be 2025-03-05.
    Kit::type(page, "jour_mariage", " 5 ");
    Kit::choice(page, "mois_mariage")->choose("Mars");
    Kit::type(page, "annee_mariage", " 2025 ");
    Kit::type(page, "epoux_nom_prenoms", "OUÉDRAOGO Jean");
    Kit::type(page, "epouse_nom_prenoms", "KONÉ Awa");
}

// Collects the date alerts' texts and closes each as asked.
struct Alerts {
    QStringList messages;
    QStringList titles;
    // Queues n answers, so call it before the action that may open an alert. Each queued lambda
    // keeps a pointer to this object, which must therefore outlive any alert it could still
    // answer.
    void expect(int n, bool corriger) {
        for (int i = 0; i < n; ++i)
            Dialogs::answerNext([this, corriger](QDialog* d) {
                messages << d->findChild<QLabel*>("alerteMessage")->text();
                titles << d->windowTitle();
                // The two ways out differ for the day field: the button empties it, closing the
                // dialog leaves it as typed.
                if (corriger)
                    d->findChild<QPushButton*>("corrigerButton")->click();
                else
                    d->reject();
            });
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one of the same name. Every run builds its own world, so no page or server count carries over.
// Q_OBJECT in a .cpp needs the .moc include at the end, or the class would not link.
class TestNouveauMariage : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test and every data row. Some tests queue more dialog answers
    // than they use, and a leftover one must not answer a dialog of the next row.
    void cleanup() { Dialogs::clearTestState(); }

    void opening_data() {
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("signatories");
        QTest::newRow("new act with signatories") << false << true;
        QTest::newRow("new act without signatories") << false << false;
        QTest::newRow("archive with signatories") << true << true;
        QTest::newRow("archive without signatories") << true << false;
    }
    void opening() {
        QFETCH(bool, archive);
        QFETCH(bool, signatories);
        MarriageWorld w(signatories);
        auto* page = w.openPage(archive);
        QCOMPARE(title(page), archive ? QString("ARCHIVE : MARIAGE") : QString("NOUVEAU MARIAGE"));
        // A new act is prefilled with number 0000 and the current year, for example "0000/2025" in
        // 2025; an archive act starts empty.
        QCOMPARE(textOf(page, "identifiant_acte"),
                 archive ? QString() : "0000/" + QString::number(QDate::currentDate().year()));
        QCOMPARE(textOf(page, "date_impression"), QDate::currentDate().toString("dd/MM/yyyy"));
        QCOMPARE(choice(page, "mois_mariage")->value(), QString("Janvier"));
        // Nothing chosen shows nothing and sends nothing.
        QCOMPARE(choice(page, "regime_matrimonial")->value(), QString());
        QCOMPARE(choice(page, "regime_matrimonial")->currentText(), QString());
        QCOMPARE(choice(page, "temoin_epoux_sexe")->value(), QString("M"));
        const QStringList officers = signatories ? QStringList{"ZONGO Ali", "SANOU Léa"} : QStringList{};
        QCOMPARE(choice(page, "officier_nom")->items(), officers);
        // Both conditions are needed: an archive act still lists the officers but picks none, and
        // a new act without signatories has none to pick. The quality follows the same rule as the
        // name.
        const bool preselected = signatories && !archive;
        QCOMPARE(choice(page, "officier_nom")->value(), preselected ? QString("ZONGO Ali") : QString());
        QCOMPARE(choice(page, "officier_qualite")->value(), preselected ? kNewDelegue : QString());
        QCOMPARE(choice(page, "officier_qualite")->currentText(), preselected ? kNewDelegue : QString());

        auto* tabs = page->findChild<QTabBar*>("tabBar");
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, kTabs);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void bottomBarOnlyOnValidation() {
        MarriageWorld w;
        auto* page = w.openPage(false);
        auto* tabs = page->findChild<QTabBar*>("tabBar");
        for (int i = 0; i < kTabs.size(); ++i) {
            tabs->setCurrentIndex(i);
            // Index 4 is VALIDATION, the last tab. isVisible() also depends on the parents being
            // shown, so this works only because the page is really open on the stack.
            QCOMPARE(bottomBar(page)->isVisible(), i == 4);
        }
        QCOMPARE(page->findChild<QPushButton*>("extraitButton")->text(), QString("EXTRAIT"));
        QCOMPARE(page->findChild<QPushButton*>("copieButton")->text(), QString("COPIE"));
        QCOMPARE(page->findChild<QPushButton*>("saveButton")->text(), QString("ENREGISTRER"));
        // Switching tabs keeps what was typed.
        type(page, "epoux_profession", "Cultivateur");
        // The field is filled while VALIDATION is still current, then the page goes through two
        // other tabs to show that a change of tab does not rebuild the form.
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
        QCOMPARE(textOf(page, "epoux_profession"), QString("Cultivateur"));
    }

    void rowsStackAt800() {
        MarriageWorld w;
        auto* page = w.openPage(false);
        // 801 and 800 sit on each side of the limit, and 800 itself counts as narrow. Going on to
        // 1000 and then 600 crosses the limit in both directions, so a layout that stacks once and
        // never unstacks would fail.
        for (int width : {801, 800, 1000, 600}) {
            w.stack.resize(width, 700);
            // The new width reaches the page through the event loop, so it is awaited before the
            // layout is read.
            QTRY_COMPARE(page->width(), width);
            QCOMPARE(page->isStacked(), width <= 800);
            // findChildren searches the whole tree, so rows on tabs that are not current must
            // follow the width too.
            for (FormKit::ResponsiveRow* row : page->findChildren<FormKit::ResponsiveRow*>())
                QCOMPARE(row->isNarrow(), width <= 800);
            // The bottom bar's buttons keep their full size on a narrow window.
            for (const char* name : {"extraitButton", "copieButton", "saveButton"}) {
                const QSize least = page->findChild<QPushButton*>(name)->minimumSize();
                QVERIFY2(least.width() >= 150 && least.height() >= 55, name);
            }
        }
    }

    void identifierTapClearsOnlyThePrefill() {
        MarriageWorld w;
        auto* page = w.openPage(false);
        // The first click must empty the prefilled number. The second, after typing, must leave
        // "0012/2025" alone, so the page has to tell its own prefill from the agent's text.
        QTest::mouseClick(edit(page, "identifiant_acte"), Qt::LeftButton);
        QCOMPARE(textOf(page, "identifiant_acte"), QString());
        QTest::keyClicks(edit(page, "identifiant_acte"), "0012/2025");
        QTest::mouseClick(edit(page, "identifiant_acte"), Qt::LeftButton);
        QCOMPARE(textOf(page, "identifiant_acte"), QString("0012/2025"));
    }

    // Each row gives the moment, the month, the day, the year and the alerts expected, with no
    // alert when the last part is left out. An empty year means the year is not known yet.
    void dateCheckMoments_data() {
        addDateMomentColumns();
        const QString range = QStringLiteral("Le jour doit être compris entre 1 et 31.");
        // Keys typed are never judged: an alert open under the typing would take the next keys.
        addDateMomentRow("31 typed in Avril: it waits for the day to be left", "type-day", "Avril", "31", "");
        addDateMomentRow("31 left in Avril", "leave-day", "Avril", "31", "", {"Ce mois ne compte que 30 jours."});
        addDateMomentRow("05 typed: the lone 0 waits", "type-day", "Mars", "05", "");
        // 0, 03, 031: each reads as a day of the month, none alerts (the save judges how many digits it has).
        addDateMomentRow("031 typed in Mai", "type-day", "Mai", "031", "");
        // 031 reads as 31 and Mai has 31 days, so leaving the field raises nothing.
        addDateMomentRow("031 typed and left", "leave-day", "Mai", "031", "");
        addDateMomentRow("a letter typed: it waits too", "type-day", "Mars", "a", "");
        addDateMomentRow("a letter left", "leave-day", "Mars", "a", "", {range});
        addDateMomentRow("a lone 0 left", "leave-day", "Mars", "0", "", {range});
        // Without a year, Février is allowed its longest length, 29 days, so only 30 and above can
        // be refused at this point.
        addDateMomentRow("Février chosen after 30", "choose-month", "Février", "30", "",
                         {"Février ne peut pas dépasser 29 jours."});
        // 29 passes while the year is empty, but 2023 is not a leap year, so leaving the year
        // field brings the limit down to 28.
        addDateMomentRow("year 2023 left", "leave-year", "Février", "29", "2023", {"Février 2023 a 28 jours."});
        // Focus is lost here because the whole window goes inactive, not because the agent moved
        // on, so the same 29 Février 2023 must stay silent.
        addDateMomentRow("window deactivated: no check", "deactivate-year", "Février", "29", "2023");
        addDateMomentRow("year typed: no check", "type-year", "Février", "29", "2023");
    }
    void dateCheckMoments() {
        const DateMoment m = fetchDateMoment();
        MarriageWorld w;
        auto* page = w.openPage(false);
        Alerts shown;
        // No row expects more than one alert, yet three answers are queued: a surplus alert is
        // then recorded and fails the comparison of messages instead of staying open.
        shown.expect(3, false);
        enterDate(page, {"jour_mariage", "mois_mariage", "annee_mariage"}, m);
        QCOMPARE(shown.messages, m.alerts);
        for (const QString& t : shown.titles)
            QCOMPARE(t, QString("Erreur Date"));
        // Closed beside its button, the alert leaves the day as typed.
        QCOMPARE(textOf(page, "jour_mariage"), m.day);
    }

    void corrigerEmptiesTheDayWithoutANewCheck() {
        MarriageWorld w;
        auto* page = w.openPage(false);
        choice(page, "mois_mariage")->choose("Avril");
        Alerts shown;
        // Two answers are queued for one expected alert. Emptying the day could itself trigger a
        // check, and the one answer still pending at the end proves that it did not.
        shown.expect(2, true);
        QTest::keyClicks(edit(page, "jour_mariage"), "31");
        QCOMPARE(shown.messages, QStringList{}); // keys typed are not judged
        // Return counts as finishing the field, so this is the moment 31 is judged against the 30
        // days of Avril.
        QTest::keyClick(edit(page, "jour_mariage"), Qt::Key_Return);
        QCOMPARE(shown.messages, QStringList{"Ce mois ne compte que 30 jours."});
        QCOMPARE(textOf(page, "jour_mariage"), QString());
        QCOMPARE(choice(page, "mois_mariage")->value(), QString("Avril"));
        QCOMPARE(Dialogs::pendingAnswers(), 1);
    }

    void nameFieldsAreRecased_data() {
        QTest::addColumn<QString>("key");
        for (const char* k : {"epoux_nom_prenoms", "epoux_pere_nom", "epoux_mere_nom", "epouse_nom_prenoms",
                              "epouse_pere_nom", "epouse_mere_nom", "temoin_epoux_nom", "temoin_epouse_nom"})
            QTest::newRow(k) << QString(k);
    }
    void nameFieldsAreRecased() {
        QFETCH(QString, key);
        MarriageWorld w;
        auto* page = w.openPage(false);
        type(page, key, "  ouédraogo   marie claire");
        blur(edit(page, key));
        // The first word becomes upper case and the others get a capital. Leading spaces go, but
        // the run of three spaces between words stays as typed.
        QCOMPARE(textOf(page, key), QString("OUÉDRAOGO   Marie Claire"));
        type(page, key, "   ");
        blur(edit(page, key));
        // A text made only of spaces has no word to re-case and is left untouched.
        QCOMPARE(textOf(page, key), QString("   "));
        // Other fields keep their case.
        type(page, "epoux_profession", "cultivateur  bio");
        blur(edit(page, "epoux_profession"));
        QCOMPARE(textOf(page, "epoux_profession"), QString("cultivateur  bio"));
    }

    void officerRuleOnAPick() {
        MarriageWorld w;
        // An archive page starts with no officer, so the first pick is the first thing to set the
        // quality.
        auto* page = w.openPage(true);
        choice(page, "officier_nom")->choose("SANOU Léa");
        // The birth register's wording is not this register's: the first quality.
        QCOMPARE(choice(page, "officier_qualite")->value(), kOfficier);
        // The quality can be changed by hand after a pick, but the next pick of an officer sets it
        // again: the last step below goes from this value back to the first quality.
        choice(page, "officier_qualite")->choose(kNewDelegue);
        QCOMPARE(choice(page, "officier_qualite")->value(), kNewDelegue);
        choice(page, "officier_nom")->choose("ZONGO Ali");
        QCOMPARE(choice(page, "officier_qualite")->value(), kNewDelegue);
        choice(page, "officier_nom")->choose("SANOU Léa");
        QCOMPARE(choice(page, "officier_qualite")->value(), kOfficier);
    }

    void saveBody_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("new act") << false;
        QTest::newRow("archive, nothing picked") << true;
    }
    void saveBody() {
        QFETCH(bool, archive);
        MarriageWorld w;
        auto* page = w.openPage(archive);
        fillValid(page);
        type(page, "epoux_domicile", " Secteur 4 ");
        choice(page, "temoin_epouse_sexe")->choose("F");
        page->setCurrentTab(4);
        press(page, "saveButton");
        QVERIFY(w.server.waitForRequest(kSave));
        const RecordedRequest r = w.server.last(kSave);
        // The body must hold exactly the agreed keys, so a field added to the form must also be
        // added to MarriageRules::saveKeys() or this fails.
        QCOMPARE(r.fieldKeys(), MarriageRules::saveKeys());
        QCOMPARE(r.field("mairie_id"), QString("7"));
        QCOMPARE(r.field("jour_mariage"), QString(" 5 "));
        QCOMPARE(r.field("annee_mariage"), QString(" 2025 "));
        // The save sends the date as year-month-day, built from " 5 ", Mars and " 2025 ". The copy
        // sends the same date as 05/03/2025.
        QCOMPARE(r.field("date_mariage"), QString("2025-03-05"));
        QCOMPARE(r.field("epoux_domicile"), QString(" Secteur 4 "));
        QCOMPARE(r.field("regime_matrimonial"), QString());
        QCOMPARE(r.field("temoin_epoux_sexe"), QString("M"));
        QCOMPARE(r.field("temoin_epouse_sexe"), QString("F"));
        QCOMPARE(r.field("officier_nom"), archive ? QString() : QString("ZONGO Ali"));
        QCOMPARE(r.field("officier_qualite"), archive ? QString() : kNewDelegue);
        QCOMPARE(r.field("identifiant_acte"),
                 archive ? QString() : "0000/" + QString::number(QDate::currentDate().year()));
        QCOMPARE(r.field("is_archive"), archive ? QString("true") : QString("false"));
        // The print date is shown on the page but is not part of the saved act.
        QVERIFY(!r.fieldKeys().contains("date_impression"));
    }

    // Each row breaks one field of an otherwise valid act dated 28 Février 2023, and names the tab
    // that holds it and the message under it.
    void refusedValidationSendsNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("message");
        QTest::newRow("GÉNÉRAL: 29 Février 2023") << "jour_mariage"
                                                  << "29" << 0 << "Février 2023 a 28 jours.";
        // 005 would read as a valid day 5, so this shows that the save counts digits, which the
        // check on leaving the field does not.
        QTest::newRow("GÉNÉRAL: a day of three digits") << "jour_mariage"
                                                        << "005" << 0 << "Jour sur 1 ou 2 chiffres";
        QTest::newRow("GÉNÉRAL: a year of two digits") << "annee_mariage"
                                                       << "23" << 0 << "Année sur 4 chiffres";
        // Two spaces count as no name, the same as an empty field.
        QTest::newRow("ÉPOUX: no name") << "epoux_nom_prenoms"
                                        << "  " << 1 << "Requis";
        QTest::newRow("ÉPOUSE: no name") << "epouse_nom_prenoms"
                                         << "" << 2 << "Requis";
    }
    void refusedValidationSendsNothing() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, tab);
        QFETCH(QString, message);
        MarriageWorld w;
        auto* page = w.openPage(false);
        fillValid(page);
        // Sets the valid base date first; the row's own value then overwrites a single field, so
        // the error can come from nowhere else.
        choice(page, "mois_mariage")->setValue("Février");
        type(page, "annee_mariage", "2023");
        type(page, "jour_mariage", "28");
        type(page, key, value);
        page->setCurrentTab(4);
        press(page, "saveButton");
        // The press happens on VALIDATION, so the page itself must have moved to the tab with the
        // faulty field.
        QCOMPARE(page->currentTab(), tab);
        QCOMPARE(fieldError(page, key), message);
        QCOMPARE(lastNoticeText(), "❌ Erreur: champs à corriger dans l'onglet " + kTabs.at(tab));
        QCOMPARE(Notices::last().color, Theme::error);
        QVERIFY(!page->isSaving());
        // A count of zero means something only once the network is quiet; a request still on its
        // way would be missed.
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(kSave), 0);
        // Qt gives keyboard focus only in an active window, so the test accepts no focus when the
        // window is not active, as may happen on a machine without a real desktop.
        QVERIFY(QTest::qWaitFor([&] { return edit(page, key)->hasFocus() || !page->window()->isActiveWindow(); }));
    }

    void saveFaults_data() { addFaultRows(); }
    void saveFaults() {
        QFETCH(QString, fault);
        // Maps each shared fault to the error text expected. An empty text means the save must
        // count as done. A fault missing from the map fails the check below rather than passing
        // unnoticed.
        const QHash<QString, QString> expected{
            {"unreachable", "Connexion refusée par le serveur"},
            // The save has no time-out: the late answer is taken.
            {"timeout", ""},
            {"http500_html", "Erreur HTTP 500"},
            {"empty_body", "Le serveur a renvoyé une réponse vide."},
            {"not_json", "Réponse invalide du serveur"},
            {"json_null", "Réponse invalide du serveur"},
            {"json_array", "Réponse invalide du serveur"},
            {"json_wrong_kinds", "Erreur PHP"},
            {"status_error_no_message", "Erreur PHP"},
            {"http500_json", "Erreur serveur"},
            // The save reads no id it needs: an odd success is the server's word that the act is stored.
            {"success_id_empty", ""},
            {"success_id_zero", ""},
            {"success_id_true", ""},
            {"success_id_list", ""},
            {"success_wrong_kinds", ""},
        };
        QVERIFY2(expected.contains(fault), qPrintable(fault));
        ScreenWorld log;
        log.begin();
        {
            // The inner block destroys the page and its server before the log is ended, so
            // anything written while they close down still falls within the log.
            MarriageWorld w;
            auto* page = w.openPage(false);
            fillValid(page);
            applyFault(w.server, kSave, fault, false);
            press(page, "saveButton");
            // The limit is generous because the late answer of the timeout row must be waited for
            // and accepted.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
            const QString failure = expected.value(fault);
            const bool saved = failure.isEmpty();
            QCOMPARE(Notices::history().size(), 1);
            QCOMPARE(lastNoticeText(), saved ? QString("✅ Mariage enregistré") : "❌ Erreur: " + failure);
            QCOMPARE(Notices::last().color, saved ? Theme::success : Theme::error);
            QCOMPARE(page->isSaved(), saved);
            // For a successful save the text searched is just the prefix, since failure is empty,
            // so no crash line of any kind may be present.
            QCOMPARE(ScreenWorld::logged("🚨 CRASH : " + failure), !saved);
            // The raw answer is logged even when it is unusable; only an unreachable server leaves
            // nothing to log.
            QCOMPARE(ScreenWorld::logged("📬 RÉPONSE BRUTE : "), fault != "unreachable");
            QCOMPARE(button(page, "saveButton")->text(), saved ? QString("ENREGISTRÉ") : QString("ENREGISTRER"));
            QVERIFY(!page->findChild<QWidget*>("savingBar")->isVisible());
        }
        log.end();
    }

    void saveOutcomes_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("notice");
        // The id column also tells the outcome: -1 is a refusal, 0 a success whose answer gave no
        // id, and above 0 the id received.
        QTest::addColumn<qint64>("id");
        // The tags in the message must reach the notice text unchanged.
        QTest::newRow("refusal with a message")
            << QByteArray(R"({"status":"error","message":"Identifiant <b>déjà</b> pris"})")
            << "❌ Erreur: Identifiant <b>déjà</b> pris" << qint64(-1);
        QTest::newRow("refusal without a message")
            << QByteArray(R"({"status":"error"})") << "❌ Erreur: Erreur PHP" << qint64(-1);
        QTest::newRow("success with id") << QByteArray(R"({"status":"success","id_mariage":41})")
                                         << "✅ Mariage enregistré" << qint64(41);
        QTest::newRow("success with a digit text")
            << QByteArray(R"({"status":"success","id_mariage":"42"})") << "✅ Mariage enregistré" << qint64(42);
        QTest::newRow("success without id")
            << QByteArray(R"({"status":"success"})") << "✅ Mariage enregistré" << qint64(0);
    }
    void saveOutcomes() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, notice);
        QFETCH(qint64, id);
        MarriageWorld w;
        auto* page = w.openPage(false);
        fillValid(page);
        w.server.setJsonText(kSave, answer);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QCOMPARE(lastNoticeText(), notice);
        QCOMPARE(page->isSaved(), id >= 0);
        // A refusal leaves the page's id at 0, so -1 is raised to 0 before comparing. The body
        // built afterwards must carry the same id, for example "42" after the digit text row.
        QCOMPARE(page->idMariage(), qMax<qint64>(id, 0));
        QCOMPARE(valueOf(page->_buildBodyData(), "id_mariage"), QString::number(qMax<qint64>(id, 0)));
        // A saved act is not sent again; a refused one can be.
        press(page, "saveButton");
        QVERIFY(waitForNetworkIdle());
        // The second press gives two requests after a refusal and still one after a success,
        // including a success without id: being saved does not depend on having an id.
        QCOMPARE(w.server.count(kSave), id >= 0 ? 1 : 2);
    }

    void nothingSentWhileSaving() {
        MarriageWorld w;
        auto* page = w.openPage(false);
        fillValid(page);
        FakeAnswer slow = FakeServer::jsonText(R"({"status":"success","id_mariage":5})");
        // Half a second keeps the first request open long enough for the second press to fall
        // inside it.
        slow.delayMs = 500;
        w.server.setAnswer(kSave, slow);
        press(page, "saveButton");
        // Read straight after the press, with no wait: the saving state must be set before control
        // returns, or a quick second press could send the act twice.
        QVERIFY(page->isSaving());
        QVERIFY(page->findChild<QWidget*>("savingBar")->isVisible());
        press(page, "saveButton");
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(w.server.count(kSave), 1);
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
    }

    void copyIsRebuiltAtEachRequest() {
        MarriageWorld w;
        auto* page = w.openPage(false);
        fillValid(page);
        // The answer is queued before the press because the preview opens during it. Inside the
        // lambda a failed QVERIFY leaves only the lambda, and the test function goes on.
        Dialogs::answerNext([page](QDialog* d) {
            auto* preview = qobject_cast<DocumentPreview*>(d);
            QVERIFY(QTest::qWaitFor([preview] { return !preview->isLoading(); }, 20000));
            QCOMPARE(preview->windowTitle(), QString("Copie d'Acte de Mariage"));
            // Changes the form behind the open preview. The second copy must contain 10h30 and the
            // first must not, which shows that the body is built anew for each request.
            Kit::type(page, "heure_mariage", "10h30");
            preview->reload();
            QVERIFY(
                QTest::qWaitFor([preview] { return preview->requestCount() == 2 && !preview->isLoading(); }, 20000));
            d->reject();
        });
        press(page, "copieButton");
        QCOMPARE(w.server.count(kNewCopy), 2);
        const QList<RecordedRequest> copies = w.server.requests(kNewCopy);
        QCOMPARE(copies.at(0).fieldKeys().size(), 51);
        QCOMPARE(copies.at(0).field("heure_mariage"), QString());
        QCOMPARE(copies.at(1).field("heure_mariage"), QString("10h30"));
        // The act has not been saved, so the copy goes out with id 0 and the values on screen.
        QCOMPARE(copies.at(0).field("id_mariage"), QString("0"));
        QCOMPARE(copies.at(0).field("date_mariage"), QString("05/03/2025"));
        QCOMPARE(copies.at(0).field("fonction_signataire"), kNewDelegue);
    }

    void extractIsFixedAtThePress() {
        ScreenWorld log;
        log.begin();
        {
            MarriageWorld w;
            auto* page = w.openPage(false);
            fillValid(page);
            // Status 200 with an HTML body must still count as a failure: the preview holds no
            // document and the body ends up in the log.
            w.server.setAnswer("modele3_mariage_A5.php", FakeAnswer{200, "<b>Fatal error</b>", "text/html"});
            Dialogs::answerNext([page](QDialog* d) {
                auto* preview = qobject_cast<DocumentPreview*>(d);
                QVERIFY(QTest::qWaitFor([preview] { return !preview->isLoading(); }, 20000));
                QCOMPARE(preview->windowTitle(), QString("Extrait Mariage A5"));
                QVERIFY(!preview->hasDocument());
                Kit::type(page, "heure_mariage", "10h30");
                // Unlike the copy, the reload must repeat the body fixed when the button was
                // pressed, so the hour typed just before stays out of the second request.
                preview->reload();
                QVERIFY(QTest::qWaitFor([preview] { return preview->requestCount() == 2 && !preview->isLoading(); },
                                        20000));
                d->reject();
            });
            press(page, "extraitButton");
            QTRY_COMPARE_WITH_TIMEOUT(w.server.count("modele3_mariage_A5.php"), 2, 20000);
            const QList<RecordedRequest> extracts = w.server.requests("modele3_mariage_A5.php");
            QCOMPARE(extracts.at(0).fieldKeys().size(), 57);
            QCOMPARE(extracts.at(1).field("heure_mariage"), QString());
            // These two values come from the extract settings in the local database, in the text
            // form the server receives.
            QCOMPARE(extracts.at(0).field("afficher_logo"), QString("false"));
            QCOMPARE(extracts.at(0).field("marge_haut"), QString("25.0"));
            QVERIFY(ScreenWorld::logged("🚨 ERREUR Extrait Mariage: <b>Fatal error</b>"));
        }
        log.end();
    }
};

VELTARO_TEST_MAIN(TestNouveauMariage)
#include "test_nouveau_mariage.moc"
