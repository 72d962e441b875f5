// The step screens' part of the certificate frame: the stepper, the step band with the block it shows or
// hides, each step's page, and what leaving a step does; the registry search before a save.
#include "screens/certificats/certificate_frame.h"

#include "machinery/pending.h"
#include "screens/certificats/row_list.h"
#include "services/autres_parametres.h"
#include "services/json_read.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"
#include "widgets/tab_order.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Certificate {

namespace {
// Shows a certificate that is filled in step by step and does what a step asks for when the agent
// leaves it. The build methods make one page per step under a shared stepper and band, and keep
// the per-step widgets in lists indexed like the configured steps. m_step and m_blockShown hold
// what is on screen; goToStep() and setBlockShown() change them and redraw. next() awaits
// leaveStep(), which validates, takes one snapshot, then reads or saves, and moves on only on
// success. searchBeforeSave() stands apart: it looks for matching records and may ask the agent
// before a save follows.
const QColor kOrange{0xFF, 0x98, 0x00};
const QColor kGrey300{0xE0, 0xE0, 0xE0};

// Flattens the lines' keys in display order. One line may carry several keys, as those of
// ownWidthRow() do.
QStringList keysOf(const QList<Line>& lines) {
    QStringList keys;
    for (const Line& l : lines)
        keys << l.keys;
    return keys;
}
} // namespace

// Describes a step that is saved when left. With answerGivesId, an answer without an act id is
// turned into a failure by stepRequest(), and sendStep() stores the id otherwise.
StepLeave saveStep(const QString& script, const CertificateRules::BodyTable& body, bool multipart, bool answerGivesId) {
    StepLeave l;
    l.kind = StepLeave::Kind::Save;
    l.script = script;
    l.body = body;
    l.multipart = multipart;
    l.answerGivesId = answerGivesId;
    return l;
}

// Describes a step whose leaving fetches data. The read callback puts the answer into the frame
// and returns an error text; an empty text means success to leaveStep().
StepLeave readStep(const QString& script, const CertificateRules::BodyTable& body, int timeoutMs,
                   std::function<QString(const HttpResult&, CertificateFrame&)> read) {
    StepLeave l;
    l.kind = StepLeave::Kind::Read;
    l.script = script;
    l.body = body;
    l.multipart = false;
    l.timeoutMs = timeoutMs;
    l.read = std::move(read);
    return l;
}

// The widgets are looked up only when the form builds the line, so the lambda holds its own copy
// of the keys. Keys the form lacks are left out of the row but stay in the line's key list.
Line ownWidthRow(const QStringList& keys) {
    Line l = FormKit::custom([keys](FormKit::Form& f) -> QWidget* {
        QList<QWidget*> children;
        for (const QString& key : keys)
            if (f.has(key)) children << f.widget(key);
        return new OwnWidthRow(children);
    });
    l.keys = keys;
    return l;
}

// Changes the specs in place. A spec whose key is not in the map keeps its label.
void relabel(QList<FieldSpec>& specs, const QHash<QString, QString>& labels) {
    for (FieldSpec& s : specs)
        if (labels.contains(s.key)) s.label = labels.value(s.key);
}

