/*
 * Opens screens that show a document rendered by the server, answers the document request with a
 * fault and checks both the preview and the screen behind it. A table says how to open each screen
 * and which button asks for the document; the test class keeps the screens it was given and runs
 * each against the rows. The preview is read from inside a dialog handler, which copies what it
 * sees before closing it, so the checks run after the dialog is gone. The debug log is shared by
 * the whole process: it is emptied and filled through a message handler that init() installs and
 * cleanup() removes.
 */
#include "document_faults.h"

namespace DocumentFaults {

namespace {

template <typename Page> inline Page* waitLoaded(Page* page) {
    return ScreenKit::waitLoaded(page);
}

QWidget* openRegisterEntry(AdminWorld& w, const char* screen) {
    auto* page = qobject_cast<FormKit::FormPage*>(ScreenFactory::create(QString::fromLatin1(screen), {}));
    // Ends the whole test program: a name that yields no form page is a mistake in the table, not
    // a result to report.
    if (!page) qFatal("no screen %s", screen);
    w.nav.open(page);
    return waitLoaded(page);
}

QWidget* openCelibacy(AdminWorld& w) {
    // Stored before the page is made, because the entry used below chooses this officer by name.
    w.db()->insertOrReplace("signataires", {{"nom", "ZONGO Marc"}, {"fonction", "Maire"}});
    auto* page = new CertificatCelibatPage;
    w.nav.open(page);
    waitLoaded(page);
    // The form is filled from the certificate saves' own entry. The match is on the script name,
    // so renaming it there alone would leave this page empty.
    for (const CertificateSaveFaults::Entry& e : CertificateSaveFaults::entries())
        if (e.script == QLatin1String("save_certificat_celibat.php")) CertificateSaveFaults::fill(page, e);
    return page;
}

const QList<DocumentScreen>& documentScreens() {
    static const QList<DocumentScreen> list{
        {"apercu_naissance_pdf", "apercu_naissance_pdf.php", "🚨 ERREUR SERVEUR : ",
         [](AdminWorld& w) { return openRegisterEntry(w, "NouvelleNaissancePage"); }, "copieButton"},
        {"apercu_mariage_pdf", "apercu_mariage_pdf.php", "🚨 ERREUR PDF Mariage: ",
         [](AdminWorld& w) { return openRegisterEntry(w, "NouveauMariagePage"); }, "copieButton"},
        {"apercu_deces_pdf", "apercu_deces_pdf.php", "",
         [](AdminWorld& w) { return openRegisterEntry(w, "NouveauDecesPage"); }, "copieButton"},
        {"apercu_celibat_pdf", "apercu_celibat_pdf.php", "", openCelibacy, "previewButton"},
    };
    return list;
}

} // namespace

// Follows the order of the names asked for. A name that is not in the table adds nothing, and one
// given twice gives its screen twice.
QList<DocumentScreen> screensNamed(const QStringList& names) {
    QList<DocumentScreen> chosen;
    for (const QString& n : names)
        for (const DocumentScreen& s : documentScreens())
            if (s.name == n) chosen << s;
    return chosen;
}

namespace {

QByteArray makePdf() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(200, 400, QStringLiteral("Copie intégrale"));
    writer.newPage();
    painter.drawText(200, 400, QStringLiteral("Suite"));
    // The writer completes the file only when painting ends, so the buffer must not be read before
    // this.
    painter.end();
    return buffer.data();
}

// Not in the shared table: a body that begins like a PDF and stops halfway, as when the script dies while
// writing it.
const QString kTruncatedPdf = QStringLiteral("pdf_truncated");

void answerWith(FakeServer& server, const QString& script, const QString& fault) {
    if (fault != kTruncatedPdf) return applyFault(server, script, fault, false);
    const QByteArray pdf = makePdf();
    // Half of the bytes, rounded down, still sent as a 200 with the PDF type: the start looks
    // right and only reading the document shows that it is broken.
    server.setAnswer(script, FakeAnswer{200, pdf.left(pdf.size() / 2), "application/pdf"});
}

// What the red text keeps of the answer: enough of the server's words to tell what went wrong ("" where any
// text will do, as the network's own words for an unreachable server).
QString detailOf(const QString& fault) {
    static const QHash<QString, QString> details{
        {"timeout", "trop tard"},
        {"http500_html", "Internal Server Error"},
        {"empty_body", "réponse vide du serveur"},
        {"not_json", "Warning: mysqli_connect(): erreur"},
        {"json_null", "null"},
        {"json_array", "[]"},
        {"json_wrong_kinds", R"("status":1)"},
        {"status_error_no_message", R"({"status":"error"})"},
        {"http500_json", "Erreur serveur"},
        {kTruncatedPdf, "document PDF illisible"},
    };
    // Tested before the table, so a new success case in the shared faults needs no row here.
    if (fault.startsWith(QLatin1String("success_"))) return QStringLiteral(R"("status":"success")");
    return details.value(fault);
}

// What the agent saw of the preview that the button opened.
struct PreviewSeen {
    bool opened = false;
    bool ended = false;
    bool hasDocument = false;
    QString error;
    bool printOrSaveOffered = false;
    bool errorShownInRed = false;
    bool closed = false;
};

// The handler has to be in place before the button is pressed, since it is what reads and closes
// the dialog that opens.
PreviewSeen pressAndClose(QWidget* page, const char* button) {
    PreviewSeen seen;
    Dialogs::answerNext([&seen](QDialog* d) {
        auto* p = qobject_cast<DocumentPreview*>(d);
        seen.opened = p != nullptr;
        // The preview has no time-out of its own: the "timeout" row's late answer is waited for.
        if (p) seen.ended = QTest::qWaitFor([p] { return !p->isLoading(); }, 60000);
        // True only if the dialog was a DocumentPreview, so p is not null in this block.
        // Everything is read before reject(), as a closed dialog's label would no longer count as
        // visible.
        if (seen.ended) {
            seen.hasDocument = p->hasDocument();
            seen.error = p->errorText();
            seen.printOrSaveOffered = p->findChild<QPushButton*>(QStringLiteral("saveAsButton"))->isEnabled() ||
                                      p->findChild<QPushButton*>(QStringLiteral("printButton"))->isEnabled();
            auto* label = p->findChild<QLabel*>(QStringLiteral("previewError"));
            // Plain text matters because the message quotes the server, whose words could
            // otherwise be shown as markup.
            seen.errorShownInRed = label->isVisible() && label->textFormat() == Qt::PlainText &&
                                   label->styleSheet().contains(Theme::error.name());
        }
        d->reject();
        seen.closed = true;
    });
    ScreenKit::press(page, button);
    // The caller checks what was seen.
    static_cast<void>(QTest::qWaitFor([&seen] { return seen.closed; }, 70000));
    return seen;
}

} // namespace

