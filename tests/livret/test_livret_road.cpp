// The road of a family-booklet extract against the trial server: issued with two wives and three children,
// previewed, found in the list, corrected from it (a child removed, the officer changed on step 3) and reopened:
// the wives, the children and the officer read back as corrected.
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/extrait_livret_famille.h"
#include "screens/certificats/mod_extrait_livret.h"
#include "screens/divers/liste_actes_divers.h"
#include "test_registry.h"
#include "trial_server_process.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Joins the text of the pages in order. A document that does not reach Ready or has no page gives
// an empty string, so a caller looking for a name in it does not find one. The buffer is declared
// before the document because the document reads from it and must be destroyed first.
QString pdfText(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() < 1) return {};
    QString text;
    for (int p = 0; p < pdf.pageCount(); ++p)
        text += pdf.getAllText(p).text();
    return text;
}

} // namespace

class TestLivretRoad : public WorldTestBase<CertificateWorld>, RowListKit {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> serverDir;
    // Declared after the directory it works in: members go in reverse order, so the process object
    // is destroyed before the directory even if cleanup() did not run.
    std::unique_ptr<TrialServerProcess> server;

    // Pairs values with keys by position. A list shorter than the keys is allowed: value(i) gives
    // an empty string past the end, so {"KABORÉ Mamou", "1980"} fills the first two fields and
    // types empty text into the others.
    static void fillCard(QWidget* card, const QStringList& values, const QStringList& keys) {
        for (int i = 0; i < keys.size(); ++i)
            type(card, keys.at(i), values.value(i));
    }
    // The closer is set up before the press because the document is looked at as soon as press()
    // returns. Bytes that do not start with %PDF give an empty string, which makes the caller's
    // name checks fail.
    QString previewText(QWidget* page) {
        QByteArray document;
        closePreviewWhenLoaded(&document);
        press(page, "previewButton");
        if (!document.startsWith("%PDF")) return {};
        return pdfText(document);
    }
    // The caller says what counts as done, since the same button moves on from steps 1 and 2 but
    // ends the work on step 3. Gives false after 20 s, so the result must be checked.
    bool next(QWidget* page, const std::function<bool()>& done) {
        press(page, "saveButton");
        return QTest::qWaitFor(done, 20000);
    }
    // Stops with qFatal because QVERIFY returns without a value and cannot stand in a function
    // that returns the list.
    ListeActesDiversPage* openList() {
        auto* list = new ListeActesDiversPage;
        nav()->open(list);
        if (!QTest::qWaitFor([list] { return !list->isLoading(); }, 20000)) qFatal("list still loading");
        return list;
    }
    // Gives -1 when the number is not among the rows shown; test it before using it as an index.
    static int rowOf(ListeActesDiversPage* list, const QString& numero) {
        return int(RegisterListKit::idsShown(list, QStringLiteral("numero_identifiant")).indexOf(numero));
    }
    // The row is looked up at each call, since a reload may have moved it. The cast catches a
    // click that opened another screen or none.
    ModExtraitLivretPage* openCorrection(ListeActesDiversPage* list, const QString& numero) {
        const int row = rowOf(list, numero);
        if (row < 0) qFatal("act %s not listed", qPrintable(numero));
        clickRowAction(list, row, "editButton");
        auto* correction = qobject_cast<ModExtraitLivretPage*>(nav()->current());
        if (!correction) qFatal("no correction screen");
        return waitLoaded(correction);
    }
    // After the click the page pointer is only compared, not followed, so it does not matter
    // whether leaving the page destroys it.
    void back(QWidget* page) {
        page->findChild<QToolButton*>("backButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(nav()->current() != page, 20000);
    }

private Q_SLOTS:
    // The order matters: the directory must exist before the server starts on it, and the server
    // must run before its address is handed to open(). A failed start shows the server's own error
    // output.
    void init() override {
        WorldTestBase::init();
        serverDir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<TrialServerProcess>(serverDir->path());
        QVERIFY2(server->isRunning(), qPrintable(server->errorOutput()));
        open(server->address(), 1);
        addTownHallRow(1);
        addSignatory("KABORÉ Issa", "Officier de l'Etat Civil");
        addSignatory("ZONGO Marc", "Maire");
    }
    // The network is reset while the server still exists, then the process goes, then the
    // directory it was started on, and the base world last.
    void cleanup() override {
        Api::resetNetwork();
        server.reset();
        serverDir.reset();
        WorldTestBase::cleanup();
    }

    void issuedCorrectedAndReadBack() {
        const QStringList wifeKeys = CertificateRules::Livret::wifeKeys();
        const QStringList childKeys = CertificateRules::Livret::childKeys();
        auto* page = new ExtraitLivretFamillePage;
        nav()->open(page);
        waitLoaded(page);
        fill(page, {{"numero_identifiant", "LF-9/2025"},
                    {"numero_livret", "778"},
                    {"date_livret", "1999"},
                    {"lieu_livret", "Pô"},
                    {"civilite", "Monsieur"},
                    {"nom_complet", "OUÉDRAOGO Paul"},
                    {"date_naissance", "1950"},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        // step() counts from 0, so 1 is the wives' step and 2 the children's.
        QVERIFY(next(page, [page] { return page->step() == 1; }));
        // Kept to check later that the correction opened from the list works on this same act.
        const QString id = page->idActe();
        QVERIFY(!id.isEmpty());
        auto* addWife = stepPage(page, 1)->findChild<QPushButton*>("addRowButton");
        tap(addWife);
        tap(addWife);
        fillCard(card(page, "epouses", 0), {"SAWADOGO Awa", "03/04/1975", "Pô", "M-12", "1995"}, wifeKeys);
        fillCard(card(page, "epouses", 1), {"KABORÉ Mamou", "1980"}, wifeKeys);
        QVERIFY(next(page, [page] { return page->step() == 2; }));
        auto* addChild = stepPage(page, 2)->findChild<QPushButton*>("addRowButton");
        for (int i = 0; i < 3; ++i)
            tap(addChild);
        fillCard(card(page, "enfants", 0), {"OUÉDRAOGO Ali", "05/06/2001", "Pô", "N-7", "20/06/2001"}, childKeys);
        fillCard(card(page, "enfants", 1), {"OUÉDRAOGO Awa", "2004"}, childKeys);
        fillCard(card(page, "enfants", 2), {"OUÉDRAOGO Issa", "2010"}, childKeys);
        QVERIFY(next(page, [page] { return page->isSaved(); }));
        // The head, both wives and the last child are looked for in the produced PDF, so data from
        // each of the three steps must have reached it.
        const QString text = previewText(page);
        for (const char* name : {"OUÉDRAOGO Paul", "SAWADOGO Awa", "KABORÉ Mamou", "OUÉDRAOGO Issa"})
            QVERIFY2(text.contains(QString::fromUtf8(name)), qPrintable(text));
        back(page);

        auto* list = openList();
        const int row = rowOf(list, "LF-9/2025");
        QVERIFY(row >= 0);
        QCOMPARE(list->shownActes().at(row).value("type_acte").toString(), QString("LIVRET_FAMILLE"));

        auto* correction = openCorrection(list, "LF-9/2025");
        QVERIFY(correction->isLoadComplete());
        QCOMPARE(correction->idActe(), id);
        QCOMPARE(textOf(stepPage(correction, 0), "nom_complet"), QString("OUÉDRAOGO Paul"));
        QCOMPARE(textOf(stepPage(correction, 0), "date_livret"), QString("1999"));
        QCOMPARE(rows(correction, "epouses")->rowCount(), 2);
        QCOMPARE(rows(correction, "enfants")->rowCount(), 3);
        QCOMPARE(textOf(card(correction, "epouses", 0), "date_naissance"), QString("03/04/1975"));
        QCOMPARE(textOf(card(correction, "enfants", 0), "date_acte_naissance"), QString("20/06/2001"));
        // The first two steps are passed as loaded: values read back from the server must satisfy
        // the form without retyping.
        QVERIFY(next(correction, [correction] { return correction->step() == 1; }));
        QVERIFY(next(correction, [correction] { return correction->step() == 2; }));
        Dialogs::answerNextWithButton("QUITTER"); // a filled card goes once asked
        // Index 1 is OUÉDRAOGO Awa, the middle child. Removing her rather than the last one also
        // shows that the next card moves up: Issa goes from index 2 to index 1.
        tap(card(correction, "enfants", 1)->findChild<QPushButton*>("removeRowButton"));
        QTRY_COMPARE(rows(correction, "enfants")->rowCount(), 2);
        // The act was issued under ZONGO Marc, so this is a real change of officer.
        choice(correction, "officier_signataire")->choose("KABORÉ Issa");
        QVERIFY(next(correction, [correction] { return correction->isSaved(); }));
        QCOMPARE(Notices::last().text, QString("✅ Modifications enregistrées"));
        back(correction);

        // The list fetches its rows again once the correction closes.
        const auto listedOfficer = [list] {
            // The act may be absent while the list reloads; an empty string then lets the wait try
            // again instead of indexing with -1.
            const int again = rowOf(list, "LF-9/2025");
            return again < 0 ? QString() : list->shownActes().at(again).value("officier_signataire").toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(listedOfficer(), QString("KABORÉ Issa"), 20000);
        // The row may be clicked only once the list is the current screen and has stopped loading.
        QTRY_VERIFY_WITH_TIMEOUT(nav()->current() == list && !list->isLoading(), 20000);
        auto* reopened = openCorrection(list, "LF-9/2025");
        QVERIFY(reopened->isLoadComplete());
        QCOMPARE(choice(reopened, "officier_signataire")->value(), QString("KABORÉ Issa"));
        QCOMPARE(rows(reopened, "epouses")->rowCount(), 2);
        QCOMPARE(rows(reopened, "enfants")->rowCount(), 2);
        QCOMPARE(textOf(card(reopened, "enfants", 0), "nom_complet"), QString("OUÉDRAOGO Ali"));
        QCOMPARE(textOf(card(reopened, "enfants", 1), "nom_complet"), QString("OUÉDRAOGO Issa"));
    }
};

VELTARO_TEST_MAIN(TestLivretRoad)
#include "test_livret_road.moc"
