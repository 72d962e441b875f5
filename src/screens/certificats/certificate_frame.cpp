/*
 * Provides the common body of the certificate screens: it turns a Config into a form, loads the
 * local data and any act to correct, then validates, sends, previews and deletes. State drives the
 * display: a change of state or of pending requests freezes or frees the form and calls redraw(),
 * which refreshes the rest. A save goes from validate() to snapshot(), buildBody() and store(),
 * and a success marks the form as saved and locks it. Ahead of the class's methods stand the
 * builders of fields, lines and requests that the screens share.
 */
#include "screens/certificats/certificate_frame.h"

#include "machinery/freeze.h"
#include "machinery/navigator.h"
#include "machinery/pending.h"
#include "machinery/screen.h"
#include "screens/certificats/row_list.h"
#include "services/french_dates.h"
#include "services/json_read.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/documents.h"
#include "widgets/notices.h"
#include "widgets/tab_order.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Certificate {

namespace {
const QColor kPreviewBar{0x37, 0x47, 0x4F}; // dark blue-grey of the preview's title bar

// A title field marks a correction: the title then ends with that field's text, and button gaps
// and step padding change.
bool isCorrection(const Config& c) {
    return !c.titleField.isEmpty();
}

// Dynamic property set on an input once its signal is connected, so that watchEdits() can run
// again after rows are added.
constexpr const char* kWatched = "veltaroWatched";
} // namespace

const QStringList& qualites() {
    static const QStringList items{QStringLiteral("Officier de l'Etat Civil"),
                                   QStringLiteral("Officier de l'Etat Civil Délégué")};
    return items;
}

// Carries no entries of its own: load() supplies them under the source name signataires, and the
// two spellings must agree.
FieldSpec officerChoice(const QString& label, const QString& icon) {
    return {.key = QStringLiteral("officier_signataire"),
            .label = label,
            .kind = Kind::Choice,
            .icon = icon,
            .required = true,
            .itemsFrom = QStringLiteral("signataires")};
}

FieldSpec qualityChoice(const QString& label, const QString& icon) {
    return {.key = QStringLiteral("qualite_signataire"),
            .label = label,
            .kind = Kind::Choice,
            .icon = icon,
            .items = qualites(),
            .required = true};
}

FieldSpec protectedIdField() {
    return {.key = QStringLiteral("id_acte"),
            .label = QStringLiteral("ID Système (Protégé)"),
            .icon = QStringLiteral("🔒"),
            .readOnly = true};
}

const QStringList& civilites() {
    static const QStringList items{QStringLiteral("Monsieur"), QStringLiteral("Madame"),
                                   QStringLiteral("Mademoiselle")};
    return items;
}

FieldSpec referenceField(const QString& label) {
    return {.key = QStringLiteral("numero_identifiant"), .label = label, .icon = QStringLiteral("#"), .required = true};
}

FieldSpec issueDateField(bool today) {
    return {.key = QStringLiteral("date_delivrance"),
            .label = QStringLiteral("Date d'établissement"),
            .kind = Kind::Date,
            .today = today};
}

FieldSpec civiliteField() {
    return {.key = QStringLiteral("civilite"),
            .label = QStringLiteral("Civilité"),
            .kind = Kind::Choice,
            .icon = QStringLiteral("👤"),
            .items = civilites(),
            .required = true};
}

FieldSpec holderNameField() {
    return {.key = QStringLiteral("nom_complet"),
            .label = QStringLiteral("Nom et Prénoms"),
            .icon = QStringLiteral("👤"),
            .recase = true,
            .required = true};
}

QList<FieldSpec> signatureFields(const QString& officerLabel, const QString& qualityLabel) {
    return {officerChoice(officerLabel, QStringLiteral("✍")), qualityChoice(qualityLabel, QStringLiteral("🏅"))};
}

QList<Line> referenceLines(const QString& title, bool correction) {
    if (correction)
        return {section(title), fields({QStringLiteral("id_acte"), QStringLiteral("numero_identifiant")}),
                fields({QStringLiteral("date_delivrance")})};
    return {section(title), fields({QStringLiteral("numero_identifiant"), QStringLiteral("date_delivrance")})};
}

