// The copy and the extract of the new birth act screen: their bodies and their previews.
#include "canned.h"
#include "fake_server.h"
#include "machinery/screen.h"
#include "screen_test_base.h"
#include "screens/registres/document_openers.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "test_env.h"
#include "test_registry.h"
#include "widgets/dialogs.h"
#include "widgets/document_preview.h"
#include "widgets/notices.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

using BirthDocuments::NewBirthForm;

namespace {

// Checks the request bodies that BirthDocuments builds from a new birth act for the copy and the
// extract, then opens both previews against a fake server. The body tests call copyBody and
// extractBody directly on a form made by the helpers here and compare keys, order and values. The
// preview tests queue a dialog answer first, call the display function, then look at what the
// dialog showed and what the server recorded. The tests share global settings, dialog and database
// state, so init sets it up again and cleanup tears it down around each one.
QByteArray makePdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The writer keeps a plain pointer to the buffer, so the buffer is declared first and outlives
    // both the writer and the painter.
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(200, 400, QStringLiteral("Copie intégrale"));
    // Ending the painter finishes the PDF. Reading the buffer before this call would return a
    // document without its closing part, which a viewer cannot load.
    painter.end();
    return buffer.data();
}

// The save fields as the screen posts them: every text distinct, blanks kept.
Fields saveFields(const QString& identifiant = QStringLiteral("0025/1995"),
                  const QString& officier = QStringLiteral("KABORE Awa")) {
    // The two trailing spaces of lieu_naissance show whether a body trims its values. Two entries,
    // date_naissance_texte and is_archive, belong to the save alone: neither key appears in the
    // copy or the extract.
    return {{"mairie_id", "7"},
            {"type_acte", "Déclaration"},
            {"identifiant_acte", identifiant},
            {"date_acte", "12/03/1995"},
            {"num_registre", "R-12"},
            {"centre_etat_civil", "Centre principal"},
            {"nom_prenoms", "OUÉDRAOGO Awa Marie"},
            {"sexe", "Féminin"},
            {"jour_naissance", "5"},
            {"mois_naissance", "Mars"},
            {"annee_naissance", "1995"},
            {"date_naissance_texte", "5 Mars 1995"},
            {"heure_naissance", "10:30"},
            {"lieu_naissance", "Koudougou  "},
            {"pere_nom_prenoms", "OUÉDRAOGO Paul"},
            {"pere_date_naissance", "1960"},
            {"pere_lieu_naissance", "Réo"},
            {"pere_profession", "Cultivateur"},
            {"pere_domicile", "Secteur 1"},
            {"pere_decede", "true"},
            {"mere_nom_prenoms", "KABORE Aminata"},
            {"mere_date_naissance", "1965"},
            {"mere_lieu_naissance", "Pô"},
            {"mere_profession", "Ménagère"},
            {"mere_domicile", "Secteur 2"},
            {"mere_decedee", "false"},
            {"declarant_nom_prenoms", "OUÉDRAOGO Paul"},
            {"declarant_lien_parente", "Père"},
            {"declarant_profession", "Cultivateur"},
            {"declarant_domicile", "Secteur 1"},
            {"jugement_num", "J-4"},
            {"jugement_date", "01/02/1996"},
            {"jugement_tribunal", "Tribunal Départemental de Koudougou"},
            {"officier_nom", officier},
            {"officier_qualite", "Officier de l'Etat Civil"},
            {"is_archive", "false"}};
}

// The row carries mairie_id 12 while the configuration and the save fields carry 7, so a body that
// took its identifier from this row would fail the comparison with "7".
Row mairieRow() {
    return Row{{"mairie_id", 12},          {"nom_mairie", "Mairie de Koudougou"}, {"region", "Centre-Ouest"},
               {"province", "Boulkiemdé"}, {"departement", "Koudougou"},          {"commune", "Koudougou"},
               {"code_registre", "KDG"}};
}

// Both rows hold the same name with different functions, and their order matters: the tests expect
// the function of the first match, so swapping the rows would change the expected
// fonction_signataire.
QList<Row> signataires() {
    return {Row{{"nom", "KABORE Awa"}, {"fonction", "Officier de l'Etat Civil Délégué"}},
            Row{{"nom", "KABORE Awa"}, {"fonction", "Maire"}}};
}