// Lays out circles joined by lines: three steps give three circles and two lines. The colours and
// the circles' texts are left to refreshSteps(), which finds the widgets by their place in the
// lists.
QWidget* CertificateFrame::buildStepper() {
    auto* stepper = new QWidget;
    stepper->setObjectName(QStringLiteral("stepper"));
    auto* row = new QHBoxLayout(stepper);
    row->setContentsMargins(0, 20, 0, 20);
    row->setSpacing(0);
    row->addStretch();
    for (int i = 0; i < m_config.steps.size(); ++i) {
        if (i > 0) {
            // Level with the circles' centres, whatever the labels below them.
            auto* holder = new QVBoxLayout;
            holder->setContentsMargins(0, 14, 0, 0);
            auto* line = new QWidget(stepper);
            line->setObjectName(QStringLiteral("stepLine%1").arg(i));
            line->setAttribute(Qt::WA_StyledBackground, true);
            line->setFixedSize(m_config.stepLineLength, 2);
            holder->addWidget(line);
            holder->addStretch();
            row->addLayout(holder);
            // There is no line before the first step, so the entry at position i joins circles i
            // and i + 1, while its object name carries i + 1.
            m_stepLines << line;
        }
        auto* col = new QVBoxLayout;
        col->setSpacing(m_config.stepLabelGap);
        auto* circle = new QLabel(stepper);
        circle->setObjectName(QStringLiteral("stepCircle%1").arg(i));
        circle->setFixedSize(30, 30);
        circle->setAlignment(Qt::AlignCenter);
        col->addWidget(circle, 0, Qt::AlignHCenter);
        QLabel* label = nullptr;
        const QString text = m_config.steps.at(i).stepperLabel;
        if (!text.isEmpty()) {
            label = new QLabel(text, stepper);
            label->setObjectName(QStringLiteral("stepLabel%1").arg(i));
            label->setTextFormat(Qt::PlainText);
            col->addWidget(label, 0, Qt::AlignHCenter);
        }
        col->addStretch();
        row->addLayout(col);
        m_stepCircles << circle;
        // Added even when null: a step without a label must still take its place, or the later
        // labels would be styled for the wrong step.
        m_stepLabels << label;
    }
    row->addStretch();
    return stepper;
}

// Makes the title line with its own add button, for a step whose rows do not use the band's
// button.
QWidget* CertificateFrame::buildRowsHeading(const QString& title, RowList* rows) {
    auto* heading = new QWidget;
    heading->setObjectName(QStringLiteral("rowsHeadingLine"));
    auto* col = new QVBoxLayout(heading);
    col->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    auto* label = new QLabel(title, heading);
    label->setObjectName(QStringLiteral("rowsHeading"));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;font-size:18px;}"));
    line->addWidget(label, 1);
    auto* add = new QPushButton(QStringLiteral("⊕"), heading);
    add->setObjectName(QStringLiteral("addRowButton"));
    add->setToolTip(QStringLiteral("Ajouter"));
    add->setFlat(true);
    add->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-size:28px;border:none;background:transparent;}")
                           .arg(Theme::success.name()));
    // Nothing here disables this button while the form is sent or once it is saved, so the press
    // itself has to refuse. With rows as the context object, Qt drops the connection when the list
    // is destroyed.
    connect(add, &QPushButton::clicked, rows, [this, rows] {
        if (isSaving() || isSaved()) return;
        rows->addRow();
        markEdited(true);
    });
    line->addWidget(add);
    col->addLayout(line);
    col->addWidget(FormKit::buildDivider());
    return heading;
}

// Builds the single band that serves every step. Its title, block toggle and add button are filled
// in, shown or hidden by refreshSteps() for the step on screen.
QWidget* CertificateFrame::buildBand() {
    auto* band = new QWidget;
    m_band = band;
    band->setObjectName(QStringLiteral("stepBand"));
    band->setAttribute(Qt::WA_StyledBackground, true);
    band->setStyleSheet(QStringLiteral("#stepBand{background:%1;}").arg(m_config.colour.name()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(20, 8, 20, 8);
    m_bandTitle = new QLabel(band);
    m_bandTitle->setObjectName(QStringLiteral("bandTitle"));
    m_bandTitle->setTextFormat(Qt::PlainText);
    m_bandTitle->setStyleSheet(QStringLiteral("QLabel{color:white;font-weight:bold;font-size:18px;}"));
    row->addWidget(m_bandTitle, 1);
    m_blockToggle = new QPushButton(band);
    m_blockToggle->setObjectName(QStringLiteral("blockToggle"));
    m_blockToggle->setFlat(true);
    m_blockToggle->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;font-size:24px;border:none;background:transparent;}").arg(kOrange.name()));
    connect(m_blockToggle, &QPushButton::clicked, this, [this] { setBlockShown(!m_blockShown); });
    row->addWidget(m_blockToggle);
    m_addRowButton = new QPushButton(QStringLiteral("⊕"), band);
    m_addRowButton->setObjectName(QStringLiteral("addRowButton"));
    m_addRowButton->setToolTip(QStringLiteral("Ajouter"));
    m_addRowButton->setFlat(true);
    m_addRowButton->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;font-size:28px;border:none;background:transparent;}").arg(kOrange.name()));
    connect(m_addRowButton, &QPushButton::clicked, this, [this] {
        if (isSaving() || isSaved()) return;
        // The list is looked up at the press because the button is shared by the steps. value()
        // gives null for a step without rows.
        if (RowList* list = m_rowLists.value(m_step)) list->addRow();
        markEdited(true);
    });
    row->addWidget(m_addRowButton);
    return band;
}