QStringList& debugLog() {
    static QStringList lines;
    return lines;
}

void addAnswerRows(const QList<DocumentScreen>& screens) {
    QStringList names;
    for (const DocumentScreen& s : screens)
        names << s.name;
    // Also creates the two columns, so it must come before the rows added below, which give the
    // screen's index and then the fault.
    FaultChecks::addRequestRows(names);
    for (int i = 0; i < names.size(); ++i)
        QTest::newRow(qPrintable(names.at(i) + " / " + kTruncatedPdf)) << i << kTruncatedPdf;
}

void addScreenRows(const QList<DocumentScreen>& screens) {
    QTest::addColumn<int>("request");
    for (int i = 0; i < screens.size(); ++i)
        QTest::newRow(qPrintable(screens.at(i).name)) << i;
}

void documentAnswers(const DocumentScreen& s, const QString& fault) {
    AdminWorld w;
    w.db()->insertOrReplace("mairie_config", {{"mairie_id", 7}, {"nom_mairie", "Koudougou"}});
    QWidget* page = s.open(w);
    // The screen is already open at this point, so the fault meets the document request and not
    // the screen's opening.
    if (fault == "unreachable") Api::resetNetwork();
    answerWith(w.server, s.script, fault);

    const PreviewSeen seen = pressAndClose(page, s.button);
    QVERIFY(seen.opened);
    QVERIFY(seen.ended);
    QVERIFY(!seen.hasDocument);
    QVERIFY(!seen.printOrSaveOffered);
    QVERIFY(seen.errorShownInRed);
    const QString prefix = QStringLiteral("❌ Erreur : ");
    QVERIFY2(seen.error.startsWith(prefix) && seen.error.size() > prefix.size(), qPrintable(seen.error));
    QVERIFY2(seen.error.contains(detailOf(fault)), qPrintable(seen.error));
    // The server's words are kept but not its tags: the http500_html row must show "Internal
    // Server Error" without any angle bracket.
    QVERIFY2(!seen.error.contains(u'<'), qPrintable(seen.error));

    // Only the screens with the "%PDF" test write what the server said, after their label, to the log.
    const bool logs = !s.debugLabel.isEmpty() && fault != "unreachable" && fault != kTruncatedPdf;
    bool logged = false;
    for (const QString& line : debugLog())
        logged = logged || line.startsWith(QStringLiteral("🚨"));
    QCOMPARE(logged, logs);
    if (logs)
        QVERIFY(std::any_of(debugLog().cbegin(), debugLog().cend(),
                            [&s](const QString& l) { return l.startsWith(s.debugLabel); }));

    // The screen said nothing, asked for nothing else and is as it was.
    QVERIFY(Notices::history().isEmpty());
    QCOMPARE(w.nav.current(), page);
    for (const RecordedRequest& r : w.server.requests())
        QCOMPARE(r.script, s.script);
    QVERIFY(ScreenKit::button(page, s.button)->isEnabled());
    // The server that was stopped for this row cannot answer a second request.
    if (fault == "unreachable") return;

    // The next document it asks for is shown.
    w.server.setAnswer(s.script, FakeAnswer{200, makePdf(), "application/pdf"});
    const PreviewSeen next = pressAndClose(page, s.button);
    QVERIFY(next.ended);
    QVERIFY2(next.hasDocument, qPrintable(next.error));
    QVERIFY(Notices::history().isEmpty());
}

