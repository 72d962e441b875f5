// The marriage documents' maps: the copy and the extract of the new act and the correction, the consultation's
// own, their letterhead fallbacks and the extract's template and title.
#include "canned.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/marriage_documents.h"
#include "services/marriage_rules.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

using MarriageDocuments::Screen;

// Lets the screen be a column of test data, which QTest stores in a QVariant. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(MarriageDocuments::Screen)

namespace {

// The day is passed to the builders as an argument, so the expected delivery text never depends on
// the clock.
const QDate kToday(2025, 3, 5);
// A logo whose Base64 text holds "+" and "/" and ends with "=".
const QByteArray kLogo("\xfb\xef\xbe\xff\x10", 5);

// The values differ from those set in init: number 12 against 7 and another name, so a test can
// tell the row from a fallback. mairie_id is a number here and leaves as the text "12".
Row mairieRow() {
    return Row{{"nom_mairie", "Mairie de Koudougou"}, {"region", "Centre-Ouest"}, {"province", "Boulkiemdé"},
               {"departement", "Koudougou"},          {"commune", "Koudougou"},   {"mairie_id", 12}};
}

// The same name appears twice with different functions, and the documents are expected to give the
// first one's, not "Maire". The third signatory has no function at all.
QList<Row> signataires() {
    return {Row{{"nom", "ZONGO Ali"}, {"fonction", "Officier d'Etat Civil Délégué"}},
            Row{{"nom", "ZONGO Ali"}, {"fonction", "Maire"}}, Row{{"nom", "SANOU Léa"}}};
}

// The act as the new-act form holds it: every text its own key between blanks.
MarriageRules::Values formValues() {
    MarriageRules::Values v;
    // A value that names its own key shows at once when two fields are swapped, and its blanks
    // show when one is trimmed.
    for (const QString& key : MarriageRules::saveKeys())
        v.insert(key, QStringLiteral(" %1 ").arg(key));
    // These come after the loop because they replace values it has just written. The three parts
    // of the date must be real ones, since the documents join them into "05/03/2025".
    v.insert("jour_mariage", "5");
    v.insert("mois_mariage", "Mars");
    v.insert("annee_mariage", "2025");
    // An empty regime still has to appear in the map, with an empty value.
    v.insert("regime_matrimonial", "");
    v.insert("temoin_epoux_sexe", "M");
    v.insert("temoin_epouse_sexe", "F");
    v.insert("officier_nom", "ZONGO Ali");
    v.insert("officier_qualite", "Officier d'Etat Civil Délégué");
    return v;
}

// The default "0" stands for an act not saved yet. The settings are left unset, and the tests that
// need a settings row add it themselves.
MarriageDocuments::Source source(const QString& id = "0") {
    MarriageDocuments::Source s;
    s.act = MarriageRules::documentValues(formValues());
    s.idMariage = id;
    s.mairie = mairieRow();
    s.signataires = signataires();
    return s;
}

// The act's part of the copy, in order: each text as typed, the date written out for the documents.
Fields actPart(bool sexFirst) {
    // The order counts, since whole lists are compared. The day "5", the month "Mars" and the year
    // "2025" have become one padded date, and the three parts no longer appear on their own.
    Fields f{{"identifiant_acte", " identifiant_acte "},
             {"num_registre", " num_registre "},
             {"date_mariage", "05/03/2025"},
             {"heure_mariage", " heure_mariage "},
             {"regime_matrimonial", ""}};
    for (const QString& k : MarriageRules::spouseKeys())
        f.append({k, QStringLiteral(" %1 ").arg(k)});
    for (const char* side : {"temoin_epoux_", "temoin_epouse_"}) {
        const QString sexe = QString::fromLatin1(side) == "temoin_epoux_" ? "M" : "F";
        // The consultation places a witness's sex before the name, the two entry screens after the
        // address; the values are the same in both.
        if (sexFirst) f.append({QString::fromLatin1(side) + "sexe", sexe});
        for (const char* name : {"nom", "date_naiss", "lieu_naiss", "profession", "domicile"}) {
            const QString key = QString::fromLatin1(side) + QString::fromLatin1(name);
            f.append({key, QStringLiteral(" %1 ").arg(key)});
        }
        if (!sexFirst) f.append({QString::fromLatin1(side) + "sexe", sexe});
    }
    f.append(qMakePair(QStringLiteral("officier_nom"), QString("ZONGO Ali")));
    f.append(qMakePair(QStringLiteral("officier_qualite"), QString("Officier d'Etat Civil Délégué")));
    return f;
}

Fields goldenCopy(const QString& id) {
    // The letterhead comes first, and afficher_logo must stay at index 6, where the extract's test
    // overwrites it.
    Fields f{{"mairie_nom", "Mairie de Koudougou"},
             {"region", "Centre-Ouest"},
             {"province", "Boulkiemdé"},
             {"departement", "Koudougou"},
             {"commune", "Koudougou"},
             {"mairie_id", "12"},
             {"afficher_logo", "true"},
             {"id_mariage", id}};
    f += actPart(false);
    f.append(qMakePair(QStringLiteral("fonction_signataire"), QString("Officier d'Etat Civil Délégué")));
    f.append(qMakePair(QStringLiteral("date_delivrance_texte"), QString("Délivré à Koudougou, le 5 Mars 2025")));
    return f;
}

} // namespace

