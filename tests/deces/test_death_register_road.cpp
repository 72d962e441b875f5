// A death's road against the trial server, as an administrator: registered, found in the register list from
// the drawer, consulted and printed (copy and extract), corrected (the list shows the correction), given a
// mention that the list shows after "Actualiser", and deleted.
#include "road_steps.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/deces/impr_deces.h"
#include "screens/deces/liste_deces.h"
#include "screens/deces/mod_deces.h"
#include "screens/registres/mention_dialog.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The words of the first page of a PDF.
QString pdfText(const QByteArray& bytes) {
    // QPdfDocument reads from the device it is given, so the buffer must be open before the load
    // and must outlive the document. Declaring it first does that, since locals are destroyed in
    // reverse order.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    // Bytes that fail to load give no pages and therefore an empty string, so a check for a name
    // or number then fails instead of reading a missing page.
    return pdf.pageCount() > 0 ? pdf.getAllText(0).text() : QString();
}

} // namespace

// Follows one act, N° 0031/2025, through a single long test in which each stage leans on what the
// one before left on the server and in the list. The same list page stays alive underneath while
// the consultation and correction pages open and close over it, so one pointer serves the whole
// road. ScreenTestBase comes first because moc needs the QObject base to lead.
class TestDeathRegisterRoad : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

    TrialRoadWorld m_world;
    Navigator* nav() { return m_world.nav(); }

    template <typename T> T* current() { return m_world.current<T>(); }

    ListeDecesPage* openList() { return RoadSteps::fromDrawer<ListeDecesPage>(m_world, "ListeDeces", 20000); }

    void back(QWidget* page) { QVERIFY(leaveByBackArrow(page)); }

private Q_SLOTS:
    void init() {
        QString why;
        QVERIFY2(m_world.begin(&why), qPrintable(why));
    }
    // Qt Test calls this after the test function even when a check has failed part way, so the
    // world is ended then too.
    void cleanup() { m_world.end(); }

    void registeredListedPrintedCorrectedAnnotatedDeleted() {
        // The act goes straight to the server, before sign-in, so the road does not depend on the
        // entry screen. Later checks use these exact values: the tick "true" is read back in the
        // correction, and "Ziniaré" is the place that gets replaced.
        QVERIFY(m_world.post("save_nouveau_deces.php", {{"mairie_id", "1"},
                                                        {"type_acte", "Déclaration"},
                                                        {"identifiant_acte", "0031/2025"},
                                                        {"date_acte", "06/03/2025"},
                                                        {"nom_prenoms", "COMPAORÉ Salif Noël"},
                                                        {"sexe", "Masculin"},
                                                        {"jour_deces", "3"},
                                                        {"mois_deces", "Mars"},
                                                        {"annee_deces", "2025"},
                                                        {"lieu_deces", "Ziniaré"},
                                                        {"nom_pere", "COMPAORÉ Paul"},
                                                        {"pere_decede", "true"},
                                                        {"nom_mere", "KABORÉ Awa"},
                                                        {"officier_nom", "KABORÉ Issa"},
                                                        {"is_archive", "false"}}));
        QVERIFY(m_world.signIn("admin", "Secret 1"));
        ListeDecesPage* list = openList();
        // Exactly one row must be there: every row action below is aimed at index 0.
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->member(0, "id"), QString("0031/2025"));
        // The cell splits the name into two lines and shows the given names with a single capital,
        // so "Noël" reads "noël" here, while the PDF below must keep the spelling that was posted.
        QCOMPARE(list->model()->cellLines(0, 2), (QStringList{"COMPAORÉ", "Salif noël"}));

        // Consulted and printed.
        clickRowAction(list, 0, "printButton");
        auto* consultation = waitLoaded(current<ImprDecesPage>());
        QVERIFY(consultation->isLoaded());
        QCOMPARE(consultation->form()->value("lieu_deces"), QString("Ziniaré"));
        QByteArray extract, copy;
        // The closer is set up before the button is pressed, so it is already waiting when the
        // preview appears. It fills the byte array later, which is why the next step polls for
        // non-empty bytes.
        closePreviewWhenLoaded(&extract);
        press(consultation, "extraitButton");
        QTRY_VERIFY_WITH_TIMEOUT(!extract.isEmpty(), 20000);
        QVERIFY2(pdfText(extract).contains("COMPAORÉ Salif Noël"), qPrintable(pdfText(extract)));
        closePreviewWhenLoaded(&copy);
        press(consultation, "copieButton");
        QTRY_VERIFY_WITH_TIMEOUT(!copy.isEmpty(), 20000);
        // The extract was checked by the name and the copy is checked by the act number, so each
        // print proves a different field.
        QVERIFY(pdfText(copy).contains("0031/2025"));
        // The consultation has to be left before the list's row buttons can be used again.
        back(consultation);

        // Corrected: the list reads the act again when the correction closes.
        clickRowAction(list, 0, "editButton");
        auto* correction = waitLoaded(current<ModDecesPage>());
        QVERIFY(correction->isLoaded());
        // The tick posted as the text "true" must come back as that same text in the form.
        QCOMPARE(correction->form()->value("pere_decede"), QString("true"));
        type(correction, "lieu_deces", "Ouagadougou");
        press(correction, "saveButton");
        // The button's new caption is the sign that the save has ended. Leaving earlier could let
        // the list read the act before the correction is stored.
        QTRY_COMPARE_WITH_TIMEOUT(button(correction, "saveButton")->text(), QString("MODIFIÉ"), 20000);
        back(correction);
        // The form calls this field "lieu_deces" and the list's model calls it "lieu".
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->member(0, "lieu"), QString("Ouagadougou"), 20000);

        // A mention, kept by the server: "Actualiser" brings it back.
        clickRowAction(list, 0, "mentionButton");
        MentionDialog* dialog = nullptr;
        // The assignment sits inside the polled expression, so the search is repeated until the
        // dialog exists and the pointer keeps the one found. The search starts at the window, not
        // at the list page.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = list->window()->findChild<MentionDialog*>()), 20000);
        dialog->findChild<QPlainTextEdit*>("mentionDetail")->setPlainText("Lire Salif Noël au lieu de Salif");
        dialog->findChild<QPushButton*>("saveButton")->click();
        // The mention must be confirmed before the refresh, otherwise the fetch could return the
        // act without it.
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("Mention enregistrée"), 20000);
        // The rows a fetch brings replace the ones the dialog wrote into.
        QSignalSpy refetched(list, &RegisterListPage::fetched);
        // The spy is already listening at the click, so even a quick answer is counted.
        list->findChild<QToolButton*>("refreshButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(refetched.count(), 1, 20000);
        // Only the end is compared: text closing with "]" stands before the mention, and its
        // content is left unchecked.
        QVERIFY(list->model()->member(0, "mention_rectification").endsWith("] : Lire Salif Noël au lieu de Salif"));

        // Deleted.
        QString question;
        // The answer is prepared before the click that raises the question, and the question's
        // wording is kept so it can be compared afterwards.
        answerQuestion(&question, "SUPPRIMER");
        clickRowAction(list, 0, "deleteButton");
        QTRY_COMPARE_WITH_TIMEOUT(question, QString("Voulez-vous vraiment supprimer l'acte N° 0031/2025 ?"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("Acte supprimé"), 20000);
        // The list is polled as well as the notice, since the row may leave the model after the
        // message is shown.
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->allCount(), 0, 20000);
    }
};

VELTARO_TEST_MAIN(TestDeathRegisterRoad)
#include "test_death_register_road.moc"
