// Deaths registered from the menu against the trial server: signed in as an agent, a new act and an archive
// act are saved, a second identical act is stopped by the duplicate dialog, and the copy and the extract of
// the saved act open as PDFs that name the deceased.
#include "machinery/screen.h"
#include "road_steps.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/deces/nouveau_deces.h"
#include "screens/menu/menu_principal.h"
#include "test_registry.h"
#include "widgets/dialogs.h"
#include "widgets/document_preview.h"
#include "widgets/field_table.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// Filled while the dialog is open and read once it has closed. The defaults describe a failure: if
// the dialog is another kind or never finishes loading, shown stays false and text stays empty.
struct Preview {
    QString title;
    bool shown = false;
    QString error;
    QString text; // the words of the PDF's first page
};

// Waits for the document, reads it, closes the preview.
Dialogs::Answer readPreview(Preview& out) {
    // The lambda holds a reference, so the Preview must outlive the dialog. The tests read it
    // right after the click without polling, so they count on the click returning only when this
    // answer has run.
    return [&out](QDialog* d) {
        out.title = d->windowTitle();
        // Another kind of dialog gives null here: its title is still recorded, the reading is
        // skipped and it is closed like the preview.
        auto* p = qobject_cast<DocumentPreview*>(d);
        // qWaitFor keeps events running, so the document can finish loading while this answer
        // holds control. After 15 seconds it gives up and shown stays false.
        if (p && QTest::qWaitFor([p] { return !p->isLoading(); }, 15000)) {
            out.shown = p->hasDocument();
            out.error = p->errorText();
            QBuffer buffer;
            const QByteArray bytes = p->documentBytes();
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.load(&buffer);
            if (pdf.pageCount() > 0) out.text = pdf.getAllText(0).text();
        }
        // Reached on every path, timeout included, because a dialog left open would keep the test
        // from going on.
        d->reject();
    };
}

} // namespace

// Drives the entry page as an agent would, with clicks on named buttons, and answers each dialog
// through a function queued beforehand. The world is begun and ended around each test function, so
// the act saved by one cannot turn up as a duplicate in the other.
class TestDeathRoad : public ScreenTestBase {
    Q_OBJECT

    TrialRoadWorld m_world;

    Navigator* nav() { return m_world.nav(); }

    template <typename T> T* find(QWidget* in, const char* name) { return RoadSteps::find<T>(in, name); }

    // The menu's "DÉCÈS" card opens a new act.
    NouveauDecesPage* openNewAct() {
        auto* menu = qobject_cast<MenuPrincipal*>(nav()->current());
        // This helper returns a pointer, so QVERIFY, which leaves with a bare return, cannot be
        // used; qFatal stops the run instead of clicking on a null menu.
        if (!menu) qFatal("not on the menu");
        QTest::mouseClick(find<QPushButton>(menu, "cardDeces"), Qt::LeftButton);
        return RoadSteps::loaded<NouveauDecesPage>(m_world, 10000);
    }

    // The drawer's "Saisie des Archives" of the deaths opens an archive entry.
    NouveauDecesPage* openArchiveEntry() {
        return RoadSteps::fromDrawer<NouveauDecesPage>(m_world, "ArchivesDeces", 10000);
    }

    // The act number is the one value that varies, so two calls with the same number describe the
    // same death, which the duplicate check needs. The sex is not set: the form's own value
    // stands, and the duplicate card later shows it as "Masculin".
    static void fill(NouveauDecesPage* page, const QString& identifiant) {
        FormKit::Form* f = page->form();
        f->setValue("identifiant_acte", identifiant);
        f->setValue("nom_prenoms", "SAWADOGO Boukary");
        f->setValue("jour_deces", "3");
        // The month goes through its choice field, while the day and year are plain text.
        f->choice("mois_deces")->choose("Février");
        f->setValue("annee_deces", "2025");
        f->setValue("lieu_deces", "Ziniaré");
        f->setValue("nom_pere", "SAWADOGO Moussa");
        f->setValue("nom_mere", "OUÉDRAOGO Awa");
    }

    // Ends on the menu, where openNewAct() has to start.
    void back(NouveauDecesPage* page) { RoadSteps::backToMenu(nav(), page); }

private Q_SLOTS:
    void init() {
        QString why;
        QVERIFY2(m_world.begin(&why), qPrintable(why));
    }

    void cleanup() { m_world.end(); }

