// The new death act screen against a fake server: opening state, form reactions, the date check's moments,
// the duplicate check and its dialog, the save's body and outcomes, and the copy and extract maps.
#include "canned.h"
#include "faults.h"
#include "new_act_checks.h"
#include "screen_world.h"

#include "app/my_app.h"
#include "screens/deces/nouveau_deces.h"
#include "services/french_dates.h"
#include "widgets/document_preview.h"
#include "widgets/form_kit.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using FormKit::ChoiceBox;

namespace {

const QString kVerif = QStringLiteral("verif_doublon_deces.php");
const QString kSave = QStringLiteral("save_nouveau_deces.php");
const QString kCopy = QStringLiteral("apercu_deces_pdf.php");
const QString kQualite = QStringLiteral("Officier de l'Etat Civil");
const QString kDelegue = QStringLiteral("Officier de l'Etat Civil Délégué");
// A logo whose Base64 text holds "+" and "/" and ends with "=".
const QByteArray kLogo("\xfb\xef\xbe\xff\x10", 5);

enum class Settings { None, Own, OtherTownHallOnly };

struct DeathWorld : AdminWorld {
    explicit DeathWorld(const QString& role = QStringLiteral("Administrateur"), bool seed = true,
                        Settings settings = Settings::Own, bool mairieRow = true)
        : AdminWorld(7, role) {
        Params::nomMairieEntete = QStringLiteral("Koudougou (entête)");
        server.setJsonText(kVerif, R"({"status":"none"})");
        server.setJsonText(kSave, R"({"status":"success","message":"ok","id_deces":41})");
        server.setAnswer(kCopy, FakeAnswer{200, "%PDF-1.4 copie", "application/pdf"});
        Database* d = db();
        if (mairieRow)
            d->insertOrReplace("mairie_config", {{"mairie_id", 7},
                                                 {"nom_mairie", "Mairie de Koudougou"},
                                                 {"region", "Centre-Ouest"},
                                                 {"province", "Boulkiemdé"},
                                                 {"departement", "Koudougou"},
                                                 {"commune", "Koudougou"}});
        if (settings == Settings::Own) {
            // Row 2 is the first of this town hall (the screen's layout row at load), row 5 its newest (the
            // extract's), row 9 another town hall's.
            d->insertOrReplace("extrait_config", {{"id", 2},
                                                  {"mairie_id", 7},
                                                  {"format_extrait", "A4"},
                                                  {"modele_selectionne", "Modèle 2"},
                                                  {"marge_haut", 30.0},
                                                  {"marge_bas", 22.5},
                                                  {"marge_gauche", 10.0},
                                                  {"marge_droite", 11.0},
                                                  {"afficher_logo", 0},
                                                  {"afficher_timbre", 1}});
            d->insertOrReplace("extrait_config", {{"id", 5},
                                                  {"mairie_id", 7},
                                                  {"format_extrait", " a5 "},
                                                  {"modele_selectionne", "Modèle 1 et 2"},
                                                  {"marge_haut", 25.0},
                                                  {"afficher_logo", 1},
                                                  {"afficher_timbre", 0}});
        }
        if (settings != Settings::None)
            d->insertOrReplace("extrait_config", {{"id", 9},
                                                  {"mairie_id", 99},
                                                  {"format_extrait", "A4"},
                                                  {"modele_selectionne", "Modèle 4"},
                                                  {"marge_haut", 5.0},
                                                  {"afficher_timbre", 1}});
        if (!seed) return;
        d->insertOrReplace("centres",
                           {{"nom_centre", "Centre principal"}, {"code_centre", "C1"}, {"localisation", "x"}});
        d->insertOrReplace("centres",
                           {{"nom_centre", "Centre secondaire"}, {"code_centre", "C2"}, {"localisation", "y"}});
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", kDelegue}, {"mairie_id", 7}});
        d->insertOrReplace("signataires", {{"nom", "SANOU Léa"}, {"fonction", "Maire"}, {"mairie_id", 7}});
    }