// Creates all the pages up front, so the fields of steps not yet visited already exist. Each turn
// of the loop adds exactly one entry, possibly null, to m_rowLists, m_blocks and m_blockHints,
// which keeps their indexes equal to the step's.
void CertificateFrame::buildSteps(QVBoxLayout* into) {
    m_stepStack = new QStackedWidget;
    m_stepStack->setObjectName(QStringLiteral("steps"));
    for (int i = 0; i < m_config.steps.size(); ++i) {
        const Step& s = m_config.steps.at(i);
        auto* page = new QWidget(m_stepStack);
        page->setObjectName(QStringLiteral("step%1").arg(i));
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(25);
        QWidget* block = nullptr;
        QLabel* hint = nullptr;
        // The hint and the block are both put in the page; refreshSteps() shows one or the other
        // according to m_blockShown.
        if (!s.block.isEmpty()) {
            hint = new QLabel(s.blockHint, page);
            hint->setObjectName(QStringLiteral("blockHint"));
            hint->setTextFormat(Qt::PlainText);
            hint->setWordWrap(true);
            if (s.blockHintCentred) hint->setAlignment(Qt::AlignCenter);
            // In the style sheet: a style sheet on a label sets its box, contents margins included.
            hint->setStyleSheet(QStringLiteral("QLabel{color:grey;font-style:italic;margin:40px 0px;}"));
            col->addWidget(hint);
            block = new QWidget(page);
            block->setObjectName(QStringLiteral("block"));
            auto* blockCol = new QVBoxLayout(block);
            blockCol->setContentsMargins(0, 0, 0, 0);
            blockCol->setSpacing(25);
            addLines(blockCol, s.block);
            col->addWidget(block);
        }
        RowList* rows = nullptr;
        if (s.rows) {
            rows = new RowList(*s.rows, page);
            rows->setWide(m_wide);
            // New cards' fields report the agent's edits too.
            connect(rows, &RowList::rowsChanged, this, [this] {
                watchEdits();
                // Qt's default tab order follows creation, so the fields of a card added later
                // would otherwise come after everything else.
                TabOrder::followLayout(m_formArea);
            });
            if (!s.rowsHeading.isEmpty()) col->addWidget(buildRowsHeading(s.rowsHeading, rows));
            col->addWidget(rows);
        }
        m_rowLists << rows;
        addLines(col, s.lines);
        col->addStretch();
        m_stepStack->addWidget(page);
        m_blocks << block;
        m_blockHints << hint;
    }
    into->addWidget(m_stepStack);
}