void closedAndLeftWhileHeld(const DocumentScreen& s) {
    AdminWorld w;
    QWidget* page = s.open(w);
    // Both flags start at the value that fails the checks below, so a handler that never ran or an
    // answer never written cannot pass.
    bool waiting = false;
    bool asked = true;
    leaveWhileHeld(
        w.server, s.script, page,
        [&] {
            Dialogs::answerNext([&](QDialog* d) {
                auto* p = qobject_cast<DocumentPreview*>(d);
                // The order counts: the request must have reached the server and be held there
                // before isLoading() tells that the preview is really waiting.
                waiting = p && w.server.waitForHeld(s.script) && p->isLoading();
                d->reject();
            });
            ScreenKit::press(page, s.button);
        },
        &asked);
    RETURN_IF_FAILED();
    QVERIFY(waiting);
    QVERIFY(!asked);
    QVERIFY(Notices::history().isEmpty());
}

void DocumentTests::init() {
    FaultTestBase::init();
    // Lines left by the row before would count as this row's: one old 🚨 line is enough to make a
    // screen without a label fail.
    debugLog().clear();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { debugLog() << msg; });
}

void DocumentTests::cleanup() {
    // A null handler puts Qt's default one back, so messages from the base class's cleanup stay
    // out of the log.
    qInstallMessageHandler(nullptr);
    FaultTestBase::cleanup();
}

void DocumentTests::documentAnswers_data() {
    addAnswerRows(m_screens);
}

void DocumentTests::documentAnswers() {
    QFETCH(int, request);
    QFETCH(QString, fault);
    // The namespace must be written out: inside the class the plain name finds this slot, which
    // takes no arguments, and not the function that does the work.
    DocumentFaults::documentAnswers(m_screens.at(request), fault);
}

void DocumentTests::closedAndLeftWhileHeld_data() {
    addScreenRows(m_screens);
}

void DocumentTests::closedAndLeftWhileHeld() {
    QFETCH(int, request);
    DocumentFaults::closedAndLeftWhileHeld(m_screens.at(request));
}

} // namespace DocumentFaults

// Here, not in the target's file of mocs, which would compile them alone without the precompiled header.
#include "moc_document_faults.cpp"