// Tells a real act from a list row that carries its identifier and nothing else. One member
// present and not null is enough, even an empty text: id_acte 12 with a null nom_complet gives
// false, with an empty nom_complet it gives true.
bool holdsAct(const QJsonObject& row, const QList<FormLoad::Reading>& readings) {
    for (const FormLoad::Reading& r : readings) {
        const QString member = r.member.isEmpty() ? r.key : r.member;
        if (member == QLatin1String("id_acte")) continue;
        const QJsonValue v = row.value(member);
        if (!v.isUndefined() && !v.isNull()) return true;
    }
    return false;
}

QString noActInRow() {
    return QStringLiteral("acte absent de la ligne de la liste");
}

OwnWidthRow::OwnWidthRow(const QList<QWidget*>& children, QWidget* parent)
    : FormKit::ResponsiveRow(children, true, parent) {}

void OwnWidthRow::resizeEvent(QResizeEvent* e) {
    FormKit::ResponsiveRow::resizeEvent(e);
    // Compares the row's own width, so a row inside a narrow card stacks even in a wide window.
    setNarrow(e->size().width() < kRowSideBySideFrom);
}

// Assembles a multipart request whose answer is judged by readAnswer(). The script, body and
// notice are moved in, and the reader keeps its own copy of the options because it runs after this
// function has returned.
Send::Request<CertificateRules::Outcome> changeRequest(QString script, Fields body, SendOptions options,
                                                       OutcomeNotice notice) {
    Send::Request<CertificateRules::Outcome> r;
    r.script = std::move(script);
    r.method = Send::Method::Multipart;
    r.body = std::move(body);
    r.timeoutMs = options.timeoutMs;
    r.kind = Pending::Kind::Outcome;
    r.read = [options](const HttpResult& answer) {
        return CertificateRules::readAnswer(answer, options.refusalFallback, options.http200Only);
    };
    r.notice = std::move(notice);
    return r;
}

OutcomeNotice savedOrError(const QString& successText) {
    return [successText](const CertificateRules::Outcome& o) {
        return o.ok() ? Notices::successNotice(successText) : Notices::errorNotice(o.error);
    };
}

QWidget* loadingPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    QProgressBar* spinner = FormKit::loadingIndicator(page);
    spinner->setMaximumWidth(200);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