    NouveauDecesPage* openPage(bool archive) {
        auto* page =
            qobject_cast<NouveauDecesPage*>(ScreenFactory::create("NouveauDecesPage", {{"isArchive", archive}}));
        nav.open(page);
        return page;
    }
};

using namespace NewActChecks;
const Scripts kScripts{kVerif, kSave};

QLineEdit* edit(QWidget* page, const QString& key) {
    return ScreenKit::edit(page, key);
}
ChoiceBox* choice(QWidget* page, const QString& key) {
    return ScreenKit::choice(page, key);
}
QAbstractButton* button(QWidget* page, const char* name) {
    return page->findChild<QAbstractButton*>(name);
}

// The act's text fields, each filled with its own key between blanks.
const QStringList kActTexts{"date_acte",
                            "num_registre",
                            "nom_prenoms",
                            "date_naissance_defunt",
                            "lieu_naissance_defunt",
                            "annee_deces",
                            "heure_deces",
                            "lieu_deces",
                            "profession_defunt",
                            "domicile_defunt",
                            "date_mariage",
                            "nom_epoux_se",
                            "nom_pere",
                            "date_naissance_pere",
                            "lieu_naissance_pere",
                            "profession_pere",
                            "domicile_pere",
                            "nom_mere",
                            "date_naissance_mere",
                            "lieu_naissance_mere",
                            "profession_mere",
                            "domicile_mere",
                            "declarant_nom_prenoms",
                            "declarant_lien_parente",
                            "jugement_num",
                            "jugement_date",
                            "jugement_tribunal"};

void fillForm(NouveauDecesPage* page, bool archive) {
    for (const QString& key : kActTexts)
        edit(page, key)->setText(" " + key + " ");
    edit(page, "identifiant_acte")->setText(" 0025/1995 ");
    edit(page, "jour_deces")->setText(" 12 ");
    // Screen-only fields.
    edit(page, "heure_naissance_defunt")->setText("08:00");
    edit(page, "declarant_profession")->setText("Cultivateur");
    edit(page, "declarant_domicile")->setText("Secteur 4");
    if (archive) edit(page, "officier_nom_saisi")->setText(" SANOU Léa ");
    choice(page, "sexe")->choose("Féminin");
    choice(page, "mois_deces")->setValue("Mars");
    choice(page, "centre_etat_civil")->choose("Centre secondaire");
    choice(page, "situation_matrimoniale")->choose("Mariée");
    page->findChild<QCheckBox*>("mere_decedee")->click();
}

// The act's 38 keys as fillForm leaves them.
Fields filledActFields(bool archive) {
    Fields f{{"type_acte", "Déclaration"},
             {"identifiant_acte", " 0025/1995 "},
             {"date_acte", " date_acte "},
             {"num_registre", " num_registre "},
             {"centre_etat_civil", "Centre secondaire"},
             {"nom_prenoms", " nom_prenoms "},
             {"sexe", "Féminin"},
             {"date_naissance_defunt", " date_naissance_defunt "},
             {"lieu_naissance_defunt", " lieu_naissance_defunt "},
             {"jour_deces", " 12 "},
             {"mois_deces", "Mars"},
             {"annee_deces", " annee_deces "},
             {"heure_deces", " heure_deces "},
             {"lieu_deces", " lieu_deces "},
             {"profession_defunt", " profession_defunt "},
             {"domicile_defunt", " domicile_defunt "},
             {"situation_matrimoniale", "Mariée"},
             {"date_mariage", " date_mariage "},
             {"nom_epoux_se", " nom_epoux_se "},
             {"nom_pere", " nom_pere "},
             {"date_naissance_pere", " date_naissance_pere "},
             {"lieu_naissance_pere", " lieu_naissance_pere "},
             {"profession_pere", " profession_pere "},
             {"domicile_pere", " domicile_pere "},
             {"pere_decede", "false"},
             {"nom_mere", " nom_mere "},
             {"date_naissance_mere", " date_naissance_mere "},
             {"lieu_naissance_mere", " lieu_naissance_mere "},
             {"profession_mere", " profession_mere "},
             {"domicile_mere", " domicile_mere "},
             {"mere_decedee", "true"},
             {"declarant_nom_prenoms", " declarant_nom_prenoms "},
             {"declarant_lien_parente", " declarant_lien_parente "},
             {"jugement_num", " jugement_num "},
             {"jugement_date", " jugement_date "},
             {"jugement_tribunal", " jugement_tribunal "},
             {"officier_nom", archive ? " SANOU Léa " : "ZONGO Ali"},
             {"officier_qualite", archive ? "" : kDelegue}};
    return f;
}

QJsonObject record(const QString& name, const QString& father = {}, const QString& mother = {}) {
    return {{"nom_prenoms", name},  {"sexe", "Masculin"},    {"jour_deces", "5"},
            {"mois_deces", "Mars"}, {"annee_deces", "2024"}, {"lieu_deces", "Ziniaré"},
            {"nom_pere", father},   {"nom_mere", mother},    {"identifiant_acte", "0001/2024"}};
}

struct Opened {
    QString title;
    QString script;
    Fields body;
};

// Presses a document button, waits for the preview's request, closes the preview.
Opened openDocument(DeathWorld& w, QWidget* page, const char* buttonName) {
    Opened out;
    const int before = int(w.server.requests().size());
    Dialogs::answerNext([&](QDialog* d) {
        out.title = d->windowTitle();
        // The callers check the requests and the preview's state.
        static_cast<void>(QTest::qWaitFor([&] { return w.server.requests().size() > before; }, 20000));
        if (auto* p = qobject_cast<DocumentPreview*>(d))
            static_cast<void>(QTest::qWaitFor([p] { return !p->isLoading(); }, 20000));
        d->reject();
    });
    button(page, buttonName)->click();
    const QList<RecordedRequest> all = w.server.requests();
    if (all.size() > before) {
        out.script = all.at(before).script;
        out.body = all.at(before).fields;
    }
    return out;
}

Fields headOf(const Fields& f) {
    return f.mid(0, 8);
}
Fields tailOf(const Fields& f) {
    return f.mid(46);
}

} // namespace