// Brings the page, band, block and stepper in line with m_step and m_blockShown. It returns early
// when buildSteps() has not run; past that point the band's widgets are used untested, so they
// must exist too.
void CertificateFrame::refreshSteps() {
    if (!m_stepStack) return;
    m_stepStack->setCurrentIndex(m_step);
    // The form is as tall as the step on screen: the others' heights leave no empty space to scroll to.
    for (int i = 0; i < m_stepStack->count(); ++i) {
        const QSizePolicy::Policy policy = i == m_step ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_stepStack->widget(i)->setSizePolicy(policy, policy);
    }
    const Step& s = m_config.steps.at(m_step);
    m_bandTitle->setText(s.bandTitle);
    const bool hasBlock = !s.block.isEmpty();
    m_blockToggle->setVisible(hasBlock);
    m_blockToggle->setText(m_blockShown ? QStringLiteral("⊖") : QStringLiteral("⊕"));
    // A step without a band title shows no band; rows under their own heading are added from there.
    m_band->setVisible(!s.bandTitle.isEmpty());
    // One add button at most for a step: the band's gives way when the rows have their own
    // heading.
    m_addRowButton->setVisible(m_rowLists.value(m_step) != nullptr && s.rowsHeading.isEmpty());
    m_addRowButton->setEnabled(!isSaving() && !isSaved());
    // m_blockShown is a single flag for the whole screen, so the blocks of all steps open and
    // close together and stay that way when the step changes.
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks.at(i)) m_blocks.at(i)->setVisible(m_blockShown);
        if (m_blockHints.at(i)) m_blockHints.at(i)->setVisible(!m_blockShown);
    }
    const QString lit = m_config.stepColour.name();
    const QString unlit = kGrey300.name();
    for (int i = 0; i < m_stepCircles.size(); ++i) {
        // With m_step at 2, the Current look lights only the third circle and the others light the
        // first three. Under Reached the first two also become ticks at 16px, while the third
        // shows "3" at 12px.
        const bool reached = m_config.stepper == StepperLook::Current ? m_step == i : m_step >= i;
        const bool passed = m_config.stepper == StepperLook::Reached && i < m_step;
        QLabel* c = m_stepCircles.at(i);
        c->setText(passed ? QStringLiteral("✓") : QString::number(i + 1));
        c->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;border-radius:15px;font-size:%2px;}")
                             .arg(reached ? lit : unlit)
                             .arg(passed ? 16 : 12));
        if (QLabel* label = m_stepLabels.at(i))
            label->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;font-size:10px;color:%1;}")
                                     .arg(m_step == i ? "black" : "grey"));
    }
    for (int i = 0; i < m_stepLines.size(); ++i)
        m_stepLines.at(i)->setStyleSheet(QStringLiteral("background:%1;").arg(m_step > i ? lit : unlit));
}

// Adds the bar of a certificate being entered, where one main button serves as next and save. The
// two flags are kept as members because refreshStepBars() needs them at each redraw.
void CertificateFrame::addStepBar(StepBar bar) {
    m_previewHiddenUntilSaved = bar.previewHiddenUntilSaved;
    m_barNeedsLoad = bar.needsLoad;
    m_previousButton = addButton(QStringLiteral("previousButton"), QStringLiteral("PRÉCÉDENT"), QString(),
                                 Qt::transparent, [this] { goToStep(m_step - 1); });
    m_previousButton->setFlat(true);
    m_previewButton =
        addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"), Theme::warning,
                  [this, preview = std::move(bar.preview)] {
                      if ((m_barNeedsLoad && !isLoaded()) || isSaving()) return;
                      if (!isSaved()) {
                          Notices::show(this, QStringLiteral("⚠️ Veuillez enregistrer avant l'aperçu"),
                                        kDefaultNotice, 4000);
                          return;
                      }
                      if (preview) preview();
                  });
    m_mainButton = addButton(QStringLiteral("saveButton"), QStringLiteral("SUIVANT"), QString(), bar.mainColour,
                             [this, main = std::move(bar.main)] {
                                 if (isSaving() || isSaved() || (m_barNeedsLoad && !isLoaded())) return;
                                 // A screen may supply its own main action, for instance to do
                                 // something before the step is left; without one the press simply
                                 // goes through next().
                                 if (main)
                                     main();
                                 else
                                     next();
                             });
    setBusyButton(m_mainButton, QString());
    // Done once all three buttons exist, so that they start with the visibility and state of the
    // current step.
    redraw();
}