// Each call builds a fresh form, so a test may change its own copy freely. `extrait` holds the
// settings that copyBody reads for its logo switch; extractBody receives its settings as a
// separate argument instead.
NewBirthForm form(std::optional<Row> mairie = mairieRow(), std::optional<Row> extrait = std::nullopt) {
    return NewBirthForm{saveFields(), std::move(mairie), std::move(extrait), signataires()};
}

// The logo whose Base64 text holds "+" and "/" and keeps its "=".
const QByteArray kLogo("\xfb\xef\xbe\xff\x10", 5);

} // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which surround every test and
// every data row, and the slots ending in _data, which supply the rows.
class TestBirthDocuments : public ScreenTestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<FakeServer> m_server;

private slots:

    // The order counts: the environment exists before any setting is saved, the resets come before
    // the values they would erase, and the server must be created before its address can be
    // stored.
    void init() {
        m_env = std::make_unique<TestEnv>();
        Params::resetAll();
        AppConfig::resetForTests();
        m_server = std::make_unique<FakeServer>();
        // saveIP is a coroutine; waitFor runs the event loop until it ends, so the address is in
        // place before a test sends its first request.
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(m_server->address())));
        QCoro::waitFor(AppConfig::saveConfig(7, QStringLiteral("Mairie de Koudougou")));
        // Differs from the name in the town hall row, so a test can tell which of the two sources
        // filled mairie_nom.
        Params::nomMairieEntete = QStringLiteral("Mairie (entête)");
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
        Notices::clearHistory();
    }

    // Takes things down in the reverse direction: network state before the server it talks to, and
    // the database connection before the environment is released.
    void cleanup() {
        Api::resetNetwork();
        m_server.reset();
        DatabaseHelper::instance().closeForTests();
        AppConfig::resetForTests();
        Params::resetAll();
        m_env.reset();
    }

    void copyBodyKeysAndValues() {
        Params::logoMairie = kLogo;
        const Fields body = BirthDocuments::copyBody(form());
        // The comparison covers the order of the keys as well as their presence, so moving a field
        // in copyBody breaks this test even when no value changes.
        const QStringList expected{"mairie_nom",
                                   "region",
                                   "province",
                                   "departement",
                                   "commune",
                                   "type_acte",
                                   "identifiant_acte",
                                   "date_acte",
                                   "num_registre",
                                   "centre_etat_civil",
                                   "nom_prenoms",
                                   "sexe",
                                   "jour_naissance",
                                   "mois_naissance",
                                   "annee_naissance",
                                   "heure_naissance",
                                   "lieu_naissance",
                                   "pere_nom_prenoms",
                                   "pere_date_naissance",
                                   "pere_lieu_naissance",
                                   "pere_profession",
                                   "pere_domicile",
                                   "pere_decede",
                                   "mere_nom_prenoms",
                                   "mere_date_naissance",
                                   "mere_lieu_naissance",
                                   "mere_profession",
                                   "mere_domicile",
                                   "mere_decedee",
                                   "declarant_nom_prenoms",
                                   "declarant_lien_parente",
                                   "declarant_profession",
                                   "declarant_domicile",
                                   "jugement_num",
                                   "jugement_date",
                                   "jugement_tribunal",
                                   "officier_nom",
                                   "officier_qualite",
                                   "fonction_signataire",
                                   "mairie_id",
                                   "afficher_logo",
                                   "logo_base64"};
        QCOMPARE(keysOf(body), expected);
        // Every act field as the save sends it, blanks included.
        const Fields save = saveFields();
        // mid(5, 33) skips the five town hall keys and stops before fonction_signataire: it runs
        // from type_acte at index 5 to officier_qualite at index 37.
        for (const QString& key : expected.mid(5, 33))
            QCOMPARE(valueOf(body, key), valueOf(save, key));
        QCOMPARE(valueOf(body, "lieu_naissance"), QStringLiteral("Koudougou  "));
        QCOMPARE(valueOf(body, "identifiant_acte"), QStringLiteral("0025/1995"));
        QCOMPARE(valueOf(body, "mairie_nom"), QStringLiteral("Mairie de Koudougou"));
        QCOMPARE(valueOf(body, "region"), QStringLiteral("Centre-Ouest"));
        QCOMPARE(valueOf(body, "commune"), QStringLiteral("Koudougou"));
        // The first namesake gives the function; the town hall's own identifier, not the row's.
        QCOMPARE(valueOf(body, "fonction_signataire"), QStringLiteral("Officier de l'Etat Civil Délégué"));
        QCOMPARE(valueOf(body, "mairie_id"), QStringLiteral("7"));
        QCOMPARE(valueOf(body, "logo_base64"), QString::fromLatin1(kLogo.toBase64()));
        // Guards the test data itself: without a "+" in the text, the preview test could not show
        // that this character survives the form encoding, where a bare "+" is read as a space.
        QVERIFY(valueOf(body, "logo_base64").contains(u'+'));
    }

    void copyWithoutTownHallRowOrLogo() {
        NewBirthForm f = form(std::nullopt);
        // The officer's name differs from the signatory's by case alone. The match is
        // case-sensitive, so "kabore awa" finds nobody and the function stays blank.
        f.saveFields = saveFields(QStringLiteral("0025/1995"), QStringLiteral("kabore awa"));
        const Fields body = BirthDocuments::copyBody(f);
        // Without a town hall row the name falls back to the heading name set in init, while the
        // region, province, department and commune have no fallback and stay empty.
        QCOMPARE(valueOf(body, "mairie_nom"), QStringLiteral("Mairie (entête)"));
        for (const char* key : {"region", "province", "departement", "commune"})
            QCOMPARE(valueOf(body, key), QString());
        QCOMPARE(valueOf(body, "fonction_signataire"), QString());
        QCOMPARE(valueOf(body, "logo_base64"), QString());
        // Missing values are sent as blank entries, not left out: the body still has the same 42
        // entries as the complete key list.
        QCOMPARE(body.size(), 42);
    }

    void copyLogoSwitch_data() {
        // The column type is the optional itself, so each row wraps its value explicitly; Qt Test
        // requires the streamed type to match the column's.
        QTest::addColumn<std::optional<Row>>("settings");
        QTest::addColumn<QString>("afficher");
        QTest::newRow("no settings row") << std::optional<Row>() << "true";
        QTest::newRow("row without the switch") << std::optional<Row>(Row{{"marge_haut", 20.0}}) << "true";
        // A typed null converts to 0, so reading the number without testing for null first would
        // give "false". The expected "true" means null counts as not set.
        QTest::newRow("switch null") << std::optional<Row>(
                                            Row{{"afficher_logo", QVariant(QMetaType::fromType<qlonglong>())}})
                                     << "true";
        QTest::newRow("switch 1") << std::optional<Row>(Row{{"afficher_logo", qlonglong(1)}}) << "true";
        // Zero is the one case here that turns the logo off; a missing row, a missing key and a
        // null all leave it on.
        QTest::newRow("switch 0") << std::optional<Row>(Row{{"afficher_logo", qlonglong(0)}}) << "false";
    }

    void copyLogoSwitch() {
        QFETCH(std::optional<Row>, settings);
        // The settings travel inside the form here, as its third member. QTEST compares the result
        // with the "afficher" column of the current row.
        QTEST(valueOf(BirthDocuments::copyBody(form(mairieRow(), settings)), "afficher_logo"), "afficher");
    }

    void extractBodyKeysAndDefaults() {
        // An empty Row stands for a town hall without extract settings, so the display values
        // checked below are the defaults of extractBody.
        const Fields body = BirthDocuments::extractBody(form(), Row());
        const QStringList expected{"mairie_id",
                                   "mairie_nom",
                                   "region",
                                   "province",
                                   "departement",
                                   "commune",
                                   "type_acte",
                                   "identifiant_acte",
                                   "date_acte",
                                   "nom_prenoms",
                                   "sexe",
                                   "jour_naissance",
                                   "mois_naissance",
                                   "annee_naissance",
                                   "heure_naissance",
                                   "lieu_naissance",
                                   "pere_nom_prenoms",
                                   "mere_nom_prenoms",
                                   "officier_nom",
                                   "officier_qualite",
                                   "fonction_signataire",
                                   "jugement_num",
                                   "jugement_date",
                                   "jugement_tribunal",
                                   "show_sexe",
                                   "afficher_logo",
                                   "alignement_timbre",
                                   "marge_haut",
                                   "marge_bas",
                                   "marge_gauche",
                                   "marge_droite"};
        QCOMPARE(keysOf(body), expected);
        // The extract sends the part before the slash, so "0025/1995" becomes "0025", whereas the
        // copy keeps the whole identifier.
        QCOMPARE(valueOf(body, "identifiant_acte"), QStringLiteral("0025"));
        QCOMPARE(valueOf(body, "mairie_id"), QStringLiteral("7"));
        QCOMPARE(valueOf(body, "jugement_num"), QStringLiteral("J-4"));
        QCOMPARE(valueOf(body, "fonction_signataire"), QStringLiteral("Officier de l'Etat Civil Délégué"));
        // No settings row: unlike the copy, the logo is off.
        QCOMPARE(valueOf(body, "show_sexe"), QStringLiteral("false"));
        QCOMPARE(valueOf(body, "afficher_logo"), QStringLiteral("false"));
        QCOMPARE(valueOf(body, "alignement_timbre"), QStringLiteral("Centré"));
        // The default margins are text with one decimal, the same form that a stored double takes.
        for (const char* key : {"marge_haut", "marge_bas", "marge_gauche", "marge_droite"})
            QCOMPARE(valueOf(body, key), QStringLiteral("15.0"));
    }

    void extractSettings() {
        // The margins mix three stored types on purpose of coverage: doubles keep a decimal (20.0
        // gives "20.0"), an integer gets none (10 gives "10"), and text such as "8 mm" passes
        // through unchanged.
        const Row settings{{"afficher_sexe", qlonglong(1)},
                           {"afficher_logo", qlonglong(0)},
                           {"alignement_timbre", " Droite "},
                           {"marge_haut", 20.0},
                           {"marge_bas", 12.5},
                           {"marge_gauche", qlonglong(10)},
                           {"marge_droite", "8 mm"}};
        const Fields body = BirthDocuments::extractBody(form(), settings);
        QCOMPARE(valueOf(body, "show_sexe"), QStringLiteral("true"));
        QCOMPARE(valueOf(body, "afficher_logo"), QStringLiteral("false"));
        // The stored alignment is " Droite "; the surrounding blanks are removed before it is
        // sent.
        QCOMPARE(valueOf(body, "alignement_timbre"), QStringLiteral("Droite"));
        QCOMPARE(valueOf(body, "marge_haut"), QStringLiteral("20.0"));
        QCOMPARE(valueOf(body, "marge_bas"), QStringLiteral("12.5"));
        QCOMPARE(valueOf(body, "marge_gauche"), QStringLiteral("10"));
        QCOMPARE(valueOf(body, "marge_droite"), QStringLiteral("8 mm"));
    }

    void extractIdentifier_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("number and year") << "0025/1995"
                                         << "0025";
        QTest::newRow("prefilled") << "0000/2025"
                                   << "0000";
        QTest::newRow("no slash") << "0042"
                                  << "0042";
        QTest::newRow("empty") << ""
                               << "";
        // The cut falls at the first slash even when nothing precedes it, so the result is empty
        // and the year does not take the number's place.
        QTest::newRow("leading slash") << "/1995"
                                       << "";
        // Of the two slashes the first one decides, and the blanks around 12 stay: unlike the
        // alignment setting, the identifier is not trimmed.
        QTest::newRow("blanks kept") << " 12 /1995/b"
                                     << " 12 ";
    }

    void extractIdentifier() {
        QFETCH(QString, typed);
        NewBirthForm f = form();
        f.saveFields = saveFields(typed);
        QTEST(valueOf(BirthDocuments::extractBody(f, Row()), "identifiant_acte"), "sent");
    }

    void copyPreviewPostsTheBodyWithTheLogoIntact() {
        Params::logoMairie = kLogo;
        m_server->setAnswer("apercu_naissance_pdf.php", FakeAnswer{200, makePdf(), "application/pdf"});
        ScreenBase window;
        window.show();
        bool shown = false;
        QString title;
        // The answer is queued before the preview opens because the display call returns after the
        // dialog has closed. Results go into outer variables: a failing QVERIFY inside the lambda
        // would leave it before reject() and keep the dialog open.
        Dialogs::answerNext([&](QDialog* d) {
            auto* p = qobject_cast<DocumentPreview*>(d);
            // The conditions stop at the first failure: another kind of dialog gives a null
            // pointer, and a load longer than 10 seconds leaves `shown` false.
            shown = p && QTest::qWaitFor([p] { return !p->isLoading(); }, 10000) && p->hasDocument();
            title = d->findChild<QWidget*>("appBar")->styleSheet();
            d->reject();
        });
        BirthDocuments::_afficherApercuPDF(&window, form());
        QVERIFY(shown);
        QCOMPARE(Dialogs::shownTitles().value(0), QStringLiteral("Aperçu de la Copie Intégrale"));
        QVERIFY(title.contains(QStringLiteral("#1b5e20")));
        const RecordedRequest req = m_server->last("apercu_naissance_pdf.php");
        // The expected body is built again from an equal form, which works because
        // Params::logoMairie still holds the same logo as when the request was sent.
        QCOMPARE(req.fields, BirthDocuments::copyBody(form()));
        QCOMPARE(req.field("logo_base64"), QString::fromLatin1(kLogo.toBase64()));
    }

    void extractPreviewUsesTheChosenTemplate() {
        Database* db = DatabaseHelper::instance().open();
        // The row belongs to town hall 7, the one configured in init. Its format ' a5 ' is trimmed
        // and put in capitals, and with 'Modèle 3' it leads to modele3_A5.php.
        db->exec(QStringLiteral("INSERT INTO extrait_config (id, mairie_id, format_extrait, modele_selectionne, "
                                "afficher_sexe, marge_haut) VALUES (4, 7, ' a5 ', 'Modèle 3', 1, 20)"));
        // The status is 200 but the content is PHP warning text instead of a PDF, so the preview
        // has to recognise the error from the answer itself.
        m_server->setAnswer("modele3_A5.php", FakeAnswer{200, "Warning: variable absente\nsuite", "text/html"});
        // Must be registered before the message appears. The text has to match entirely, line
        // break included, and the test fails if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, "🚨 ERREUR PHP (modele3_A5.php) : Warning: variable absente\nsuite");
        ScreenBase window;
        window.show();
        QString error;
        QString bar;
        Dialogs::answerNext([&](QDialog* d) {
            auto* p = qobject_cast<DocumentPreview*>(d);
            if (p && QTest::qWaitFor([p] { return !p->isLoading(); }, 10000)) error = p->errorText();
            bar = d->findChild<QWidget*>("appBar")->styleSheet();
            d->reject();
        });
        BirthDocuments::_afficherExtraitPDF(&window, form());
        QCOMPARE(Dialogs::shownTitles().value(0), QStringLiteral("EXTRAIT A5 - Modèle 3"));
        QVERIFY(bar.contains(QStringLiteral("#263238")));
        // The dialog shows the first line of the server's text, while the debug message above
        // carries both lines.
        QCOMPARE(error, QStringLiteral("❌ Erreur : Warning: variable absente"));
        const RecordedRequest req = m_server->last("modele3_A5.php");
        // The form passed in has no extract settings, so this "true" can only come from the row
        // inserted into the database.
        QCOMPARE(req.field("show_sexe"), QStringLiteral("true"));
        // The INSERT writes 20 and the body carries "20.0", the form that extractSettings expects
        // for a double.
        QCOMPARE(req.field("marge_haut"), QStringLiteral("20.0"));
        QCOMPARE(req.fields.size(), 31);
    }

    void extractDatabaseFailureIsShownInRed() {
        // Dropping the table makes the settings query fail, which is different from finding no
        // row: that case gives defaults, this one must end in a notice.
        DatabaseHelper::instance().open()->exec(QStringLiteral("DROP TABLE extrait_config"));
        ScreenBase window;
        window.show();
        BirthDocuments::_afficherExtraitPDF(&window, form());
        QVERIFY(Dialogs::shownTitles().isEmpty());
        QVERIFY(Notices::last().text.startsWith(QStringLiteral("❌ Erreur : ")));
        // The failure stops the work before any request: no dialog has opened and the server has
        // received nothing.
        QCOMPARE(m_server->requests().size(), 0);
    }
};

VELTARO_TEST_MAIN(TestBirthDocuments)
#include "test_birth_documents.moc"