Q_DECLARE_METATYPE(Settings)

class TestNouveauDeces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }

    void openingState_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("new act") << false;
        QTest::newRow("archive entry") << true;
    }
    void openingState() {
        QFETCH(bool, archive);
        DeathWorld w;
        auto* page = w.openPage(archive);
        QCOMPARE(page->objectName(), QString("NouveauDecesPage"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(page->findChild<QLabel*>("appBarTitle")->text(),
                 archive ? QString("SAISIE DES ARCHIVES : DÉCÈS") : QString("ENREGISTREMENT D'UN DÉCÈS"));
        QCOMPARE(page->colour(), archive ? QColor(0x37, 0x47, 0x4F) : QColor(0xB7, 0x1C, 0x1C));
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
        QCOMPARE(choice(page, "mois_deces")->count(), 13);
        QCOMPARE(choice(page, "situation_matrimoniale")->value(), QString("Célibataire"));
        QVERIFY(!edit(page, "date_mariage")->isVisible());
        QCOMPARE(page->findChild<ChoiceBox*>("officier_nom") != nullptr, !archive);
        QCOMPARE(page->findChild<QLineEdit*>("officier_nom_saisi") != nullptr, archive);
        if (!archive) QCOMPARE(choice(page, "officier_nom")->currentText(), QString("ZONGO Ali"));
        // What the quality shows is what is sent: nothing before a choice in archive entry.
        QCOMPARE(choice(page, "officier_qualite")->value(), archive ? QString() : kDelegue);
        QCOMPARE(choice(page, "officier_qualite")->currentText(), archive ? QString() : kDelegue);
        QVERIFY(!page->findChild<QWidget*>("savingBar")->isVisible());
        QCOMPARE(visibleSectionTitles(page),
                 (QStringList{"1. RÉFÉRENCES DE L'ACTE", "2. LE DÉFUNT", "3. LES PARENTS DU DÉFUNT", "4. DÉCLARANT",
                              "5. SIGNATURE ET IMPRESSION"}));
        QCOMPARE(button(page, "extraitButton")->text(), QString("EXTRAIT"));
        QCOMPARE(button(page, "copieButton")->text(), QString("COPIE"));
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
        auto* save = qobject_cast<FormKit::ActionButton*>(button(page, "saveButton"));
        QCOMPARE(save->colour(), archive ? QColor(0x60, 0x7D, 0x8B) : Theme::primary);
        QCOMPARE(page->layoutRow().value_or(Row()).value("id").toInt(), 2);
    }

    void emptyTablesGiveEmptyChoices() {
        DeathWorld w("Administrateur", false, Settings::None, false);
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(choice(page, "centre_etat_civil")->count(), 0);
        QCOMPARE(choice(page, "centre_etat_civil")->currentText(), QString());
        QCOMPARE(choice(page, "officier_nom")->count(), 0);
        QCOMPARE(choice(page, "officier_qualite")->currentText(), QString());
        const Fields body = page->saveFields();
        QCOMPARE(body.at(5), qMakePair(QString("centre_etat_civil"), QString()));
        QCOMPARE(body.at(37), qMakePair(QString("officier_nom"), QString()));
        QCOMPARE(body.at(38), qMakePair(QString("officier_qualite"), QString()));
        QVERIFY(!page->layoutRow().has_value());
        // No centre to choose: the save is refused under the field and nothing is sent.
        button(page, "saveButton")->click();
        QCOMPARE(fieldError(page, "centre_etat_civil"), QString("Centre requis"));
        QVERIFY(!page->isSaving());
        QTest::qWait(50);
        QCOMPARE(w.server.count(kVerif) + w.server.count(kSave), 0);
    }

    void loadFailureKeepsWhatWasRead() {
        DeathWorld w;
        // The centres are read, then the signatories' table is missing.
        w.db()->exec("DROP TABLE signataires");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Erreur SQLite Décès: "));
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(choice(page, "centre_etat_civil")->items(), (QStringList{"Centre principal", "Centre secondaire"}));
        QCOMPARE(choice(page, "officier_nom")->count(), 0);
        QCOMPARE(choice(page, "officier_qualite")->currentText(), QString());
        QCOMPARE(edit(page, "jugement_tribunal")->text(), QString("Tribunal Départemental de Koudougou (entête)"));
        // Nothing of the town hall was read: the documents fall back on the letterhead values.
        QVERIFY(!page->layoutRow().has_value());
        QCOMPARE(page->_buildPdfBody().first(), qMakePair(QString("mairie_nom"), QString("Koudougou (entête)")));
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
    }

    void officerPickSetsQuality() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        choice(page, "officier_nom")->choose("SANOU Léa");
        QCOMPARE(choice(page, "officier_qualite")->value(), kQualite);
        choice(page, "officier_qualite")->choose(kDelegue);
        choice(page, "officier_nom")->choose("ZONGO Ali");
        QCOMPARE(choice(page, "officier_qualite")->value(), kDelegue);
        QCOMPARE(page->saveFields().at(37).second, QString("ZONGO Ali"));
    }

    void identifierTapEmptiesOnlyThePrefill() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QLineEdit* id = edit(page, "identifiant_acte");
        QVERIFY(!id->text().isEmpty());
        QTest::mouseClick(id, Qt::LeftButton);
        QCOMPARE(id->text(), QString());
        QTest::keyClicks(id, "0025/1995");
        QTest::mouseClick(id, Qt::LeftButton);
        QCOMPARE(id->text(), QString("0025/1995"));
    }

    void namesRecasedOnBlur() {
        DeathWorld w;
        auto* page = w.openPage(true);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        for (const char* key : {"nom_prenoms", "nom_epoux_se", "nom_pere", "nom_mere", "declarant_nom_prenoms"}) {
            QLineEdit* e = edit(page, key);
            e->setText("  ouédraogo   MARIE-claire ");
            blur(e);
            QCOMPARE(e->text(), QString("OUÉDRAOGO Marie-Claire"));
        }
        edit(page, "lieu_deces")->setText("ziniaré  secteur");
        blur(edit(page, "lieu_deces"));
        QCOMPARE(edit(page, "lieu_deces")->text(), QString("ziniaré  secteur"));
    }

    void marriageRowFollowsTheSituation() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QStringList shown;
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

    void declarantTicksCopyOnce() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        edit(page, "nom_pere")->setText("ZONGO Issa");
        edit(page, "profession_pere")->setText("Cultivateur");
        edit(page, "domicile_pere")->setText("Secteur 1");
        edit(page, "nom_mere")->setText("SANOU Léa");
        edit(page, "profession_mere")->setText("Ménagère");
        edit(page, "domicile_mere")->setText("Secteur 2");
        auto* lePere = page->findChild<QCheckBox*>("declarant_pere");
        auto* laMere = page->findChild<QCheckBox*>("declarant_mere");
        lePere->click();
        QCOMPARE(edit(page, "declarant_nom_prenoms")->text(), QString("ZONGO Issa"));
        QCOMPARE(edit(page, "declarant_lien_parente")->text(), QString("Père"));
        QCOMPARE(edit(page, "declarant_profession")->text(), QString("Cultivateur"));
        QCOMPARE(edit(page, "declarant_domicile")->text(), QString("Secteur 1"));
        laMere->click();
        QVERIFY(!lePere->isChecked());
        QCOMPARE(edit(page, "declarant_nom_prenoms")->text(), QString("SANOU Léa"));
        QCOMPARE(edit(page, "declarant_lien_parente")->text(), QString("Mère"));
        QCOMPARE(edit(page, "declarant_domicile")->text(), QString("Secteur 2"));
        laMere->click();
        QCOMPARE(edit(page, "declarant_nom_prenoms")->text(), QString("SANOU Léa"));
    }

    void judgmentStillSendsTheDeclarant() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        edit(page, "declarant_nom_prenoms")->setText("KONÉ Ali");
        choice(page, "type_acte")->choose("Jugement");
        QVERIFY(edit(page, "jugement_num")->isVisible());
        QVERIFY(!edit(page, "declarant_nom_prenoms")->isVisible());
        QVERIFY(visibleSectionTitles(page).contains("4. JUGEMENT"));
        QVERIFY(!visibleSectionTitles(page).contains("4. DÉCLARANT"));
        edit(page, "jugement_num")->setText("J-4");
        const Fields body = page->saveFields();
        QCOMPARE(body.at(1).second, QString("Jugement"));
        QCOMPARE(body.at(32), qMakePair(QString("declarant_nom_prenoms"), QString("KONÉ Ali")));
        QCOMPARE(body.at(34), qMakePair(QString("jugement_num"), QString("J-4")));
    }

    // The moments of the check on the screen; the rules' messages are tested with the rules.
    void dateCheckMoments_data() {
        QTest::addColumn<QString>("action"); // type-day, choose-month, leave-year, leave-day, type-year
        QTest::addColumn<QString>("month");  // set before the action (choose-month: the month chosen)
        QTest::addColumn<QString>("day");    // typed (type-day) or already there
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("31 typed in Avril") << "type-day"
                                           << "Avril"
                                           << "31"
                                           << "" << QStringList{"Le mois de Avril ne compte que 30 jours."};
        QTest::newRow("05 typed: the lone 0 raises nothing") << "type-day"
                                                             << "Mars"
                                                             << "05"
                                                             << "" << QStringList{};
        QTest::newRow("day typed before the month: it waits for the month") << "type-day"
                                                                            << "Inconnu"
                                                                            << "12"
                                                                            << "" << QStringList{};
        QTest::newRow("day typed before the month, then left: still waiting") << "leave-day"
                                                                              << "Inconnu"
                                                                              << "12"
                                                                              << "" << QStringList{};
        QTest::newRow("day before the month, year left") << "leave-year"
                                                         << "Inconnu"
                                                         << "12"
                                                         << "1990" << QStringList{"Veuillez préciser le mois."};
        QTest::newRow("a lone 0 left") << "leave-day"
                                       << "Mars"
                                       << "0"
                                       << "" << QStringList{"Le jour doit être compris entre 1 et 31."};
        QTest::newRow("Inconnu chosen again") << "choose-month"
                                              << "Inconnu"
                                              << "12"
                                              << "" << QStringList{"Veuillez préciser le mois."};
        QTest::newRow("Février chosen, year 2024")
            << "choose-month"
            << "Février"
            << "30"
            << "2024" << QStringList{"En 2024 (bissextile), Février compte 29 jours."};
        QTest::newRow("year left") << "leave-year"
                                   << "Février"
                                   << "29"
                                   << "1900" << QStringList{"En 1900, Février ne compte que 28 jours."};
        QTest::newRow("empty year left") << "leave-year"
                                         << "Février"
                                         << "29"
                                         << "" << QStringList{};
        QTest::newRow("day left: the whole check") << "leave-day"
                                                   << "Inconnu"
                                                   << "40"
                                                   << "" << QStringList{"Le jour doit être compris entre 1 et 31."};
        QTest::newRow("year typed: no check") << "type-year"
                                              << "Février"
                                              << "30"
                                              << "2023" << QStringList{};
    }
    void dateCheckMoments() {
        QFETCH(QString, action);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, year);
        QFETCH(QStringList, alerts);
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QStringList shown;
        for (int i = 0; i < 4; ++i)
            Dialogs::answerNext([&shown](QDialog* d) {
                shown << d->findChild<QLabel*>("alerteMessage")->text();
                // A click beside the alert closes it: the day stays.
                QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2));
                if (d->isVisible()) {
                    shown << "<still open after a click beside it>";
                    d->done(QDialog::Rejected);
                }
            });
        enterDate(page, {"jour_deces", "mois_deces", "annee_deces"}, action, month, day, year);
        QCOMPARE(shown, alerts);
        for (const QString& title : Dialogs::shownTitles())
            QCOMPARE(title, QString("Date incohérente"));
        QCOMPARE(edit(page, "jour_deces")->text(), day);
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
    }

    void corrigerEmptiesOnlyTheDay() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        choice(page, "mois_deces")->choose("Avril");
        edit(page, "annee_deces")->setText("2020");
        Dialogs::answerNextWithButton("CORRIGER");
        QTest::keyClicks(edit(page, "jour_deces"), "31");
        QCOMPARE(Dialogs::shownTitles(), QStringList{"Date incohérente"});
        QCOMPARE(edit(page, "jour_deces")->text(), QString());
        QCOMPARE(choice(page, "mois_deces")->value(), QString("Avril"));
        QCOMPARE(edit(page, "annee_deces")->text(), QString("2020"));
        // The save never checks the date.
        edit(page, "jour_deces")->setText("31");
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(Dialogs::shownTitles().size(), 1);
    }

    void saveBody_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("new act") << false;
        QTest::newRow("archive act") << true;
    }
    void saveBody() {
        QFETCH(bool, archive);
        DeathWorld w;
        auto* page = w.openPage(archive);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        fillForm(page, archive);
        button(page, "saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count(kSave), 1, 20000);

        Fields expected{{"mairie_id", "7"}};
        expected += filledActFields(archive);
        expected.append(qMakePair(QString("is_archive"), QString(archive ? "true" : "false")));
        const Fields check{{"mairie_id", "7"},
                           {"identifiant_acte", "0025/1995"},
                           {"nom_prenoms", "nom_prenoms"},
                           {"sexe", "Féminin"},
                           {"jour_deces", "12"},
                           {"mois_deces", "Mars"},
                           {"annee_deces", "annee_deces"},
                           {"nom_pere", "nom_pere"},
                           {"nom_mere", "nom_mere"}};
        checkSavedWith(w.server, kScripts, page, expected, check, "✅ Acte de décès enregistré");
        RETURN_IF_FAILED();
        QCOMPARE(page->savedId(), 41);
        button(page, "saveButton")->click();
        QTest::qWait(50);
        QCOMPARE(w.server.count(kSave), 1);
    }

    void savedIdentifier_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("id");
        QTest::newRow("number") << QByteArray(R"({"status":"success","id_deces":41})") << qint64(41);
        QTest::newRow("digits as text") << QByteArray(R"({"status":"success","id_deces":"42"})") << qint64(42);
        QTest::newRow("missing") << QByteArray(R"({"status":"success"})") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"status":"success","id_deces":null})") << qint64(0);
        QTest::newRow("real") << QByteArray(R"({"status":"success","id_deces":4.5})") << qint64(0);
    }
    void savedIdentifier() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, id);
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(valueOf(page->_buildPdfBody(), "id_deces_sql"), QString("0"));
        w.server.setJsonText(kSave, answer);
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(page->savedId(), id);
        // The documents name the saved act.
        QCOMPARE(openDocument(w, page, "copieButton").body.value(6),
                 qMakePair(QString("id_deces_sql"), QString::number(id)));
    }

    void saveFailures_data() { addFaultRows(); }
    void saveFailures() {
        QFETCH(QString, fault);
        const QHash<QString, QString> expected{
            {"unreachable", "❌ Erreur: Connexion refusée par le serveur"},
            // The save has no time-out: the late answer is taken.
            {"timeout", "✅ Acte de décès enregistré"},
            {"http500_html", "❌ Erreur: Erreur HTTP 500"},
            {"empty_body", "❌ Erreur: Réponse invalide du serveur"},
            {"not_json", "❌ Erreur: Réponse invalide du serveur"},
            {"json_array", "❌ Erreur: Réponse invalide du serveur"},
            {"json_wrong_kinds", "❌ Erreur: Erreur serveur"},
            {"status_error_no_message", "❌ Erreur: Erreur serveur"},
            {"http500_json", "❌ Erreur: Erreur serveur"},
        };
        QVERIFY2(expected.contains(fault), qPrintable(fault));
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkSaveFault(w.server, kScripts, page, fault, expected.value(fault));
        RETURN_IF_FAILED();
        const bool saved = fault == "timeout";
        QVERIFY(!page->findChild<QWidget*>("savingBar")->isVisible());
        if (!saved && fault != "unreachable") {
            w.server.setJsonText(kSave, R"({"status":"success","id_deces":3})");
            button(page, "saveButton")->click();
            QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
            QCOMPARE(page->savedId(), 3);
        }
    }

    void refusalShowsServerMessageAsPlainText() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkRefusalAsPlainText(w.server, kScripts, page);
        RETURN_IF_FAILED();
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
    }

    void secondPressDuringSaveSendsNothing() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkSavingWithSlowCheck(w.server, kScripts, page);
        RETURN_IF_FAILED();
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(w.server.count(kVerif), 1);
        QCOMPARE(w.server.count(kSave), 1);
    }

    void duplicateOutcomes_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("found") << found({record("ZONGO Ali")}) << 200 << true;
        QTest::newRow("found with http 500") << found({record("ZONGO Ali")}) << 500 << true;
        QTest::newRow("found, empty list") << found({}) << 200 << false;
        QTest::newRow("other status with records")
            << QByteArray(R"({"status":"success","records":[{"nom_prenoms":"A"}]})") << 200 << false;
        QTest::newRow("records missing") << QByteArray(R"({"status":"found"})") << 200 << false;
        QTest::newRow("records not a list") << QByteArray(R"({"status":"found","records":{"a":1}})") << 200 << false;
        QTest::newRow("not json") << QByteArray("<b>Fatal error</b>") << 200 << false;
    }
    void duplicateOutcomes() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, dialog);
        DeathWorld w("Utilisateur");
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        w.server.setJsonText(kVerif, answer, status);
        // Refused by a user who may not override: nothing posted, no notice, the button still offered.
        checkDuplicateRefusal(w.server, kScripts, page, dialog);
    }

    void checkFaultsLetTheSaveGoOn_data() { addFaultRows(); }
    void checkFaultsLetTheSaveGoOn() {
        QFETCH(QString, fault);
        DeathWorld w("Utilisateur");
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkFaultLetsTheSaveGoOn(w.server, kScripts, page, fault);
    }

    void dialogRoleMatrix_data() { addOverrideRoleRows("admin in other capitals"); }
    void dialogRoleMatrix() {
        QFETCH(QString, role);
        QFETCH(bool, mayOverride);
        DeathWorld w(role);
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        w.server.setJsonText(kVerif, found({record("ZONGO Ali", "", "SANOU Léa"), record("KONÉ Awa", "KONÉ Issa")}));
        DoublonSeen seen;
        checkDialogForRole(w.server, kScripts, page, mayOverride, seen,
                           {"ZONGO Ali", "Masculin — 5 Mars 2024 — Ziniaré", "Mère : SANOU Léa", "N° 0001/2024",
                            "KONÉ Awa", "Masculin — 5 Mars 2024 — Ziniaré", "Père : KONÉ Issa", "N° 0001/2024"});
        RETURN_IF_FAILED();
        if (mayOverride)
            QVERIFY2(seen.overrideStyle.contains("#b71c1c", Qt::CaseInsensitive), qPrintable(seen.overrideStyle));
    }

    void adminClosingTheDialogCancels() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkClosingTheDialogCancels(w.server, kScripts, page, found({record("ZONGO Ali")}));
    }

    void closedDuringDialogSendsNothing() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkClosedDuringDialog(w.server, kScripts, page, found({record("ZONGO Ali")}));
    }

    // ---- documents

    void copyMapKeyOrderAndValues_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("new act") << false;
        QTest::newRow("archive act") << true;
    }
    void copyMapKeyOrderAndValues() {
        QFETCH(bool, archive);
        DeathWorld w;
        auto* page = w.openPage(archive);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        Params::logoMairie = kLogo;
        fillForm(page, archive);
        const Opened copy = openDocument(w, page, "copieButton");
        QCOMPARE(copy.title, QString("Copie Intégrale — Décès"));
        QCOMPARE(copy.script, kCopy);
        Fields expected{{"mairie_nom", "Mairie de Koudougou"},
                        {"region", "Centre-Ouest"},
                        {"province", "Boulkiemdé"},
                        {"departement", "Koudougou"},
                        {"commune", "Koudougou"},
                        {"mairie_id", "7"},
                        {"id_deces_sql", "0"},
                        {"afficher_logo", "false"}};
        expected += filledActFields(archive);
        // Archive entry looks the function up with the typed name, blanks and all: no signatory matches.
        expected += Fields{{"fonction_signataire", archive ? "" : kDelegue},
                           {"marge_haut", "30.0"},
                           {"marge_bas", "22.5"},
                           {"marge_gauche", "10.0"},
                           {"marge_droite", "11.0"},
                           {"afficher_timbre", "true"},
                           {"logo_base64", QString::fromLatin1(kLogo.toBase64())},
                           {"date_delivrance_texte", "Délivré à Koudougou, le " + FrenchDates::_getFrenchDate()}};
        QCOMPARE(copy.body, expected);
        QCOMPARE(copy.body.size(), 54);
        // Nothing of the screen-only fields travels.
        for (const QString& v : {QString("08:00"), QString("Cultivateur"), QString("Secteur 4")})
            for (const auto& [key, value] : copy.body)
                QVERIFY2(value != v, qPrintable(key));
    }

    void archiveFunctionFromTypedOfficer_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fonction");
        QTest::newRow("a signatory") << "SANOU Léa"
                                     << "Maire";
        QTest::newRow("no signatory of that name") << "OUÉDRAOGO Paul"
                                                   << "";
    }
    void archiveFunctionFromTypedOfficer() {
        QFETCH(QString, typed);
        QFETCH(QString, fonction);
        DeathWorld w;
        auto* page = w.openPage(true);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        edit(page, "officier_nom_saisi")->setText(typed);
        const Fields body = openDocument(w, page, "copieButton").body;
        QCOMPARE(valueOf(body, "officier_nom"), typed);
        QCOMPARE(valueOf(body, "fonction_signataire"), fonction);
    }

    void letterheadAndLayoutVariants_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<bool>("mairieRow");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<Fields>("head");
        QTest::addColumn<Fields>("tail");
        const QString issued = FrenchDates::_getFrenchDate();
        const QString b64 = QString::fromLatin1(kLogo.toBase64());
        const Fields fullHead{{"mairie_nom", "Mairie de Koudougou"},
                              {"region", "Centre-Ouest"},
                              {"province", "Boulkiemdé"},
                              {"departement", "Koudougou"},
                              {"commune", "Koudougou"},
                              {"mairie_id", "7"},
                              {"id_deces_sql", "0"}};
        const Fields bareHead{{"mairie_nom", "Koudougou (entête)"},
                              {"region", ""},
                              {"province", ""},
                              {"departement", ""},
                              {"commune", ""},
                              {"mairie_id", "7"},
                              {"id_deces_sql", "0"}};
        auto defaults = [](QString logo, QString date) {
            return Fields{{"fonction_signataire", kDelegue},
                          {"marge_haut", "20.0"},
                          {"marge_bas", "20.0"},
                          {"marge_gauche", "15.0"},
                          {"marge_droite", "15.0"},
                          {"afficher_timbre", "false"},
                          {"logo_base64", logo},
                          {"date_delivrance_texte", date}};
        };
        QTest::newRow("no settings row, logo")
            << Settings::None << true << true << (fullHead + Fields{{"afficher_logo", "true"}})
            << defaults(b64, "Délivré à Koudougou, le " + issued);
        QTest::newRow("settings of another town hall only: not taken at load")
            << Settings::OtherTownHallOnly << true << false << (fullHead + Fields{{"afficher_logo", "true"}})
            << defaults("", "Délivré à Koudougou, le " + issued);
        QTest::newRow("no town-hall row, no logo")
            << Settings::None << false << false << (bareHead + Fields{{"afficher_logo", "true"}})
            << defaults("", "Délivré à , le " + issued);
    }
    void letterheadAndLayoutVariants() {
        QFETCH(Settings, settings);
        QFETCH(bool, mairieRow);
        QFETCH(bool, logo);
        QFETCH(Fields, head);
        QFETCH(Fields, tail);
        DeathWorld w("Administrateur", true, settings, mairieRow);
        if (logo) Params::logoMairie = kLogo;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        const Fields body = openDocument(w, page, "copieButton").body;
        QCOMPARE(headOf(body), head);
        QCOMPARE(tailOf(body), tail);
    }

    void switchesAsStored_data() {
        QTest::addColumn<QVariant>("logo");
        QTest::addColumn<QVariant>("timbre");
        QTest::addColumn<QString>("logoSent");
        QTest::addColumn<QString>("timbreSent");
        const QVariant null(QMetaType::fromType<qlonglong>());
        QTest::newRow("1 and 1") << QVariant(1) << QVariant(1) << "true"
                                 << "true";
        QTest::newRow("0 and 0") << QVariant(0) << QVariant(0) << "false"
                                 << "false";
        QTest::newRow("null and null") << null << null << "true"
                                       << "false";
        QTest::newRow("2 and 2") << QVariant(2) << QVariant(2) << "false"
                                 << "false";
    }
    void switchesAsStored() {
        QFETCH(QVariant, logo);
        QFETCH(QVariant, timbre);
        QFETCH(QString, logoSent);
        QFETCH(QString, timbreSent);
        DeathWorld w("Administrateur", true, Settings::None);
        w.db()->insertOrReplace("extrait_config",
                                {{"id", 1}, {"mairie_id", 7}, {"afficher_logo", logo}, {"afficher_timbre", timbre}});
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        const Fields body = page->_buildPdfBody();
        QCOMPARE(valueOf(body, "afficher_logo"), logoSent);
        QCOMPARE(valueOf(body, "afficher_timbre"), timbreSent);
        // Margins the row lacks keep their defaults.
        QCOMPARE(valueOf(body, "marge_haut"), QString("20.0"));
    }

    void extractTemplateAndLayoutRow_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("format"); // selection values when no row
        QTest::addColumn<QString>("modele");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("margeHaut"); // of the extract and of the copy after it
        QTest::newRow("own newest row, a5 with blanks, two numbers") << Settings::Own << "A4"
                                                                     << "Modèle 3"
                                                                     << "modele12_deces_A5.php"
                                                                     << "Extrait A5 — Décès"
                                                                     << "25.0";
        QTest::newRow("another town hall's row") << Settings::OtherTownHallOnly << "A5"
                                                 << "Modèle 3"
                                                 << "modele4_deces.php"
                                                 << "Extrait A4 — Décès"
                                                 << "5.0";
        QTest::newRow("no row: selection values") << Settings::None << "a5"
                                                  << "Modèle 3"
                                                  << "modele3_deces_A5.php"
                                                  << "Extrait A5 — Décès"
                                                  << "20.0";
        QTest::newRow("no row, model without digits") << Settings::None << "A4"
                                                      << "Classique"
                                                      << "modele1_deces.php"
                                                      << "Extrait A4 — Décès"
                                                      << "20.0";
    }
    void extractTemplateAndLayoutRow() {
        QFETCH(Settings, settings);
        QFETCH(QString, format);
        QFETCH(QString, modele);
        QFETCH(QString, script);
        QFETCH(QString, title);
        QFETCH(QString, margeHaut);
        DeathWorld w("Administrateur", true, settings);
        Params::formatExtrait = format;
        Params::modeleSelectionne = modele;
        w.server.setAnswer(script, FakeAnswer{200, "%PDF-1.4 extrait", "application/pdf"});
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        edit(page, "nom_prenoms")->setText("KABORÉ Awa");
        const Opened extract = openDocument(w, page, "extraitButton");
        QCOMPARE(extract.title, title);
        QCOMPARE(extract.script, script);
        // The extract posts the same map as the copy.
        QCOMPARE(extract.body.size(), 54);
        QCOMPARE(valueOf(extract.body, "nom_prenoms"), QString("KABORÉ Awa"));
        QCOMPARE(valueOf(extract.body, "marge_haut"), margeHaut);
        // The row found becomes the screen's layout row: the next copy uses it.
        const Opened copy = openDocument(w, page, "copieButton");
        QCOMPARE(valueOf(copy.body, "marge_haut"), margeHaut);
        QCOMPARE(headOf(copy.body), headOf(extract.body));
        QCOMPARE(tailOf(copy.body), tailOf(extract.body));
    }

    void unreadableDocumentGoesToThePreview() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        w.server.setAnswer(kCopy, FakeAnswer{500, "<b>Fatal error</b>", "text/html"});
        QString error;
        bool opened = false;
        Dialogs::answerNext([&](QDialog* d) {
            auto* p = qobject_cast<DocumentPreview*>(d);
            opened = p != nullptr;
            if (p) static_cast<void>(QTest::qWaitFor([p] { return !p->isLoading(); }, 20000));
            if (p) error = p->errorText();
            d->reject();
        });
        button(page, "copieButton")->click();
        QVERIFY(opened);
        QVERIFY(!error.isEmpty());
        // The screen itself says nothing.
        QVERIFY(Notices::history().isEmpty());
    }

    void extractDatabaseFailureShownInRed() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        w.db()->exec("DROP TABLE extrait_config");
        button(page, "extraitButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QVERIFY2(Notices::last().text.startsWith("❌ Erreur : "), qPrintable(Notices::last().text));
        QCOMPARE(Notices::last().color, Theme::error);
        QVERIFY(Dialogs::shownTitles().isEmpty());
        QCOMPARE(page->layoutRow().value_or(Row()).value("id").toInt(), 2);
    }
};

QTEST_MAIN(TestNouveauDeces)
#include "test_nouveau_deces.moc"