// Builds the whole screen in an order that matters: the form object, the two pages of the stack,
// the fields, the layout that places them, then the passes that search the finished tree for
// edits, tab order and width.
CertificateFrame::CertificateFrame(Config config, QWidget* parent) : ScreenBase(parent), m_config(std::move(config)) {
    setObjectName(m_config.objectName);
    setAttribute(Qt::WA_StyledBackground, true);
    const bool steps = m_config.look == Look::Steps;
    // The rule names this object, so that the background does not spread to the child widgets.
    setStyleSheet(QStringLiteral("#%1{background:%2;}").arg(m_config.objectName, steps ? "white" : "#F5F5F5"));
    m_form = new FormKit::Form(this, m_config.colour);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const AppBar bar = makeAppBar(this, m_config.title, m_config.colour);
    m_title = bar.bar->findChild<QLabel*>(QStringLiteral("appBarTitle"));
    outer->addWidget(bar.bar);

    m_body = new QStackedWidget(this);
    outer->addWidget(m_body, 1);

    // Pages are chosen by index in redraw(): the loading page must be added first and the content
    // second.
    m_body->addWidget(loadingPage(m_body));

    auto* content = new QWidget(m_body);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_savingBar = new FormKit::SavingBar(content);
    contentLayout->addWidget(m_savingBar);
    if (!m_config.steps.isEmpty()) {
        contentLayout->addWidget(buildStepper());
        contentLayout->addWidget(buildBand());
    }

    auto* scroll = new QScrollArea(content);
    m_formScroll = scroll;
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* scrolled = new QWidget(scroll);
    scrolled->setObjectName(QStringLiteral("formColumn"));
    auto* centre = new QHBoxLayout(scrolled);
    const bool plain = m_config.look == Look::Plain;
    if (plain)
        centre->setContentsMargins(25, 25, 25, 25);
    else
        centre->setContentsMargins(20, 30, 20, 30);
    m_formArea = new QFrame(scrolled);
    m_formArea->setObjectName(QStringLiteral("formCard"));
    if (!plain) {
        m_formArea->setAttribute(Qt::WA_StyledBackground, true);
        m_formArea->setStyleSheet(QStringLiteral("#formCard{background:white;border-radius:12px;}"));
    }
    m_formArea->setMaximumWidth(m_config.maxWidth);
    m_formLayout = new QVBoxLayout(m_formArea);
    m_formLayout->setSpacing(0);
    // With a vertical alignment alone, the card fills the width up to its maximum and is centred
    // beyond it, while its height stays that of its content.
    centre->addWidget(m_formArea, 1, Qt::AlignTop);
    scroll->setWidget(scrolled);
    contentLayout->addWidget(scroll, 1);

    m_bottomBar = new QWidget(content);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    m_bottomBar->setAttribute(Qt::WA_StyledBackground, true);
    m_bottomBar->setStyleSheet(QStringLiteral("#bottomBar{background:white;border-top:1px solid #E0E0E0;}"));
    auto* barLayout = new QHBoxLayout(m_bottomBar);
    barLayout->setContentsMargins(20, 20, 20, 20);
    m_buttons = new QWidget(m_bottomBar);
    auto* buttonsLayout = new QHBoxLayout(m_buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(isCorrection(m_config) ? 10 : 20);
    // The creation of a step screen lines its buttons up at the right.
    barLayout->addWidget(m_buttons, 1, m_config.footer == Footer::Right ? Qt::AlignRight : Qt::AlignHCenter);
    contentLayout->addWidget(m_bottomBar);
    m_body->addWidget(content);

    m_loadError = new QLabel(m_formArea);
    m_loadError->setObjectName(QStringLiteral("loadError"));
    m_loadError->setTextFormat(Qt::PlainText);
    m_loadError->setWordWrap(true);
    m_loadError->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-weight:bold;padding-bottom:12px;}").arg(Theme::error.name()));
    m_loadError->hide();
    m_formLayout->addWidget(m_loadError);

    m_form->setRequiredText(m_config.validatorText);
    m_form->add(m_config.fields);
    // idActe() and setIdActe() go through this field whatever the screen, so it has to exist even
    // when no description declares it.
    if (!m_form->has(QStringLiteral("id_acte"))) {
        // Creation screens hold the act's identifier out of sight.
        m_form->add({protectedIdField()});
        // No line places it, so without this it could show up outside the layout.
        m_form->widget(QStringLiteral("id_acte"))->hide();
    }
    // A choice or a picked date may change the title and the buttons.
    connect(m_form, &FormKit::Form::picked, this, [this] { redraw(); });
    // The three calls after this one search or resize what it creates, so they must follow it.
    buildForm();
    watchEdits();
    TabOrder::followLayout(m_formArea);
    applyWidth();
    const auto follow = [this] {
        // Once saved, a change goes through the certificate's correction: what the screen shows and prints is
        // what was stored.
        freeze(isSaving() || isSaved());
        redraw();
    };
    // Two sources are followed because isSaving() depends on both: the requests pending for the
    // screen and the screen's own state.
    Pending::onBusyChanged(this, [follow](bool) { follow(); });
    connect(this, &ScreenBase::stateChanged, this, follow);
}

// Counts a request still pending for the screen as a save, even when the state is no longer
// Sending. The const_cast serves screenOf(), which takes a plain pointer.
bool CertificateFrame::isSaving() const {
    return state() == State::Sending || Pending::busy(Pending::screenOf(const_cast<CertificateFrame*>(this)));
}

void CertificateFrame::freeze(bool frozen) {
    // The form, its rows and their buttons (a card's removal, the rows' add button, a mode selector); the bar's
    // buttons follow the screen's state at the redraw.
    Freeze::apply(m_formArea, frozen);
}

