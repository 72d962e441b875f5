#pragma once
// The documents that the server renders, against the shared fault table: whatever a document script answers
// instead of a readable PDF, the preview says in red that it cannot show it and offers neither printing nor
// saving; its screen says nothing, sends nothing else and, once the preview is closed, shows the next document.
// The register copies go through their own openers (with the "%PDF" test or without); every certificate goes
// through the one certificate preview, shown here by the certificate of celibacy. The screens are shared out
// between two test classes (the late-answer rows wait for their answer: the preview has no time-out).
#include "certificate_saves.h"
#include "fault_checks.h"
#include "screen_world.h"

#include "machinery/screen_factory.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <algorithm>

namespace DocumentFaults {

// A screen that shows a document, opened and ready for its document button.
struct DocumentScreen {
    QString name;
    QString script;
    QString debugLabel; // "" where every answer goes to the preview untested
    std::function<QWidget*(AdminWorld&)> open;
    const char* button;
};

// The screens named, in that order.
QList<DocumentScreen> screensNamed(const QStringList& names);

// The debug lines of the running row, which the test's message handler appends to.
QStringList& debugLog();

// For a _data() function: the columns "request" (an index into `screens`) and "fault", every answered case and
// the truncated PDF for each screen.
void addAnswerRows(const QList<DocumentScreen>& screens);

// For a _data() function: the column "request", a row per screen.
void addScreenRows(const QList<DocumentScreen>& screens);

// The screen's document button pressed against `fault`, and what the preview and the screen then show.
void documentAnswers(const DocumentScreen& s, const QString& fault);

// The agent closes the preview while its document never comes and leaves the screen: no question (a
// document is no save), nothing said, the screen gone once the request ended.
void closedAndLeftWhileHeld(const DocumentScreen& s);

// The test class of the screens named, each row's debug lines kept in debugLog().
class DocumentTests : public FaultTestBase {
    Q_OBJECT

public:
    explicit DocumentTests(const QStringList& names) : m_screens(screensNamed(names)) {}

protected:
    void init() override;
    void cleanup() override;

private Q_SLOTS:
    void documentAnswers_data();
    void documentAnswers();
    void closedAndLeftWhileHeld_data();
    void closedAndLeftWhileHeld();

private:
    QList<DocumentScreen> m_screens;
};

} // namespace DocumentFaults