// Adds the bar of a certificate being corrected, with moving on and updating on separate buttons.
// The next, preview and update callbacks are called without a test, so the screen has to supply
// all three.
void CertificateFrame::addStepCorrectionBar(StepCorrectionBar bar) {
    m_nextButton = addButton(QStringLiteral("nextButton"), QStringLiteral("SUIVANT"), QStringLiteral("➜"), kBlueGrey800,
                             [this, next = std::move(bar.next)] {
                                 if (isLoaded() && !isSaving()) next();
                             });
    m_previousButton = addButton(QStringLiteral("previousButton"), QStringLiteral("PRÉCÉDENT"), QStringLiteral("←"),
                                 Qt::transparent, [this] { goToStep(m_step - 1); });
    m_previousButton->setFlat(true);
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this, preview = std::move(bar.preview)] {
                                    if (isLoaded() && !isSaving()) preview();
                                });
    m_updateButton = addButton(QStringLiteral("updateButton"), QStringLiteral("MODIFIER"), QStringLiteral("💾"),
                               Theme::primary, [this, update = std::move(bar.update)] {
                                   if (isLoaded() && !isSaving() && !isSaved()) update();
                               });
    setBusyButton(m_updateButton, QStringLiteral("💾"));
    redraw();
}

// The button that exists tells which bar was added: m_mainButton for entry, m_updateButton for
// correction. The previous and preview buttons are members used by both bars, so each branch sets
// them by its own rules.
void CertificateFrame::refreshStepBars() {
    const bool lastStep = m_step == m_config.steps.size() - 1;
    // "PRÉCÉDENT" stays usable while a step is sent; the rest waits for its outcome.
    const bool saving = isSaving();
    const bool saved = isSaved();
    if (m_mainButton) {
        m_previousButton->setVisible(m_step > 0);
        m_previewButton->setVisible(lastStep && (saved || !m_previewHiddenUntilSaved));
        // A bar that does not need a load counts as loaded, so its buttons do not wait for one.
        const bool loaded = isLoaded() || !m_barNeedsLoad;
        m_previewButton->setEnabled(saved && loaded && !saving);
        m_previewButton->setLook(m_previewButton->text(), QStringLiteral("📄"), saved ? Theme::warning : kGrey400);
        // Saved wins over the step: once saved, the button reads "ENREGISTRÉ" even if the agent
        // goes back to an earlier step.
        m_mainButton->setText(saved      ? QStringLiteral("ENREGISTRÉ")
                              : lastStep ? QStringLiteral("ENREGISTRER")
                                         : QStringLiteral("SUIVANT"));
        m_mainButton->setEnabled(!saving && !saved && loaded);
    }
    if (m_updateButton) {
        // With three steps, the first two show only "SUIVANT", and the last shows "PRÉCÉDENT",
        // "APERÇU" and "MODIFIER" in its place.
        m_nextButton->setVisible(!lastStep);
        m_nextButton->setEnabled(isLoaded() && !saving);
        m_previousButton->setVisible(lastStep);
        m_previewButton->setVisible(lastStep);
        m_previewButton->setEnabled(isLoaded() && !saving);
        m_updateButton->setVisible(lastStep);
        m_updateButton->setText(saved ? QStringLiteral("MODIFIÉ") : QStringLiteral("MODIFIER"));
        m_updateButton->setEnabled(isLoaded() && !saving && !saved);
    }
}

// Changes more than the display: stepKeys() counts the block's fields only while this flag is set.
void CertificateFrame::setBlockShown(bool shown) {
    m_blockShown = shown;
    redraw();
}

void CertificateFrame::goToStep(int index) {
    // An index outside the steps is ignored, so "PRÉCÉDENT" can pass m_step - 1 without testing
    // for the first step.
    if (index < 0 || index >= m_config.steps.size()) return;
    // Going to the step already shown redraws it but leaves the scroll position alone.
    const bool moved = index != m_step;
    m_step = index;
    redraw();
    // A step opens at its top (its heading and add button), not where the last one was left.
    if (moved) m_formScroll->verticalScrollBar()->setValue(0);
}

// Gives the field keys that count for the step on screen, or the whole form's when no steps are
// configured.
QStringList CertificateFrame::stepKeys() const {
    if (m_config.steps.isEmpty()) return m_form->keys();
    const Step& s = m_config.steps.at(m_step);
    QStringList keys = keysOf(s.lines);
    // The block's fields count only while it is shown; hidden, their texts are still sent.
    if (m_blockShown) keys << keysOf(s.block);
    return keys;
}

// Steps without rows have a null entry, hence the test before the name. An unknown name gives
// null, which the caller must expect.
RowList* CertificateFrame::rowList(const QString& name) const {
    for (RowList* list : m_rowLists)
        if (list && list->objectName() == name) return list;
    return nullptr;
}