// Can be called again after cards are added: inputs already marked are skipped, so each one stays
// connected once.
void CertificateFrame::watchEdits() {
    const auto once = [](QObject* o) {
        if (o->property(kWatched).toBool()) return false;
        o->setProperty(kWatched, true);
        return true;
    };
    // Whether an input belongs to a card of the rows rather than to the frame's form.
    const auto inRows = [](const QObject* o) {
        for (; o; o = o->parent())
            if (qobject_cast<const RowList*>(o)) return true;
        return false;
    };
    // Works out at connection time whether the input sits in the rows, and hands the slot that
    // flag by value. The references it captures are used during this call and not by the connected
    // slot.
    const auto watch = [this, &once, &inRows](auto* input, auto signal) {
        if (!once(input)) return;
        const bool rows = inRows(input);
        connect(input, signal, this, [this, rows] { markEdited(rows); });
    };
    // textEdited fires for typing and not for setText(), so filling a line from an act does not
    // count as an edit.
    for (QLineEdit* edit : m_formArea->findChildren<QLineEdit*>())
        watch(edit, &QLineEdit::textEdited);
    for (FormKit::ChoiceBox* box : m_formArea->findChildren<FormKit::ChoiceBox*>())
        watch(box, &FormKit::ChoiceBox::chosen);
    for (QCheckBox* tick : m_formArea->findChildren<QCheckBox*>())
        watch(tick, &QCheckBox::clicked);
    for (QPushButton* b : m_formArea->findChildren<QPushButton*>(QStringLiteral("removeRowButton")))
        watch(b, &QPushButton::clicked);
    // The forms of the frame and of the rows' cards report the dates picked.
    for (FormKit::Form* form : findChildren<FormKit::Form*>())
        if (once(form)) {
            const bool rows = form != m_form;
            connect(form, &FormKit::Form::picked, this, [this, rows] { markEdited(rows); });
        }
}

// Keeps two kinds of change apart. A row edit sets a flag that this method does not lower, while
// the form is compared with its filled values each time: changing 12 to 123 sets the modified mark
// and typing 12 back clears it, unless a row was touched.
void CertificateFrame::markEdited(bool rows) {
    // Once saved, nothing is left to save.
    if (state() == State::Done) return;
    // Rows added, removed or typed into stay unsaved work; the form's fields while one differs from what it was
    // filled with (typed back to it, it is no change).
    m_rowsEdited = m_rowsEdited || rows;
    setModified(m_rowsEdited || m_form->isChanged());
}

QWidget* CertificateFrame::buildSectionTitle(const QString& title) const {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sectionTitle"));
    auto* h = new QHBoxLayout(box);
    auto* label = new QLabel(box);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    if (m_config.look == Look::Plain) {
        // The correction of a celibacy certificate writes its captions in capitals, without the bar.
        h->setContentsMargins(0, 10, 0, 10);
        label->setText(title.toUpper());
        font.setPointSize(11);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        label->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(Theme::success.name()));
    } else {
        h->setContentsMargins(0, 0, 0, 20);
        h->setSpacing(10);
        auto* barMark = new QWidget(box);
        barMark->setFixedWidth(4);
        barMark->setAttribute(Qt::WA_StyledBackground, true);
        barMark->setStyleSheet(QStringLiteral("background:%1;").arg(Theme::primary.name()));
        h->addWidget(barMark);
        label->setText(title);
        font.setPointSize(13);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        label->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(Theme::primary.name()));
    }
    label->setFont(font);
    h->addWidget(label, 1);
    return box;
}

void CertificateFrame::buildForm() {
    if (!m_config.steps.isEmpty())
        buildSteps(m_formLayout);
    else
        addLines(m_formLayout, m_config.lines);
    // Set here once: applyWidth() sets margins for the Card and Steps looks and leaves those of
    // Plain alone.
    if (m_config.look == Look::Plain) m_formLayout->setContentsMargins(0, 0, 0, 0);
}

// Lays the lines out in order. Lines that the form's current mode hides are passed over without
// counting as first, so the first section shown has no gap above it when hidden lines come before
// it.
void CertificateFrame::addLines(QVBoxLayout* layout, const QList<Line>& lines) {
    const bool plain = m_config.look == Look::Plain;
    const int sectionGap = plain ? 15 : 25;
    bool first = true;
    for (const Line& line : lines) {
        if (!line.shownIn(m_form->mode())) continue;
        if (line.type == Line::Type::Section) {
            if (!first) layout->addSpacing(sectionGap);
            layout->addWidget(buildSectionTitle(line.title));
        } else if (line.type == Line::Type::Fields && line.keys.size() > 1) {
            QList<QWidget*> children;
            for (const QString& key : line.keys)
                if (m_form->has(key)) children << m_form->widget(key);
            layout->addWidget(row(children));
        } else if (QWidget* w = m_form->lineWidget(line, m_config.colour)) {
            layout->addWidget(w);
        }
        first = false;
    }
}