    void registeredPrintedAndStoppedAsDuplicate() {
        QVERIFY(m_world.signIn("agent", "Agent 1"));
        NouveauDecesPage* page = openNewAct();
        // The reference data came from the server through the login.
        QVERIFY(!page->form()->choice("officier_nom")->value().isEmpty());
        QVERIFY(!page->form()->choice("centre_etat_civil")->value().isEmpty());
        fill(page, "0012/2025");
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        // The save finishes after the click has returned, so the page's state is polled before the
        // notice and the id are read.
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 10000);
        QCOMPARE(Notices::last().text, QString("✅ Acte de décès enregistré"));
        QVERIFY(page->savedId() > 0);
        // No dialog so far means that the first save met no duplicate.
        QVERIFY(Dialogs::shownTitles().isEmpty());

        Preview copy;
        // Queued before the click, because the preview opens during it and needs its answer ready.
        Dialogs::answerNext(readPreview(copy));
        QTest::mouseClick(find<QPushButton>(page, "copieButton"), Qt::LeftButton);
        QCOMPARE(copy.title, QString("Copie Intégrale — Décès"));
        QVERIFY2(copy.shown, qPrintable(copy.error));
        QVERIFY2(copy.text.contains("SAWADOGO Boukary"), qPrintable(copy.text));
        QVERIFY(copy.text.contains("0012/2025"));

        Preview extract;
        Dialogs::answerNext(readPreview(extract));
        QTest::mouseClick(find<QPushButton>(page, "extraitButton"), Qt::LeftButton);
        // Only the two ends of the title are fixed; what stands between them is not checked.
        QVERIFY2(extract.title.startsWith("Extrait A") && extract.title.endsWith(" — Décès"),
                 qPrintable(extract.title));
        QVERIFY2(extract.shown, qPrintable(extract.error));
        QVERIFY2(extract.text.contains("SAWADOGO Boukary"), qPrintable(extract.text));
        QVERIFY(extract.text.contains(QStringLiteral("DÉCÈS")));
        back(page);

        // The same death again: the server finds it, and an agent may only close the dialog.
        page = openNewAct();
        fill(page, "0012/2025");
        QStringList buttons, lines;
        // Gathers every button caption and every label on the duplicate cards, then closes the
        // dialog. Both lists are captured by reference and compared whole below, so an additional
        // button or line fails the test as surely as a missing one.
        Dialogs::answerNext([&](QDialog* d) {
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
                buttons << b->text();
            for (QWidget* card : d->findChildren<QWidget*>("doublonCard"))
                for (QLabel* l : card->findChildren<QLabel*>())
                    lines << l->text();
            d->reject();
        });
        // Drops the success notice of the first save, so that the empty history checked below
        // speaks for the second attempt alone.
        Notices::clearHistory();
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        // Captions show that the dialog came up, and isSaving() that the page has finished with
        // the attempt. With the first condition alone, isSaved() could be read too early.
        QTRY_VERIFY_WITH_TIMEOUT(!buttons.isEmpty() && !page->isSaving(), 10000);
        QCOMPARE(buttons, QStringList{"FERMER"});
        // The card joins sex, date and place on one line: day "3", month "Février" and year "2025"
        // become "3 Février 2025".
        QCOMPARE(lines, (QStringList{"SAWADOGO Boukary", "Masculin — 3 Février 2025 — Ziniaré",
                                     "Père : SAWADOGO Moussa", "Mère : OUÉDRAOGO Awa", "N° 0012/2025"}));
        QVERIFY(!page->isSaved());
        // A stopped save is silent: it announces neither success nor failure.
        QVERIFY(Notices::history().isEmpty());
        back(page);
    }

    void archiveEntryFromTheDrawer() {
        QVERIFY(m_world.signIn("agent", "Agent 1"));
        NouveauDecesPage* page = openArchiveEntry();
        // The same page class serves both entries, so the archive flag and the title are what tell
        // them apart.
        QVERIFY(page->isArchive());
        QCOMPARE(find<QLabel>(page, "appBarTitle")->text(), QString("SAISIE DES ARCHIVES : DÉCÈS"));
        fill(page, "0007/1987");
        // An archive's officer is typed into a field of its own instead of being picked from the
        // "officier_nom" choice.
        page->form()->setValue("officier_nom_saisi", "KABORÉ Issa");
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 10000);
        QCOMPARE(Notices::last().text, QString("✅ Acte de décès enregistré"));

        Preview copy;
        Dialogs::answerNext(readPreview(copy));
        QTest::mouseClick(find<QPushButton>(page, "copieButton"), Qt::LeftButton);
        QVERIFY2(copy.shown, qPrintable(copy.error));
        // Finding the typed name in the PDF proves that it was carried from that separate field
        // through to the print.
        QVERIFY2(copy.text.contains("KABORÉ Issa"), qPrintable(copy.text));
    }
};

VELTARO_TEST_MAIN(TestDeathRoad)
#include "test_death_road.moc"