// Returns true when the agent may move on, and false when the form is busy or invalid, when there
// are no steps, or when a request did not succeed. The earlier steps in resendFirst are saved
// again, in the order given, before the current one.
QCoro::Task<bool> CertificateFrame::leaveStep(QList<int> resendFirst) {
    if (isSaving() || m_config.steps.isEmpty() || !validate()) co_return false;
    // The index and the step's settings are fixed before the first wait, because "PRÉCÉDENT" stays
    // usable and m_step may change while a request runs.
    const int index = m_step;
    const StepLeave leave = m_config.steps.at(index).leave;
    if (leave.kind == StepLeave::Kind::Nothing) co_return true;
    // One snapshot for the press: what was validated is what is sent, whatever the screen shows by the answer.
    CertificateRules::Values pressed = snapshot();
    if (leave.kind == StepLeave::Kind::Read) {
        setLoading(true);
        Send::Request<HttpResult> request;
        request.script = leave.script;
        request.method = Send::Method::Form;
        request.body = CertificateRules::buildBody(leave.body, {pressed, {}});
        request.timeoutMs = leave.timeoutMs;
        // Passes the answer through as it is; the step's own read callback interprets it
        // afterwards, with the frame at hand.
        request.read = [](const HttpResult& answer) { return answer; };
        const std::optional<HttpResult> answer = co_await send(request);
        if (!answer) co_return false;
        const QString error = leave.read(*answer, *this);
        // Ended before the error is examined, so that a failed read can show its message and be
        // tried again.
        setLoading(false);
        // The step's data is part of the load: without it the later step, its update and its document stay out of
        // reach (the read may be tried again).
        if (!error.isEmpty()) {
            showLoadLine(error);
            co_return false;
        }
        // Removes the message an earlier failed attempt may have left.
        m_loadError->hide();
        co_return true;
    }
    for (int earlier : std::as_const(resendFirst)) {
        // Only save steps before the current one are sent again. On step 2, a list of 0, 1 and 2
        // sends 0 and 1 here, skips 2, and step 2 follows once after the loop.
        if (earlier < 0 || earlier >= index || m_config.steps.at(earlier).leave.kind != StepLeave::Kind::Save) continue;
        // A screen left meanwhile sends nothing more.
        const bool resent = co_await sendStep(earlier, pressed);
        if (!resent) co_return false;
        // The snapshot dates from before the answer, so an id just given by an earlier step has to
        // be put into it for the following bodies to carry it.
        pressed.insert(QStringLiteral("id_acte"), idActe());
    }
    const bool sent = co_await sendStep(index, pressed);
    if (!sent) co_return false;
    // Only the last step's success finishes the certificate; with three steps, that is index 2.
    if (index == m_config.steps.size() - 1) setState(State::Done);
    co_return true;
}

// Builds the request from the given values rather than from the fields. Its callbacks capture
// plain copies and not the frame, so they do not depend on the screen still being there.
Send::Request<CertificateRules::Outcome> CertificateFrame::stepRequest(int index,
                                                                       const CertificateRules::Values& sent) const {
    const StepLeave leave = m_config.steps.at(index).leave;
    Send::Request<CertificateRules::Outcome> r;
    r.script = leave.script;
    r.method = leave.multipart ? Send::Method::Multipart : Send::Method::Form;
    r.body = CertificateRules::buildBody(leave.body, {sent, {}});
    r.kind = Pending::Kind::Outcome;
    r.read = [givesId = leave.answerGivesId](const HttpResult& answer) {
        CertificateRules::Outcome o = CertificateRules::readAnswer(answer, QStringLiteral("Erreur serveur"));
        if (o.kind == CertificateRules::Outcome::Kind::Failed) qDebug().noquote() << o.error;
        // Turning the outcome into a failure here makes the notice report it and makes sendStep()
        // stop before it records anything.
        if (o.ok() && givesId && !CertificateRules::namedActe(o.answer.value(QStringLiteral("id_acte")))) {
            // The later steps would have no act to name.
            o.kind = CertificateRules::Outcome::Kind::Failed;
            o.error = QStringLiteral("réponse du serveur sans identifiant d'acte");
        }
        return o;
    };
    // The last step's success is said whether or not the agent stayed; the earlier ones' are silent.
    const bool last = index == m_config.steps.size() - 1;
    // Every unsuccessful outcome gets a notice, whichever step it comes from; no value means that
    // nothing is shown.
    r.notice = [last, saved = m_config.savedNotice](const CertificateRules::Outcome& o) -> std::optional<Notice> {
        if (!o.ok()) return Notices::errorNotice(o.error);
        if (last) return Notices::successNotice(saved);
        return std::nullopt;
    };
    return r;
}