// An own-width row watches its own size and needs no record. A window row starts from the current
// m_wide and is recorded, so that applyWidth() can switch it later; it is used there without a
// null test and has to live as long as the frame.
QWidget* CertificateFrame::row(const QList<QWidget*>& children) {
    if (m_config.rowRule == RowRule::OwnWidth) return new OwnWidthRow(children);
    auto* r = new FormKit::ResponsiveRow(children, !m_wide);
    if (m_config.look == Look::Plain) r->layout()->setContentsMargins(0, 0, 0, 15);
    m_windowRows << r;
    return r;
}

void CertificateFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyWidth();
}

// Recomputes the layout from the screen's current width, so it can be run again at each resize.
// The Card and Steps looks each have their own branch for the form's margins and maximum width.
void CertificateFrame::applyWidth() {
    m_wide = width() > kWideAbove;
    for (FormKit::ResponsiveRow* r : std::as_const(m_windowRows)) {
        r->setNarrow(!m_wide);
        // 8 px on each side of a field side by side; stacked fields get 25 px below (15 of them the field's).
        r->layout()->setSpacing(m_wide ? 16 : (m_config.look == Look::Plain ? 0 : 10));
    }
    if (m_config.look == Look::Card) {
        m_formArea->setMaximumWidth(m_wide ? m_config.maxWidth : QWIDGETSIZE_MAX);
        const int inner = m_wide ? 30 : 16;
        m_formArea->layout()->setContentsMargins(inner, inner, inner, inner);
    }
    if (m_config.look == Look::Steps) {
        // Centred, at most 700 px, in the white of the screen.
        m_formArea->setMaximumWidth(m_config.maxWidth);
        const int inner = isCorrection(m_config) ? 30 : 20;
        m_formArea->layout()->setContentsMargins(inner, inner, inner, inner);
    }
    if (m_config.footer == Footer::Centred) m_buttons->setMaximumWidth(m_wide ? 600 : QWIDGETSIZE_MAX);
    for (RowList* rows : std::as_const(m_rowLists))
        if (rows) rows->setWide(m_wide);
}

// Buttons join the bar in the order of the calls. With a footer at the right they keep their
// natural width; otherwise they get the same stretch factor and share the bar.
FormKit::ActionButton* CertificateFrame::addButton(const QString& objectName, const QString& label,
                                                   const QString& glyph, const QColor& colour,
                                                   std::function<void()> onPress) {
    FormKit::ActionButton* b = FormKit::actionButton(label, glyph, colour, {}, false);
    b->setObjectName(objectName);
    // A click leaves the focus in the field the agent was in (Tab still reaches the button).
    b->setFocusPolicy(Qt::TabFocus);
    // Queued: a handler that opens a dialog, or closes the screen, does not run inside the button's click.
    connect(
        b, &QPushButton::clicked, this, [onPress = std::move(onPress)] { onPress(); }, Qt::QueuedConnection);
    const bool right = m_config.footer == Footer::Right;
    b->setSizePolicy(right ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed);
    static_cast<QHBoxLayout*>(m_buttons->layout())->addWidget(b, right ? 0 : 1);
    return b;
}

// The glyph is remembered because redraw() swaps it for an hourglass during a save and must put it
// back.
void CertificateFrame::setBusyButton(FormKit::ActionButton* button, const QString& glyph) {
    m_busyButton = button;
    m_busyGlyph = glyph;
}

