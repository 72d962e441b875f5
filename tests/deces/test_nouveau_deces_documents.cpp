// The new death act screen's documents: the copy's and the extract's map, the letterhead and layout
// rows they read, the extract's template, and the failures of both.
#include "canned.h"
#include "death_world.h"
#include "screen_test_base.h"
#include "test_registry.h"

#include "app/my_app.h"
#include "services/french_dates.h"
#include "widgets/theme.h"

#include <QTest>

namespace {

// A logo whose Base64 text holds "+" and "/" and ends with "=".
const QByteArray kLogo("\xfb\xef\xbe\xff\x10", 5);

// The first eight pairs of a posted map, from mairie_nom to afficher_logo: the letterhead, the two
// identifiers and the logo switch. The variants tests compare this slice on its own, so a pair
// added before afficher_logo would shift it.
Fields headOf(const Fields& f) {
    return f.mid(0, 8);
}
// What follows the first 46 pairs: 8 of head and 38 of act fields. In the full map of 54 this
// leaves 8 pairs, from fonction_signataire to date_delivrance_texte. The 46 has to change whenever
// an act field is added or removed, or the slice starts in the wrong place.
Fields tailOf(const Fields& f) {
    return f.mid(46);
}

} // namespace

using namespace NewDeath;

// The tests here share one path: build a DeathWorld with the settings wanted, open the page, press
// a document button through openDocument, then compare the title, script and body it hands back.
// copyMapKeyOrderAndValues fixes the whole map once; the others look at the part that their
// settings change.
class TestNouveauDecesDocuments : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    void copyMapKeyOrderAndValues_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("new act") << false;
        QTest::newRow("archive act") << true;
    }
    void copyMapKeyOrderAndValues() {
        QFETCH(bool, archive);
        DeathWorld w;
        auto* page = w.openLoaded(archive);
        // The logo is set after the page has loaded. The logo_base64 expected below is therefore
        // met only if the map reads the logo when the document is asked for, not at load.
        Params::logoMairie = kLogo;
        fillForm(page, archive);
        const Opened copy = openDocument(w, page, "copieButton");
        QCOMPARE(copy.title, QString("Copie Intégrale — Décès"));
        QCOMPARE(copy.script, kCopy);
        // Fields is an ordered list of pairs, so the comparison below checks the order of the keys
        // as well as their values. The act has not been saved here, hence "0" for id_deces_sql.
        Fields expected{{"mairie_nom", "Mairie de Koudougou"},
                        {"region", "Centre-Ouest"},
                        {"province", "Boulkiemdé"},
                        {"departement", "Koudougou"},
                        {"commune", "Koudougou"},
                        {"mairie_id", "7"},
                        {"id_deces_sql", "0"},
                        {"afficher_logo", "false"}};
        // The act's own fields take positions 8 to 45, between the head and the layout. Their
        // values differ between a new act and an archive act, so the same flag that filled the
        // form chooses them.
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
        // 8 + 38 + 8 pairs. tailOf counts on this total, and extractTemplateAndLayoutRow expects
        // the same size from the extract.
        QCOMPARE(copy.body.size(), 54);
        // Nothing of the screen-only fields travels.
        for (const QString& v : {QString("08:00"), QString("Cultivateur"), QString("Secteur 4")})
            for (const auto& [key, value] : copy.body)
                QVERIFY2(value != v, qPrintable(key));
    }

    // In archive entry the officer is typed rather than chosen, so the function has to be found
    // from the name. A known signatory gives the function, here "Maire"; an unknown name gives an
    // empty text and still lets the copy open.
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
        auto* page = w.openLoaded(true);
        edit(page, "officier_nom_saisi")->setText(typed);
        const Fields body = openDocument(w, page, "copieButton").body;
        // The typed name travels unchanged whether or not a signatory matched; a failed lookup
        // empties the function alone.
        QCOMPARE(valueOf(body, "officier_nom"), typed);
        QCOMPARE(valueOf(body, "fonction_signataire"), fonction);
    }

    // Each row gives the expected head and tail for one mix of settings row, town-hall row and
    // logo. The expected heads are completed with afficher_logo in the rows themselves, which
    // brings them to the eight pairs that headOf returns.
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
        // Without a town-hall row the name falls back to the heading text and the four places are
        // empty, but mairie_id is still 7: the identifier does not depend on that row.
        const Fields bareHead{{"mairie_nom", "Koudougou (entête)"},
                              {"region", ""},
                              {"province", ""},
                              {"departement", ""},
                              {"commune", ""},
                              {"mairie_id", "7"},
                              {"id_deces_sql", "0"}};
        // The layout expected when no settings row applies: margins of 20.0 above and below and
        // 15.0 at the sides, and no stamp. The logo and the issue line are passed in because they
        // do not come from the settings row.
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
        // The expected values equal the defaults although a settings row exists, because that row
        // belongs to another town hall. The extract behaves differently:
        // extractTemplateAndLayoutRow expects it to take such a row.
        QTest::newRow("settings of another town hall only: not taken at load")
            << Settings::OtherTownHallOnly << true << false << (fullHead + Fields{{"afficher_logo", "true"}})
            << defaults("", "Délivré à Koudougou, le " + issued);
        // With no town-hall row the place in the issue line is empty, which gives "Délivré à , le
        // ...". The fallback name used for mairie_nom is not repeated there.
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
        auto* page = w.openLoaded(false);
        const Fields body = openDocument(w, page, "copieButton").body;
        // The 38 act fields in between are left out of the comparison, since nothing in these rows
        // concerns them.
        QCOMPARE(headOf(body), head);
        QCOMPARE(tailOf(body), tail);
    }

    // The two switches read 0, 1 and 2 alike but differ on null: a null logo switch means shown, a
    // null stamp switch means not shown. These match the values used when there is no settings
    // row.
    void switchesAsStored_data() {
        QTest::addColumn<QVariant>("logo");
        QTest::addColumn<QVariant>("timbre");
        QTest::addColumn<QString>("logoSent");
        QTest::addColumn<QString>("timbreSent");
        // A typed null, standing for an SQL NULL. Its toInt() is 0, so code that converted it
        // without testing for null first would send "false" for the logo, where "true" is
        // expected.
        const QVariant null(QMetaType::fromType<qlonglong>());
        QTest::newRow("1 and 1") << QVariant(1) << QVariant(1) << "true"
                                 << "true";
        QTest::newRow("0 and 0") << QVariant(0) << QVariant(0) << "false"
                                 << "false";
        QTest::newRow("null and null") << null << null << "true"
                                       << "false";
        // Only 1 counts as on. A plain conversion to bool would turn 2 into true and fail this
        // row.
        QTest::newRow("2 and 2") << QVariant(2) << QVariant(2) << "false"
                                 << "false";
    }
    void switchesAsStored() {
        QFETCH(QVariant, logo);
        QFETCH(QVariant, timbre);
        QFETCH(QString, logoSent);
        QFETCH(QString, timbreSent);
        // The world starts without a settings row so that the one inserted next is the sole
        // candidate. It carries no margins, which is what lets the last check see the defaults
        // beside stored switches.
        DeathWorld w("Administrateur", true, Settings::None);
        w.db()->insertOrReplace("extrait_config",
                                {{"id", 1}, {"mairie_id", 7}, {"afficher_logo", logo}, {"afficher_timbre", timbre}});
        auto* page = w.openLoaded(false);
        // The map is built directly, without a button or a preview, because only its values matter
        // here.
        const Fields body = page->_buildPdfBody();
        QCOMPARE(valueOf(body, "afficher_logo"), logoSent);
        QCOMPARE(valueOf(body, "afficher_timbre"), timbreSent);
        // Margins the row lacks keep their defaults.
        QCOMPARE(valueOf(body, "marge_haut"), QString("20.0"));
    }

    // A settings row, when there is one, wins over the format and model chosen in the selection,
    // which then serve only as a decoy. The script name is built from the model's number and the
    // format: "Modèle 3" with A4 would give modele3_deces.php, and A5 adds "_A5" before the
    // extension.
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
        // The selection asks for A5 and model 3, yet model 4 in A4 with a margin of 5.0 is
        // expected. The extract thus accepts the row of another town hall, which the load of the
        // screen leaves aside.
        QTest::newRow("another town hall's row") << Settings::OtherTownHallOnly << "A5"
                                                 << "Modèle 3"
                                                 << "modele4_deces.php"
                                                 << "Extrait A4 — Décès"
                                                 << "5.0";
        // The format is written in lower case on purpose: "a5" must still give the A5 script and
        // an upper-case title.
        QTest::newRow("no row: selection values") << Settings::None << "a5"
                                                  << "Modèle 3"
                                                  << "modele3_deces_A5.php"
                                                  << "Extrait A5 — Décès"
                                                  << "20.0";
        // A model name without a digit falls back to number 1.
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
        // The PDF is registered under the expected script's name, so the server has to be told the
        // name before the extract is asked for.
        w.server.setAnswer(script, FakeAnswer{200, "%PDF-1.4 extrait", "application/pdf"});
        auto* page = w.openLoaded(false);
        // One field is typed, and its value is looked for in the posted map, to show that the
        // extract carries the form as well as the layout.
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
        // Head and tail are compared with those of the extract, so the switches, the other margins
        // and the logo must agree too. With another town hall's row, a copy made before the
        // extract would have 20.0 as its top margin; made after it, it has 5.0.
        QCOMPARE(headOf(copy.body), headOf(extract.body));
        QCOMPARE(tailOf(copy.body), tailOf(extract.body));
    }

    void unreadableDocumentGoesToThePreview() {
        DeathWorld w;
        auto* page = w.openLoaded(false);
        w.server.setAnswer(kCopy, FakeAnswer{500, "<b>Fatal error</b>", "text/html"});
        QString error;
        bool opened = false;
        // The answer to the dialog is set up before the click, since the checks straight after the
        // click already need its results. The lambda writes to locals by reference, which are
        // still alive while the click is handled.
        Dialogs::answerNext([&](QDialog* d) {
            auto* p = qobject_cast<DocumentPreview*>(d);
            opened = p != nullptr;
            // The wait's result is dropped on purpose: if loading never ends, the checks after the
            // click decide the outcome. The error text is read only after this wait, because the
            // answer arrives while the preview is open.
            if (p) static_cast<void>(QTest::qWaitFor([p] { return !p->isLoading(); }, 20000));
            if (p) error = p->errorText();
            // Rejecting comes outside the conditions, so that a dialog of another type is closed
            // as well and fails the check on opened instead of holding the test up.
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
        auto* page = w.openLoaded(false);
        // The table is dropped once the page has loaded, so the load succeeds and the failure
        // comes from the extract's own read of the settings.
        w.db()->exec("DROP TABLE extrait_config");
        button(page, "extraitButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QVERIFY2(Notices::last().text.startsWith("❌ Erreur : "), qPrintable(Notices::last().text));
        QCOMPARE(Notices::last().color, Theme::error);
        // A failed read must stop before any preview: the notice is the sole thing shown.
        QVERIFY(Dialogs::shownTitles().isEmpty());
        // The failure leaves the layout row taken at load in place. Had it been cleared, value_or
        // would supply an empty Row, whose id reads as 0 instead of 2.
        QCOMPARE(page->layoutRow().value_or(Row()).value("id").toInt(), 2);
    }
};

VELTARO_TEST_MAIN(TestNouveauDecesDocuments)
#include "test_nouveau_deces_documents.moc"