// Sends one step and returns true only if its answer was a success. The values are taken by copy,
// so the coroutine keeps them for its whole wait, and the same ones are recorded afterwards.
QCoro::Task<bool> CertificateFrame::sendStep(int index, CertificateRules::Values sent) {
    const bool givesId = m_config.steps.at(index).leave.answerGivesId;
    const Send::Request<CertificateRules::Outcome> request = stepRequest(index, sent);
    const std::optional<CertificateRules::Outcome> outcome = co_await send(request);
    if (!outcome || !outcome->ok()) co_return false;
    // Recorded now, whatever the later steps of the press answer.
    holdSent(m_config.steps.at(index).leave.body, sent);
    if (givesId)
        if (const auto id = CertificateRules::namedActe(outcome->answer.value(QStringLiteral("id_acte"))))
            setIdActe(*id);
    co_return true;
}

// Leaves the current step and opens the following one. It returns true when the step was left
// successfully, even if no move follows because it was the last step or the agent had gone
// elsewhere.
QCoro::Task<bool> CertificateFrame::next(QList<int> resendFirst) {
    const int index = m_step;
    const std::optional<bool> left = co_await alive(leaveStep(std::move(resendFirst)));
    if (!left || !*left) co_return false;
    // The agent who went back meanwhile stays on the step they chose.
    if (m_step == index && index + 1 < m_config.steps.size()) goToStep(index + 1);
    co_return true;
}

// Returns true when the save may follow. The state is then still Sending, and the caller is
// expected to go straight on to the save; a false answer puts a screen that still exists back to
// Ready.
QCoro::Task<bool> CertificateFrame::searchBeforeSave(RegistrySearch search, CertificateRules::Values sent) {
    // The save's flow from here: the form stays as it was searched until the agent has answered, and the save
    // follows without thawing it.
    setState(State::Sending);
    Send::Request<Doublon::Search> request;
    request.script = search.script;
    request.method = Send::Method::Form;
    request.body = CertificateRules::buildBody(search.body, {sent, {}});
    request.read = Doublon::searchOutcome;
    const std::optional<Doublon::Search> found = co_await send(request);
    // A screen left meanwhile asks nothing.
    if (!found) co_return false;
    // Taken before the dialogs open: they wait for the agent, and the screen may be gone when they
    // return. The check must therefore not go through this.
    const std::function<bool()> lives = this->lives();
    bool goOn = false;
    switch (found->kind) {
    case Doublon::Search::Kind::NoMatch:
        co_return true;
    case Doublon::Search::Kind::Found:
        // The wording depends on the number of records found, and the agent's answer decides
        // whether to go on.
        goOn = Doublon::show(this, found->records, search.layout, search.texts(int(found->records.size())));
        break;
    case Doublon::Search::Kind::Failed:
        // A search that could not be made is not "no match": only whoever may override a match may go on.
        if (Params::roleContainsAdmin())
            goOn = Dialogs::confirm(this, search.failedTitle, search.failedQuestion.arg(found->error),
                                    search.failedConfirm, QStringLiteral("ANNULER"));
        else
            Notices::error(this, search.failedNotice.arg(found->error));
        break;
    }
    // goOn starts as false, so a failed search that only showed its notice also ends here and
    // unlocks the form.
    if (!goOn && lives()) setState(State::Ready);
    co_return goOn;
}

} // namespace Certificate