// Brings the display in line with the state. The order counts for the end, where the busy glyph is
// set together with the label and colour that refreshActions() has just left.
void CertificateFrame::redraw() {
    // A button turned off while it holds the focus would hand it to the next field with its text selected, so
    // that the next key overwrites it: the bar keeps the focus meanwhile, and gives it back if the button is on.
    QPointer<QWidget> focused = QApplication::focusWidget();
    // focused is a QPointer, so a widget destroyed by the refresh reads as null at the end rather
    // than as a stale address.
    const bool barHadFocus = focused && m_bottomBar->isAncestorOf(focused);
    if (barHadFocus) m_bottomBar->setFocus();
    if (isCorrection(m_config)) m_title->setText(m_config.title + text(m_config.titleField));
    m_body->setCurrentIndex(isLoading() ? 0 : 1);
    const bool saving = isSaving();
    // The step screens show their saving state in their main button only.
    m_savingBar->setVisible(saving && m_config.look != Look::Steps);
    refreshSteps();
    refreshStepBars();
    refreshActions();
    if (m_busyButton)
        m_busyButton->setLook(m_busyButton->text(), saving ? QStringLiteral("⏳") : m_busyGlyph, m_busyButton->colour());
    if (barHadFocus && focused && focused->isEnabled() && focused->isVisible()) focused->setFocus();
}

// Empty on a creation until a save has answered with an identifier.
QString CertificateFrame::idActe() const {
    return m_form->value(QStringLiteral("id_acte"));
}

void CertificateFrame::setIdActe(const QString& id) {
    m_form->setValue(QStringLiteral("id_acte"), id);
}

CertificateRules::Values CertificateFrame::values(const CertificateRules::Values& extra) const {
    return withLists(m_form->values(), extra);
}

// Three layers in order: the form's values, the JSON text of each row list, then the extras. The
// extras come last so that a caller can replace a field, as a predicted id_acte does for an empty
// one. A text whose row list does not exist is left out.
CertificateRules::Values CertificateFrame::withLists(CertificateRules::Values all,
                                                     const CertificateRules::Values& extra) const {
    for (const ListText& list : m_config.listTexts)
        if (const RowList* rows = rowList(list.rows))
            all.insert(list.key, CertificateRules::listJson(list.members, rows->rows()));
    all.insert(extra);
    return all;
}

// Not const, since re-casing rewrites the fields. The cards are re-cased before withLists() reads
// their rows, otherwise the JSON would carry the old case.
CertificateRules::Values CertificateFrame::snapshot(const CertificateRules::Values& extra) {
    // A name is re-cased when its field loses the focus; a click on a bar button leaves the focus where it was,
    // and a dialog may take it without a blur of its own: what is sent is re-cased here whatever kept it.
    for (FormKit::Form* form : findChildren<FormKit::Form*>())
        if (form != m_form) form->recaseAll();
    return withLists(m_form->snapshot(), extra);
}

// Tells the form which values the server now holds, so that later comparisons start from them. It
// walks the body table rather than the form, because a field that was not sent was not stored.
// Values are kept in the form's notation: a date posted in ISO order is held as it was shown.
void CertificateFrame::holdSent(const CertificateRules::BodyTable& body, const CertificateRules::Values& sent) {
    using Body::Source;
    CertificateRules::Values held;
    for (const Body::Key& k : body) {
        const QString name = k.field.isEmpty() ? k.key : k.field;
        if (!sent.contains(name)) continue;
        switch (k.source) {
        case Source::Typed:
        case Source::IdOrZero:
        case Source::BeforeSlash:
        case Source::IsoDate:
        case Source::TickTrueFalse:
        case Source::TickOuiNon:
        case Source::TickOneZero:
            held.insert(name, sent.value(name));
            break;
        case Source::Trimmed:
        case Source::TrimmedIsoDate: {
            // An untouched load went as it came (a text; a date is converted all the same): the server holds it so.
            const bool asLoaded = k.source == Source::Trimmed && sent.asLoaded.contains(name);
            // For a Trimmed text, two spaces and Bobo are stored as Bobo, and the field is
            // rewritten to match if it still shows what was sent. The same text untouched since
            // the load keeps its spaces.
            const QString stored = asLoaded ? sent.value(name) : sent.value(name).trimmed();
            // The field still shows what was sent (it was frozen meanwhile): it shows what was stored instead.
            if (stored != sent.value(name) && m_form->has(name) && m_form->text(name) &&
                m_form->value(name) == sent.value(name))
                m_form->setValue(name, stored);
            held.insert(name, stored);
            break;
        }
        default:
            break; // not read from the form
        }
    }
    m_form->markSaved(held);
}