// Most slots build a body from source() and compare it whole, as an ordered list, with one written
// out by hand, so a missing, extra or displaced field fails. The letterhead falls back on values
// held outside the source, which init therefore sets again before each data row.
class TestMarriageDocuments : public TestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnv>();
        // These parameters are static and outlive a test: without the reset, a logo removed by one
        // data row would stay removed for the next.
        Params::resetAll();
        AppConfig::resetForTests();
        // Saving is a coroutine, so the test waits for its end; otherwise a body could be built
        // before identifier 7 is in place.
        QCoro::waitFor(AppConfig::saveConfig(7, QStringLiteral("Koudougou")));
        Params::nomMairieEntete = QStringLiteral("Koudougou (entête)");
        Params::logoMairie = kLogo;
    }

    // Drops the environment after each data row, so the next init starts from a new one.
    void cleanup() { m_env.reset(); }

    void goldenCopy_data() {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("id");
        // An act not saved yet sends the identifier "0" as it stands, neither left out nor
        // emptied.
        QTest::newRow("new act before a save") << Screen::NewAct << "0";
        QTest::newRow("new act after a save") << Screen::NewAct << "41";
        // The correction sends the same map with its act's identifier.
        QTest::newRow("correction") << Screen::Correction << "17";
    }
    void goldenCopy() {
        QFETCH(Screen, screen);
        QFETCH(QString, id);
        const Fields body = MarriageDocuments::copyBody(screen, source(id), kToday);
        // Eight letterhead and identifier fields, 41 of the act and two for the signature make 51.
        QCOMPARE(body.size(), 51);
        // The leading colons reach the function of the file; without them the name would mean this
        // slot, which hides it.
        QCOMPARE(body, ::goldenCopy(id));
        // copyKeys has to list the keys in the very order in which the body holds them.
        QCOMPARE(keysOf(body), MarriageDocuments::copyKeys(screen));
    }

    void letterheadFallbacks() {
        MarriageDocuments::Source s = source();
        // Without a row, each field finds its own way out: the name comes from the header
        // parameter, the identifier from the saved configuration, and the places stay empty.
        s.mairie.reset();
        // This officer is not among the signatories, so no function can be found for him.
        s.act.insert("officier_nom", "KONÉ Awa");
        Fields body = MarriageDocuments::copyBody(Screen::NewAct, s, kToday);
        QCOMPARE(valueOf(body, "mairie_nom"), QStringLiteral("Koudougou (entête)"));
        for (const char* k : {"region", "province", "departement", "commune", "fonction_signataire"})
            QCOMPARE(valueOf(body, k), QString());
        QCOMPARE(valueOf(body, "mairie_id"), QStringLiteral("7"));
        // The sentence is built even without a commune, which leaves "à " followed directly by the
        // comma.
        QCOMPARE(valueOf(body, "date_delivrance_texte"), QStringLiteral("Délivré à , le 5 Mars 2025"));

        // A row without an identifier or places: the identifier falls back, the places stay empty.
        s.mairie = Row{{"nom_mairie", "Mairie X"}};
        s.act.insert("officier_nom", "SANOU Léa"); // a signatory without a function
        body = MarriageDocuments::copyBody(Screen::NewAct, s, kToday);
        // The fallback works field by field: the row's name wins over the header's, while the
        // identifier it lacks still comes from the configuration.
        QCOMPARE(valueOf(body, "mairie_nom"), QStringLiteral("Mairie X"));
        QCOMPARE(valueOf(body, "mairie_id"), QStringLiteral("7"));
        QCOMPARE(valueOf(body, "commune"), QString());
        QCOMPARE(valueOf(body, "fonction_signataire"), QString());

        // No officer chosen names no signatory, even one stored without a name.
        s.signataires.prepend(Row{{"nom", ""}, {"fonction", "Maire"}});
        // Compared as plain texts, an empty choice would equal the empty name just added and print
        // "Maire" under an act nobody was chosen for.
        s.act.insert("officier_nom", "");
        body = MarriageDocuments::copyBody(Screen::NewAct, s, kToday);
        QCOMPARE(valueOf(body, "fonction_signataire"), QString());
    }

    void entryExtract_data() {
        QTest::addColumn<Row>("settings");
        QTest::addColumn<QStringList>("layout"); // afficher_logo, then the six layout keys
        // With no settings, the logo shows and the fixed layout applies: margins of 15.0, a title
        // of 12.0 and a body of 10.0.
        QTest::newRow("no settings row") << Row()
                                         << QStringList{"true", "15.0", "15.0", "15.0", "15.0", "12.0", "10.0"};
        // Whole reals keep their decimal, so 20.0 becomes "20.0". The stamp and sex switches are
        // set here, yet these two screens send neither.
        QTest::newRow("logo hidden, reals")
            << Row{{"afficher_logo", 0},   {"marge_haut", 20.0},   {"marge_bas", 22.5},
                   {"marge_gauche", 10.0}, {"marge_droite", 11.0}, {"taille_titre", 16.0},
                   {"taille_corps", 12.0}, {"afficher_timbre", 1}, {"afficher_sexe", 1}}
            << QStringList{"false", "20.0", "22.5", "10.0", "11.0", "16.0", "12.0"};
        // A margin stored as null counts as missing and takes its default.
        QTest::newRow("logo shown") << Row{{"afficher_logo", 1}, {"marge_haut", QVariant()}}
                                    << QStringList{"true", "15.0", "15.0", "15.0", "15.0", "12.0", "10.0"};
        // An integer is written without a decimal: 30 gives "30", where a real would give "30.0".
        QTest::newRow("logo absent") << Row{{"marge_bas", 30}}
                                     << QStringList{"true", "15.0", "30", "15.0", "15.0", "12.0", "10.0"};
    }
    void entryExtract() {
        QFETCH(Row, settings);
        QFETCH(QStringList, layout);
        for (Screen screen : {Screen::NewAct, Screen::Correction}) {
            const Fields body = MarriageDocuments::extractBody(screen, source("41"), settings, kToday);
            // The 51 fields of the copy and six for the layout.
            QCOMPARE(body.size(), 57);
            Fields expected = ::goldenCopy("41");
            expected[6].second = layout.at(0); // afficher_logo keeps its place
            const QStringList keys{"marge_haut",   "marge_bas",    "marge_gauche",
                                   "marge_droite", "taille_titre", "taille_corps"};
            // The first entry of layout is the logo's switch, already used above, hence the shift
            // by one.
            for (int i = 0; i < keys.size(); ++i)
                expected.append({keys.at(i), layout.at(i + 1)});
            QCOMPARE(body, expected);
        }
        // The copy always shows the logo, whatever the settings say.
        QCOMPARE(valueOf(MarriageDocuments::copyBody(Screen::NewAct, source(), kToday), "afficher_logo"),
                 QStringLiteral("true"));
    }

    void consultationCopy_data() {
        QTest::addColumn<bool>("hasSettings");
        QTest::addColumn<QVariant>("logoSetting"); // invalid = the row lacks it
        QTest::addColumn<bool>("hasLogo");
        QTest::addColumn<QString>("afficherLogo");
        QTest::newRow("no settings row, a logo") << false << QVariant() << true << "true";
        QTest::newRow("settings without the switch") << true << QVariant() << true << "true";
        // Hiding the logo changes only the switch: its Base64 text is still sent.
        QTest::newRow("logo hidden") << true << QVariant(0) << true << "false";
        // The reverse holds too: the switch stays "true" with an empty logo text, so it does not
        // tell whether a logo exists.
        QTest::newRow("logo shown, none stored") << true << QVariant(1) << false << "true";
    }
    void consultationCopy() {
        QFETCH(bool, hasSettings);
        QFETCH(QVariant, logoSetting);
        QFETCH(bool, hasLogo);
        QFETCH(QString, afficherLogo);
        // init stores a logo before each row, so the case without one has to remove it.
        if (!hasLogo) Params::logoMairie.reset();
        MarriageDocuments::Source s = source("17");
        if (hasSettings) {
            // The other member makes this a settings row that exists but lacks the switch, a
            // separate case from no row at all.
            Row row{{"format_extrait", "A4"}};
            if (logoSetting.isValid()) row.insert("afficher_logo", logoSetting);
            s.settings = row;
        }
        const Fields body = MarriageDocuments::copyBody(Screen::Consultation, s, kToday);
        // The consultation has its own letterhead: logo_base64 follows the switch, and its value
        // is the plain Base64 text, not escaped for a form.
        Fields expected{{"mairie_nom", "Mairie de Koudougou"},
                        {"region", "Centre-Ouest"},
                        {"province", "Boulkiemdé"},
                        {"departement", "Koudougou"},
                        {"commune", "Koudougou"},
                        {"mairie_id", "12"},
                        {"afficher_logo", afficherLogo},
                        {"logo_base64", hasLogo ? QString::fromLatin1(kLogo.toBase64()) : QString()},
                        {"id_mariage", "17"}};
        expected += actPart(true);
        expected.append(qMakePair(QStringLiteral("fonction_signataire"), QString("Officier d'Etat Civil Délégué")));
        expected.append(
            qMakePair(QStringLiteral("date_delivrance_texte"), QString("Délivré à Koudougou, le 5 Mars 2025")));
        // One more than the entry screens' 51, for logo_base64.
        QCOMPARE(body.size(), 52);
        QCOMPARE(body, expected);
        QCOMPARE(keysOf(body), MarriageDocuments::copyKeys(Screen::Consultation));
    }

    void consultationExtract_data() {
        QTest::addColumn<Row>("templateRow");
        QTest::addColumn<QStringList>("layout");
        // The consultation's defaults are not those of the entry screens: 20.0 at top and bottom
        // instead of 15.0, a title of 16.0 instead of 12.0 and a body of 12.0 instead of 10.0.
        QTest::newRow("no template row") << Row() << QStringList{"false", "20.0", "20.0",  "15.0",  "15.0",
                                                                 "16.0",  "12.0", "false", "Droite"};
        // The left margin is an integer and stays "10", while the right one is a real and gives
        // "11.0". The switches turn from 1 into "true".
        QTest::newRow("every setting")
            << Row{{"afficher_sexe", 1},   {"marge_haut", 25.0},   {"marge_bas", 18.5},
                   {"marge_gauche", 10},   {"marge_droite", 11.0}, {"taille_titre", 14.0},
                   {"taille_corps", 11.0}, {"afficher_timbre", 1}, {"alignement_timbre", "Gauche"},
                   {"afficher_logo", 0}}
            << QStringList{"true", "25.0", "18.5", "10", "11.0", "14.0", "11.0", "true", "Gauche"};
        // A switch at 0 is sent as "false", not left out, and the settings the row lacks still
        // take their defaults.
        QTest::newRow("switches off") << Row{{"afficher_sexe", 0}, {"afficher_timbre", 0}}
                                      << QStringList{"false", "20.0", "20.0",  "15.0",  "15.0",
                                                     "16.0",  "12.0", "false", "Droite"};
    }
    void consultationExtract() {
        QFETCH(Row, templateRow);
        QFETCH(QStringList, layout);
        MarriageDocuments::Source s = source("17");
        // The screen's settings row shows the logo; a template row that hides it changes nothing.
        s.settings = Row{{"afficher_logo", 1}};
        const Fields body = MarriageDocuments::extractBody(Screen::Consultation, s, templateRow, kToday);
        // The consultation copy's 52 fields and nine for the layout.
        QCOMPARE(body.size(), 61);
        // The beginning is taken from copyBody itself, whose content consultationCopy checks
        // against a list written by hand; what this slot adds is the end of the map.
        Fields expected = MarriageDocuments::copyBody(Screen::Consultation, s, kToday);
        // The template's afficher_sexe is sent under another name, show_sexe; the other eight keep
        // the key they have in the row.
        const QStringList keys{"show_sexe",    "marge_haut",   "marge_bas",       "marge_gauche",     "marge_droite",
                               "taille_titre", "taille_corps", "afficher_timbre", "alignement_timbre"};
        for (int i = 0; i < keys.size(); ++i)
            expected.append({keys.at(i), layout.at(i)});
        QCOMPARE(body, expected);
        QCOMPARE(valueOf(body, "afficher_logo"), QStringLiteral("true"));
    }

    void templateAndTitle_data() {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QString>("modele");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("title");
        // The digit in the model's name selects the script, and the format is trimmed and put in
        // capitals: "Modèle 3" with " a5 " gives modele3_mariage_A5.php.
        QTest::newRow("Modèle 3, a5 with a blank") << Screen::NewAct << "Modèle 3"
                                                   << " a5 "
                                                   << "modele3_mariage_A5.php"
                                                   << "Extrait Mariage A5";
        // A name without a digit falls back on model 1, and A4 adds no suffix to the script.
        QTest::newRow("no digits") << Screen::NewAct << "Classique"
                                   << "A4"
                                   << "modele1_mariage.php"
                                   << "Extrait Mariage A4";
        QTest::newRow("correction") << Screen::Correction << "Modèle 2"
                                    << "A4"
                                    << "modele2_mariage.php"
                                    << "Extrait Mariage A4";
        QTest::newRow("consultation, Modèle 2 A5") << Screen::Consultation << "Modèle 2"
                                                   << "A5"
                                                   << "modele2_mariage_A5.php"
                                                   << "Extrait Mariage A5 - Modèle 2";
        // The model's name is trimmed before it enters the title, which otherwise would end with a
        // stray blank.
        QTest::newRow("consultation, A4") << Screen::Consultation << " Modèle 2 "
                                          << "A4"
                                          << "modele2_mariage.php"
                                          << "Extrait Mariage A4 - Modèle 2";
    }
    void templateAndTitle() {
        QFETCH(Screen, screen);
        QFETCH(QString, modele);
        QFETCH(QString, format);
        QFETCH(QString, script);
        QFETCH(QString, title);
        // The script follows from the settings alone. The screen matters only for the title, where
        // the consultation adds the model's name and the entry screens stop at the format.
        const ExtraitTemplate choice = ExtraitTemplates::fromSettings(
            Row{{"modele_selectionne", modele}, {"format_extrait", format}}, ExtraitTemplates::mariage);
        QCOMPARE(choice.script, script);
        QCOMPARE(MarriageDocuments::extractTitle(screen, choice), title);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestMarriageDocuments)
#include "test_marriage_documents.moc"