// An absent field reads as empty, so a title, a deletion question or a heading can name one that
// this form lacks.
QString CertificateFrame::text(const QString& key) const {
    return m_form->has(key) ? m_form->value(key) : QString();
}

bool CertificateFrame::validate() {
    const bool fields = m_form->validate(stepKeys());
    // The step's rows are validated too, so that every message shows at once.
    RowList* rows = m_config.steps.isEmpty() ? nullptr : m_rowLists.value(m_step);
    const bool cards = !rows || rows->validate();
    return fields && cards;
}

// Leaving the loading acts on the Loading state alone: after a failure has set LoadFailed, the
// closing call in load() changes nothing.
void CertificateFrame::setLoading(bool loading) {
    if (loading)
        setState(State::Loading);
    else if (state() == State::Loading)
        setState(State::Ready);
}

void CertificateFrame::showLoadLine(const QString& cause) {
    m_loadError->setText(QStringLiteral("❌ Erreur : chargement impossible (") + cause +
                         QStringLiteral("). Enregistrement et aperçu désactivés."));
    m_loadError->show();
    Notices::error(this, cause);
}

void CertificateFrame::showLoadFailure(const QString& cause) {
    showLoadLine(cause);
    setState(State::LoadFailed);
}

// Puts id_acte in front of the configured readings, which therefore need not list it. The values
// are set even when a reading failed, and the caller learns of it through error().
FormLoad::Loaded CertificateFrame::fillFromActe(const QJsonObject& acte) {
    QList<FormLoad::Reading> readings{FormLoad::text(QStringLiteral("id_acte"))};
    readings += m_config.readings;
    FormLoad::Loaded loaded = FormLoad::load(acte, readings);
    // The held choices are applied as stored, even when the entries lack them.
    m_form->setValues(loaded.values);
    return loaded;
}

// Serves both kinds of screen. Without an act, a failed local read is logged and the form still
// opens; with one, the screen ends in LoadFailed. Returns true when the local data, and the act if
// given, were read without error.
QCoro::Task<bool> CertificateFrame::load(std::optional<QJsonObject> acte) {
    setLoading(true);
    QString error;
    try {
        const std::optional<Database*> opened = co_await alive(DatabaseHelper::instance().database());
        // The screen is gone: nothing of this object may be touched, the state included.
        if (!opened) co_return false;
        Database* db = *opened;
        const QList<Row> mairies = db->select(QStringLiteral("SELECT * FROM mairie_config"));
        m_mairie = mairies.isEmpty() ? std::nullopt : std::optional<Row>(mairies.first());
        m_signataires = db->select(QStringLiteral("SELECT * FROM signataires"));
        // The officers are in place before the act's values select one of them.
        m_form->setItemsFrom(QStringLiteral("signataires"), CertificateRules::officerNames(m_signataires));
        if (acte) {
            error = fillFromActe(*acte).error();
            // Checked after the readings, so that an error they reported is kept.
            if (error.isEmpty() && !holdsAct(*acte, m_config.readings)) error = noActInRow();
        }
    } catch (const DatabaseError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    const bool ok = error.isEmpty();
    if (!ok) {
        qDebug().noquote() << m_config.loadLogLabel + error;
        // A correction built on a half-read act would overwrite it: it waits for a load that completes.
        if (acte) showLoadFailure(error);
    } else {
        m_loadError->hide();
    }
    setLoading(false);
    co_return ok;
}

// The parameters are taken by value because the coroutine can outlive the caller's expression. The
// states are tested before validate(), so that a second press during or after a save raises no
// field messages. Returns true once the act is stored.
QCoro::Task<bool> CertificateFrame::save(QString script, CertificateRules::BodyTable body, QString refusalFallback,
                                         CertificateRules::Values extra) {
    if (isSaving() || isSaved() || !validate()) co_return false;
    // One snapshot serves both the posted body and holdSent(): a second reading after the answer
    // could differ from what was sent.
    CertificateRules::Values sent = snapshot(extra);
    const Fields fields = CertificateRules::buildBody(body, {sent, {}});
    const Send::Request<CertificateRules::Outcome> request =
        changeRequest(std::move(script), fields, SendOptions{.refusalFallback = refusalFallback},
                      savedOrError(QStringLiteral("Enregistré avec succès")));
    co_return co_await store(request, std::move(body), std::move(sent));
}

// An empty outcome and a refusal both return false and leave the form's saved marks as they were,
// so that the save can be tried again.
QCoro::Task<bool> CertificateFrame::store(Send::Request<CertificateRules::Outcome> request,
                                          CertificateRules::BodyTable body, CertificateRules::Values sent) {
    const std::optional<CertificateRules::Outcome> outcome = co_await send(request);
    if (!outcome || !outcome->ok()) co_return false;
    // Comes before Done: reaching that state freezes and redraws the screen, which must already
    // show the stored texts.
    holdSent(body, sent);
    // Only an id that names an act is kept for the preview.
    if (const auto id = CertificateRules::namedActe(outcome->answer.value(QStringLiteral("id_acte")))) setIdActe(*id);
    setState(State::Done);
    co_return true;
}

PdfEntete CertificateFrame::entete(const PdfEnteteFallbacks& fallbacks, const QString& officerField) const {
    return PdfEntete::build(m_mairie, m_signataires, text(officerField), fallbacks);
}

void CertificateFrame::preview(const Document& document, const CertificateRules::Values& extra) {
    preview(document.title, document.script, document.body, document.fallbacks, extra);
}

// Unlike save(), it passes a heading to buildBody() along with the values, and it does not
// validate: a caller that wants complete fields checks them first.
void CertificateFrame::preview(const QString& title, const QString& script, const CertificateRules::BodyTable& body,
                               const PdfEnteteFallbacks& fallbacks, const CertificateRules::Values& extra,
                               const QString& officerField) {
    // A document of values that a request in flight may still change, or of a screen about to close, waits.
    if (isSaving()) return;
    DocumentRequest request;
    request.title = title;
    request.color = kPreviewBar;
    request.script = script;
    // Built once per opening: later edits reach the document through a new preview.
    request.body =
        DocumentRequest::fixed(CertificateRules::buildBody(body, {snapshot(extra), entete(fallbacks, officerField)}));
    request.testAnswer = false;
    Documents::open(this, request);
}

QCoro::Task<void> CertificateFrame::deleteActe(DeletionTexts texts) {
    if (isSaving()) co_return;
    const std::function<bool()> lives = this->lives();
    const bool confirmed = confirmDeletion(this, texts.question + text(texts.nameField) + QStringLiteral(" ?"));
    // While the question was open the screen may have closed or a request may have started. The
    // screen's existence is tested first, because isSaving() reads its members.
    if (!lives() || !confirmed || isSaving()) co_return;
    Send::Request<CertificateRules::Outcome> request;
    request.script = QStringLiteral("delete_acte_divers.php");
    request.method = Send::Method::Form;
    request.body = {{QStringLiteral("id_acte"), idActe()}};
    request.kind = Pending::Kind::Outcome;
    request.read = [fallback = texts.refusalFallback](const HttpResult& answer) {
        return CertificateRules::readAnswer(answer, fallback);
    };
    // A refusal gets the prefix and the error; a success is silent when its text is empty.
    request.notice = [texts](const CertificateRules::Outcome& o) -> std::optional<Notice> {
        if (!o.ok()) return Notice{texts.errorPrefix + o.error, Theme::error};
        if (texts.successNotice.isEmpty()) return std::nullopt;
        return Notice{texts.successNotice, Theme::warning};
    };
    co_await changeAndClose(request);
}

// Sends a change that ends the screen: a success closes it with true, while a refusal or an empty
// outcome leaves it open.
QCoro::Task<void> CertificateFrame::changeAndClose(Send::Request<CertificateRules::Outcome> request) {
    request.result = [](const CertificateRules::Outcome& o) { return o.ok() ? QVariant(true) : QVariant(); };
    const std::optional<CertificateRules::Outcome> outcome = co_await send(request);
    // Never under a preview of its own.
    if (outcome && outcome->ok()) finish(true);
}

} // namespace Certificate
