/*
 * Builds the pages of a data-entry form from plain descriptions. Form::add() turns field specs
 * into widgets kept by key, and FormPage::addLines() asks the form for each line's widget and
 * groups them into titled cards. Values pass in and out as text through setValue() and values(),
 * whatever the kind of input. Errors live in a field's FieldBox: validate() sets them, recheck()
 * updates them as the content changes. FormPage joins this to the load state and to pending
 * requests, which decide what is shown and enabled. Fields have to be added before the lines that
 * name them are laid out.
 */
#include "widgets/form_kit.h"

#include "services/text_utils.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/freeze.h"
#include "widgets/glyph_icons.h"
#include "widgets/notices.h"
#include "widgets/pending.h"
#include "widgets/theme.h"
#include "widgets/theme_looks.h"

#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDialog>
#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace FormKit {

// One text per row, in row order: a row without the column gives an empty text, so an index into
// the result is also an index into the rows.
QStringList columnTexts(const QList<QVariantMap>& rows, const QString& column) {
    QStringList out;
    out.reserve(rows.size());
    for (const QVariantMap& row : rows)
        out << row.value(column).toString();
    return out;
}

QIcon glyphIcon(const QString& glyph, const QColor& colour, int size) {
    return GlyphIcons::icon(glyph, colour, size);
}

QWidget* buildHeader(const QString& title, const QColor& colour) {
    auto* wrap = new QWidget;
    wrap->setObjectName(QStringLiteral("sectionHeader"));
    auto* col = new QVBoxLayout(wrap);
    col->setContentsMargins(0, 15, 0, 0);
    col->setSpacing(0);
    auto* label = new QLabel(title, wrap);
    label->setObjectName(QStringLiteral("sectionTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel{background:%1;color:white;font-weight:bold;font-size:11px;padding:8px;"
                                        "border-top-left-radius:5px;border-top-right-radius:5px;}")
                             .arg(colour.name()));
    col->addWidget(label);
    return wrap;
}

QFrame* buildCard(const QList<QWidget*>& children) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("formCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(card, "card");
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(0);
    for (QWidget* w : children)
        if (w) col->addWidget(w);
    return card;
}

QLabel* buildCaption(const QString& text, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    Theme::setLook(label, "caption");
    Theme::setTextColour(label, colour);
    return label;
}

QFrame* buildDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    Theme::setLook(line, "divider");
    return line;
}

// `onChange` hears clicks only: clicked, unlike toggled, is not emitted by setChecked(), so
// setting the box from code runs no callback. An empty function connects nothing; Form passes one
// and attaches its own handlers.
QCheckBox* compactCheckbox(const QString& label, bool checked, std::function<void(bool)> onChange) {
    auto* box = new QCheckBox(label);
    box->setChecked(checked);
    Theme::setLook(box, "compactTick");
    if (onChange) QObject::connect(box, &QCheckBox::clicked, box, [onChange](bool on) { onChange(on); });
    return box;
}

namespace {
// The caption at the left and the red tick at the right.
QWidget* parentHeaderRow(const QString& title, const QColor& titleColour, QWidget* tick) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 6);
    auto* caption = new QLabel(title, row);
    caption->setTextFormat(Qt::PlainText);
    Theme::setLook(caption, "parentCaption");
    Theme::setTextColour(caption, titleColour);
    h->addWidget(caption);
    h->addStretch();
    if (auto* box = qobject_cast<QCheckBox*>(tick)) Theme::setLook(box, "parentTick");
    h->addWidget(tick);
    return row;
}
} // namespace

QWidget* buildParentHeader(const QString& title, const QColor& titleColour, bool ticked,
                           std::function<void(bool)> onChange, const QString& tickLabel, const QString& tickName) {
    auto* box = new QCheckBox(tickLabel);
    if (!tickName.isEmpty()) box->setObjectName(tickName);
    box->setChecked(ticked);
    if (onChange) QObject::connect(box, &QCheckBox::clicked, box, [onChange](bool on) { onChange(on); });
    return parentHeaderRow(title, titleColour, box);
}

ActionButton::ActionButton(const QString& label, const QString& glyph, const QColor& colour, bool compact,
                           QWidget* parent)
    : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(16, 16));
    setLook(label, glyph, colour);
    setCompact(compact);
}

void ActionButton::setLook(const QString& label, const QString& glyph, const QColor& colour) {
    m_colour = colour;
    setText(label);
    setIcon(glyphIcon(glyph, Qt::white));
    setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;font-size:10px;"
                                 "border-radius:8px;padding:6px 14px;}"
                                 "QPushButton:disabled{background:#BDBDBD;color:#F5F5F5;}")
                      .arg(colour.name()));
}

void ActionButton::setCompact(bool compact) {
    m_compact = compact;
    // The floor raises each dimension separately: with a floor of 140x50 the compact 120x48
    // becomes 140x50, while the wide 150x55 stays as it is.
    setMinimumSize((compact ? QSize(120, 48) : QSize(150, 55)).expandedTo(m_floor));
    updateGeometry();
}

void ActionButton::setFloor(const QSize& floor) {
    m_floor = floor;
    setCompact(m_compact);
}

ActionButton* actionButton(const QString& label, const QString& glyph, const QColor& colour,
                           std::function<void()> onPress, bool compact) {
    auto* b = new ActionButton(label, glyph, colour, compact);
    if (onPress) QObject::connect(b, &QPushButton::clicked, b, [onPress] { onPress(); });
    return b;
}

SavingBar::SavingBar(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("savingBar"));
    setRange(0, 0);
    setTextVisible(false);
    setFixedHeight(4);
    Theme::setLook(this, "savingBar");
    hide();
}

ResponsiveRow::ResponsiveRow(const QList<QWidget*>& children, bool narrow, QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : children) {
        if (!w) continue;
        // Ignored: the share is the same for every field, whatever its contents.
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
        m_layout->addWidget(w, 1, Qt::AlignTop);
    }
    // Starts from the opposite value so that setNarrow() does not take its early return and sets
    // direction and spacing the first time.
    m_narrow = !narrow;
    setNarrow(narrow);
}

void ResponsiveRow::setNarrow(bool narrow) {
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    m_layout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked fields need no gap here: a FieldBox has its own bottom margin of 15.
    m_layout->setSpacing(narrow ? 0 : 10);
}

ResponsiveRow* buildResponsiveRow(bool narrow, const QList<QWidget*>& children) {
    return new ResponsiveRow(children, narrow);
}

void FieldEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // The window losing activation or a popup opening is not the agent leaving the field.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) emit blurred();
}

// The base class handles the press first, so a slot that clears the text or opens a picker acts
// after the cursor has been placed.
void FieldEdit::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    emit tapped();
}

namespace {
// Lets a wheel event go past a drop-down: ignored, the application hands it to the parents in turn.
class WheelPass : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return QObject::eventFilter(watched, e);
        e->ignore();
        return true;
    }
};
} // namespace

void passWheel(QComboBox* box) {
    if (box) box->installEventFilter(new WheelPass(box));
}

// The agent's pick goes to m_value and is announced by chosen. The handler hangs on activated,
// which QComboBox emits for user action and choose() sends by hand, so setItems() and setValue()
// report no choice.
ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
    setPlaceholderText(QString());
    setFocusPolicy(Qt::StrongFocus);
    passWheel(this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        // Read before the rebuild, which empties the list. With entries A and B and a held X the
        // box shows X, A, B, 3 entries against 2; picking A makes m_value A, and the rebuild
        // leaves A, B.
        m_value = itemText(index);
        // Drops a shown foreign value once the agent has picked a real entry.
        if (count() != m_items.size()) rebuild();
        emit chosen(m_value);
    });
}

// The held value survives a change of list: one set before its list arrives is shown as a foreign
// entry and falls into its place once the list holds it.
void ChoiceBox::setItems(const QStringList& items) {
    m_items = items;
    rebuild();
}

void ChoiceBox::setValue(const QString& value) {
    m_value = value;
    rebuild();
}

// Picks an entry as the agent would. setCurrentIndex() alone emits no activated, so the signal is
// sent by hand, and the constructor's handler stores the value and emits chosen. A text that is
// not listed is ignored.
void ChoiceBox::choose(const QString& value) {
    const int index = findText(value);
    if (index < 0) return;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    emit activated(index);
}

void ChoiceBox::rebuild() {
    // Clearing and refilling move the current index; blocked, those moves reach no listener of the
    // box.
    const QSignalBlocker block(this);
    clear();
    QStringList shown = m_items;
    // A held value the entries lack is shown as itself, first.
    if (!m_value.isEmpty() && !m_items.contains(m_value)) shown.prepend(m_value);
    addItems(shown);
    setCurrentIndex(m_value.isEmpty() ? -1 : int(shown.indexOf(m_value)));
}

FieldBox::FieldBox(const QString& label, QWidget* input, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_error(new QLabel(this)), m_input(input) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 15);
    col->setSpacing(3);
    m_label->setTextFormat(Qt::PlainText);
    Theme::setLook(m_label, "fieldLabel");
    col->addWidget(m_label);
    input->setParent(this);
    col->addWidget(input);
    m_error->setTextFormat(Qt::PlainText);
    Theme::setLook(m_error, "fieldError");
    m_error->setWordWrap(true);
    m_error->hide();
    col->addWidget(m_error);
}

void FieldBox::setError(const QString& message) {
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString FieldBox::error() const {
    // isHidden() tells only whether the label itself was hidden, so a message counts even while
    // the page around it is not on screen; isVisible() would miss it.
    return m_error->isHidden() ? QString() : m_error->text();
}

FieldBox* buildTextField(FieldEdit* edit, const QString& label, const QString& glyph, const QColor& iconColour,
                         const QString& hint) {
    edit->setPlaceholderText(hint);
    Theme::setLook(edit, "field");
    if (!glyph.isEmpty()) edit->addAction(glyphIcon(glyph, iconColour), QLineEdit::LeadingPosition);
    return new FieldBox(label, edit);
}

FieldBox* buildDropdown(ChoiceBox* box, const QString& label, const QString& glyph, const QColor& iconColour) {
    Theme::setLook(box, "choice");
    auto* wrap = new QWidget;
    auto* h = new QHBoxLayout(wrap);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    if (!glyph.isEmpty()) {
        auto* icon = new QLabel(wrap);
        icon->setPixmap(glyphIcon(glyph, iconColour).pixmap(16, 16));
        h->addWidget(icon);
    }
    h->addWidget(box, 1);
    return new FieldBox(label, wrap);
}

void recaseField(QLineEdit* field, TextUtils::Recase mode) {
    if (!field) return;
    // setText() emits textChanged but not textEdited: a re-cased field is checked again without
    // counting as typed by the agent. When recased() gives nothing, the text and the cursor stay
    // as they are.
    if (const std::optional<QString> text = TextUtils::recased(mode, field->text())) field->setText(*text);
}

Validator required(const QString& message) {
    return [message](const QString& trimmed) { return trimmed.isEmpty() ? message : QString(); };
}

// Checks that the drop-down has entries, not that one is chosen. The form must not be in
// consultation, where the field is built as text and choice() is null. The message goes straight
// to the box without marking the entry as judged, which is the mark recheck() goes by.
bool centreListed(Form& form) {
    const QString key = QStringLiteral("centre_etat_civil");
    const bool listed = !form.choice(key)->items().isEmpty();
    if (auto* box = qobject_cast<FieldBox*>(form.widget(key)))
        box->setError(listed ? QString() : QStringLiteral("Centre requis"));
    return listed;
}

namespace Specs {
FieldSpec text(const QString& key, const QString& label, const QString& icon, const QString& hint, Recasing recase) {
    FieldSpec s;
    s.key = key;
    s.label = label;
    s.icon = icon;
    s.hint = hint;
    s.recase = recase;
    return s;
}

FieldSpec choice(const QString& key, const QString& label, const QString& icon, const QStringList& items,
                 const QString& initial) {
    FieldSpec s = text(key, label, icon);
    s.kind = Kind::Choice;
    s.items = items;
    s.initial = initial;
    return s;
}

FieldSpec tick(const QString& key, const QString& label) {
    FieldSpec s = text(key, label);
    s.kind = Kind::Tick;
    // A tick's value is text as well: "true" counts as ticked, anything else as not.
    s.initial = QStringLiteral("false");
    return s;
}

FieldSpec only(FieldSpec s, QList<Mode> modes) {
    s.modes = std::move(modes);
    return s;
}
} // namespace Specs

namespace {
Line makeLine(Line::Type type, const QString& title = {}, const QStringList& keys = {}, const QColor& colour = {}) {
    Line l;
    l.type = type;
    l.title = title;
    l.keys = keys;
    l.colour = colour;
    return l;
}
} // namespace

Line section(const QString& title, const QString& id) {
    Line l = makeLine(Line::Type::Section, title);
    l.id = id;
    return l;
}

Line fields(const QStringList& keys) {
    return makeLine(Line::Type::Fields, {}, keys);
}

Line caption(const QString& text, const QColor& colour) {
    return makeLine(Line::Type::Caption, text, {}, colour);
}

Line divider() {
    return makeLine(Line::Type::Divider);
}

Line parentHeader(const QString& caption, const QString& tickKey, const QColor& colour) {
    return makeLine(Line::Type::ParentHeader, caption, {tickKey}, colour);
}

Line tickLine(const QString& prefix, const QStringList& tickKeys) {
    return makeLine(Line::Type::TickLine, prefix, tickKeys);
}

Line custom(std::function<QWidget*(Form&)> make) {
    Line l;
    l.type = Line::Type::Custom;
    l.make = std::move(make);
    return l;
}

// Returns nothing when the dialog is left without a choice. The dialog lives on the stack and runs
// its own event loop, so a caller has to check that it still exists itself before using the date.
std::optional<QDate> pickDate(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("datePicker"));
    dialog.setWindowTitle(QStringLiteral("Choisir une date"));
    auto* col = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(QDate(1900, 1, 1), QDate(2100, 1, 1));
    calendar->setSelectedDate(QDate::currentDate());
    col->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("ANNULER"), &dialog);
    cancel->setFlat(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    if (Dialogs::exec(&dialog) != QDialog::Accepted) return std::nullopt;
    return calendar->selectedDate();
}

namespace {
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
} // namespace

Form::Form(QWidget* owner, const QColor& iconColour, Mode mode)
    : QObject(owner), m_owner(owner), m_iconColour(iconColour), m_mode(mode) {}

// `e` is a local of add() that is copied into m_fields afterwards, so the handlers capture the key
// and look the entry up when they run; a reference to `e` would dangle.
void Form::buildText(Entry& e) {
    const FieldSpec& s = e.spec;
    const bool consulting = m_mode == Mode::Consultation;
    e.edit = new FieldEdit(m_owner);
    e.edit->setObjectName(s.key);
    // Set before textChanged is connected, so the prefill starts no recheck. In consultation add()
    // has already cleared both sources.
    e.edit->setText(s.today ? QDate::currentDate().toString(kDateFormat) : s.initial);
    e.prefillUntouched = !e.edit->text().isEmpty();
    e.box = buildTextField(e.edit, s.labelIn(m_mode), s.icon, m_iconColour, s.hint);
    e.box->setParent(m_owner);
    if (!s.endIcon.isEmpty()) e.edit->addAction(glyphIcon(s.endIcon, Theme::primary), QLineEdit::TrailingPosition);
    // Typed, picked from the calendar, re-cased or copied: the text changed either way.
    connect(e.edit, &QLineEdit::textChanged, this, &Form::recheck);
    const QString key = s.key;
    if (consulting || s.readOnly) {
        e.edit->setReadOnly(true);
        Theme::setLook(e.edit, "readOnlyField");
        return;
    }
    connect(e.edit, &QLineEdit::textEdited, this, [this, key] { m_fields[key].prefillUntouched = false; });
    if (s.recase)
        connect(e.edit, &FieldEdit::blurred, this, [edit = e.edit, mode = s.recase.mode] { recaseField(edit, mode); });
    // Only a tap on an untouched prefill clears it. A prefilled ABC is emptied by the first tap;
    // if the agent then types X, a later tap returns early and keeps it. The flag is reset by hand
    // because clear() emits no textEdited.
    if (s.clearPrefillOnTap)
        connect(e.edit, &FieldEdit::tapped, this, [this, key] {
            Entry& en = m_fields[key];
            if (!en.prefillUntouched) return;
            en.prefillUntouched = false;
            en.edit->clear();
        });
    if (s.kind != Kind::Date && !s.calendar) return;
    // A Date takes no typing: a tap or the icon opens the picker. A text field with `calendar` can
    // be typed in as well, and only its icon opens it.
    if (s.kind == Kind::Date)
        e.edit->setReadOnly(true);
    else
        Theme::setLook(e.edit, "calendarField");
    QAction* calendar =
        e.edit->addAction(glyphIcon(QStringLiteral("📅"), s.kind == Kind::Date ? m_iconColour : Theme::primary),
                          QLineEdit::TrailingPosition);
    calendar->setObjectName(key + QStringLiteral("Calendar"));
    // Queued: the picker's own event loop must not run inside the tap or the action.
    connect(
        calendar, &QAction::triggered, this, [this, key] { pickInto(key); }, Qt::QueuedConnection);
    if (s.kind == Kind::Date)
        connect(
            e.edit, &FieldEdit::tapped, this, [this, key] { pickInto(key); }, Qt::QueuedConnection);
}

// Shows the picker and writes the date as dd/MM/yyyy. The form can be destroyed while the dialog
// runs, hence the guarded pointer, tested before any member is used again. picked is emitted after
// setValue(), so listeners read the new date.
void Form::pickInto(const QString& key) {
    QPointer<Form> self(this);
    const std::optional<QDate> date = pickDate(m_owner);
    if (!self || !date) return;
    setValue(key, date->toString(kDateFormat));
    emit picked(key);
}

// Builds the widgets for the specs this mode shows; a field left out has no entry at all, so later
// code asks has() before naming it. m_order keeps the order of adding, which values(), validate()
// and recheck() follow. Keys have to be unique, also across calls: a repeated one would replace
// the entry and stand twice in m_order.
void Form::add(const QList<FieldSpec>& specs) {
    const bool consulting = m_mode == Mode::Consultation;
    for (const FieldSpec& s : specs) {
        if (!s.shownIn(m_mode)) continue;
        Entry e;
        e.spec = s;
        if (consulting) {
            // A consulted act shows only what its load read: no new act's defaults, date of the day or hint.
            if (s.kind == Kind::Choice) e.spec.kind = Kind::Text; // the text it holds
            e.spec.initial = s.kind == Kind::Tick ? QStringLiteral("false") : QString();
            e.spec.today = false;
            e.spec.hint.clear();
        }
        // Reads the entry's own copy of the spec, where consultation has turned a Choice into a
        // Text.
        switch (e.spec.kind) {
        case Kind::Text:
        case Kind::Date:
            buildText(e);
            break;
        case Kind::MultiLine: {
            e.lines = new QPlainTextEdit(m_owner);
            e.lines->setObjectName(s.key);
            e.lines->setPlainText(e.spec.initial);
            e.lines->setReadOnly(consulting || s.readOnly);
            e.lines->setFixedHeight(80);
            connect(e.lines, &QPlainTextEdit::textChanged, this, &Form::recheck);
            e.box = new FieldBox(s.labelIn(m_mode), e.lines);
            e.box->setParent(m_owner);
            break;
        }
        case Kind::Choice:
            e.choice = new ChoiceBox(m_owner);
            e.choice->setObjectName(s.key);
            e.choice->setItems(s.items);
            e.choice->setValue(e.spec.initial);
            e.box = buildDropdown(e.choice, s.labelIn(m_mode), s.icon, m_iconColour);
            e.box->setParent(m_owner);
            connect(e.choice, &ChoiceBox::chosen, this, [this, key = s.key] {
                recheck();
                emit picked(key);
            });
            break;
        case Kind::Tick:
            if (consulting) {
                // The tick's consultation label, in red, shown only while it holds "true".
                e.tag = new QLabel(s.labelIn(m_mode), m_owner);
                e.tag->setObjectName(s.key);
                e.tag->setTextFormat(Qt::PlainText);
                Theme::setLook(e.tag, "consultedTick");
                // The value is kept as a property because visibility cannot stand for it: a label
                // inside a hidden section is not visible either.
                e.tag->setProperty("ticked", e.spec.initial == QLatin1String("true"));
                e.tag->setVisible(e.spec.initial == QLatin1String("true"));
                e.box = e.tag;
                break;
            }
            e.tick = compactCheckbox(s.labelIn(m_mode), e.spec.initial == QLatin1String("true"), {});
            e.tick->setParent(m_owner);
            e.tick->setObjectName(s.key);
            connect(e.tick, &QCheckBox::toggled, this, &Form::recheck);
            e.box = e.tick;
            break;
        }
        // A text field with the key nom has an input named nom and a box named nomBox. A tick, or
        // the label that replaces it, is both at once and keeps the bare key.
        if (e.box != e.tick && e.box != e.tag) e.box->setObjectName(s.key + QStringLiteral("Box"));
        m_fields.insert(s.key, e);
        m_order.append(s.key);
    }
}

// An unknown key is a programming error and ends the program through qFatal(). text(), choice(),
// tick() and widget() come through here; the first three give null when the field is of another
// kind.
const Form::Entry& Form::entry(const QString& key) const {
    auto it = m_fields.constFind(key);
    if (it == m_fields.constEnd()) qFatal("FormKit::Form: no field %s", qPrintable(key));
    return *it;
}

const FieldSpec& Form::spec(const QString& key) const {
    return entry(key).spec;
}

QWidget* Form::widget(const QString& key) const {
    return entry(key).box;
}

FieldEdit* Form::text(const QString& key) const {
    return entry(key).edit;
}

ChoiceBox* Form::choice(const QString& key) const {
    return entry(key).choice;
}

QCheckBox* Form::tick(const QString& key) const {
    return entry(key).tick;
}

ResponsiveRow* Form::row(const QStringList& keys) {
    QList<QWidget*> children;
    for (const QString& key : keys)
        if (has(key)) children.append(widget(key));
    return new ResponsiveRow(children);
}

QWidget* Form::parentHeader(const QString& caption, const QString& tickKey, const QColor& titleColour) {
    return parentHeaderRow(caption, titleColour, widget(tickKey));
}

QWidget* Form::tickLine(const QString& prefix, const QStringList& tickKeys) {
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 8);
    auto* label = new QLabel(prefix, line);
    label->setTextFormat(Qt::PlainText);
    Theme::setLook(label, "tickPrefix");
    h->addWidget(label);
    for (const QString& key : tickKeys)
        if (has(key)) h->addWidget(widget(key));
    h->addStretch();
    return line;
}

// Gives the widget for one line, or null when there is nothing to place: the line is for other
// modes, none of its fields exist, or it opens a section, which addLines() handles itself.
QWidget* Form::lineWidget(const Line& line, const QColor& titleColour) {
    if (!line.shownIn(m_mode)) return nullptr;
    switch (line.type) {
    case Line::Type::Section:
        return nullptr;
    case Line::Type::Fields: {
        QStringList present;
        for (const QString& key : line.keys)
            if (has(key)) present << key;
        if (present.isEmpty()) return nullptr;
        if (present.size() == 1) return widget(present.first());
        return row(present);
    }
    case Line::Type::Caption:
        return buildCaption(line.title, line.colour);
    case Line::Type::Divider:
        return buildDivider();
    case Line::Type::ParentHeader:
        // widget() stops the program on an unknown key, so the header's tick has to exist in each
        // mode that shows the line. The line's own colour wins over the one passed in.
        return parentHeader(line.title, line.keys.value(0), line.colour.isValid() ? line.colour : titleColour);
    case Line::Type::TickLine:
        return tickLine(line.title, line.keys);
    case Line::Type::Custom:
        return line.make ? line.make(*this) : nullptr;
    }
    return nullptr;
}

// An entry holds one input and the tests look for it in turn; reaching the last line means a check
// box. Ticks come back as text, like the other kinds.
QString Form::value(const QString& key) const {
    const Entry& e = entry(key);
    if (e.edit) return e.edit->text();
    if (e.lines) return e.lines->toPlainText();
    if (e.choice) return e.choice->value();
    if (e.tag) return FormValues::trueFalse(e.tag->property("ticked").toBool());
    return FormValues::trueFalse(e.tick->isChecked());
}

// Writes from code, not from the agent. The setters used here can emit textChanged or toggled,
// which run recheck(), but not textEdited, clicked or chosen, so callbacks given to onEdited(),
// onToggled() or onChosen() stay silent.
void Form::setValue(const QString& key, const QString& value) {
    // find() and not operator[], which would insert an entry for an unknown key.
    auto it = m_fields.find(key);
    // A fill keyed by server members must not grow the form.
    Q_ASSERT_X(it != m_fields.end(), "FormKit::Form::setValue", qPrintable(key));
    if (it == m_fields.end()) return;
    Entry& e = *it;
    if (e.edit) {
        e.edit->setText(value);
        e.prefillUntouched = false;
    } else if (e.lines) {
        e.lines->setPlainText(value);
    } else if (e.choice) {
        e.choice->setValue(value);
        recheck(); // a held value changes no text: nothing else tells
    } else if (e.tag) {
        const bool on = value == QLatin1String("true");
        e.tag->setProperty("ticked", on);
        e.tag->setVisible(on);
    } else if (e.tick) {
        e.tick->setChecked(value == QLatin1String("true"));
    }
}

void Form::setValues(const Values& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (has(it.key())) setValue(it.key(), it.value());
}

void Form::setItemsFrom(const QString& list, const QStringList& items) {
    for (const QString& key : std::as_const(m_order)) {
        const Entry& e = m_fields[key];
        if (e.choice && e.spec.itemsFrom == list) e.choice->setItems(items);
    }
}

Values Form::values() const {
    Values out;
    for (const QString& key : m_order)
        out.insert(key, value(key));
    return out;
}

// A field is re-cased when the agent leaves it, so the one that still has the focus may not have
// been. snapshot() calls this before reading the values. In consultation, and in read-only fields,
// the text stays as it was set.
void Form::recaseAll() {
    if (m_mode == Mode::Consultation) return;
    for (const QString& key : std::as_const(m_order)) {
        const Entry& e = entry(key);
        if (e.edit && e.spec.recase && !e.spec.readOnly) recaseField(e.edit, e.spec.recase.mode);
    }
}

Values Form::snapshot() {
    recaseAll();
    return values();
}

Fields Form::fields(const QStringList& keys, bool trimmed) const {
    return ordered(values(), keys, trimmed);
}

// Gives the first message that applies, or an empty text when the field is accepted: the required
// text, then the validator, then the cross-check. A required field holding two blanks trims to
// nothing and gets the required text, and its validator is not run. The cross-check sees the whole
// form and answers by key, so it can judge one field by another.
QString Form::judge(const QString& key) const {
    const Entry& e = entry(key);
    const QString trimmed = value(key).trimmed();
    QString message = e.spec.required && trimmed.isEmpty() ? m_requiredText : QString();
    if (message.isEmpty() && e.spec.validator) message = e.spec.validator(trimmed);
    if (message.isEmpty() && m_crossCheck) message = m_crossCheck(*this).value(key);
    return message;
}

// Judges the given fields, or all of them when `keys` is empty, and puts each message in its box.
// The loop does not stop at the first failure, so the agent sees the messages together; keys the
// form lacks are skipped.
bool Form::validate(const QStringList& keys) {
    bool ok = true;
    for (const QString& key : keys.isEmpty() ? m_order : keys) {
        if (!m_fields.contains(key)) continue;
        Entry& e = m_fields[key];
        if (!e.spec.validator && !e.spec.required && !m_crossCheck) continue;
        const QString message = judge(key);
        auto* box = qobject_cast<FieldBox*>(e.box);
        if (box) box->setError(message);
        // Marks the fields whose message recheck() has to keep up to date. An accepted field is
        // not marked, so typing in it shows no new error before the next validate().
        e.judged = box && !message.isEmpty();
        ok = ok && message.isEmpty();
    }
    return ok;
}

// Runs on changes of content and judges again only the fields that validate() marked. With A and B
// both refused as empty, filling A clears its message and its mark, while B keeps its own. The
// whole form is gone through because a cross-check can make one field's message depend on
// another's text.
void Form::recheck() {
    for (const QString& key : std::as_const(m_order)) {
        Entry& e = m_fields[key];
        if (!e.judged) continue;
        auto* box = qobject_cast<FieldBox*>(e.box);
        // A message the screen took away itself stays away.
        if (!box || box->error().isEmpty()) {
            e.judged = false;
            continue;
        }
        const QString message = judge(key);
        box->setError(message);
        e.judged = !message.isEmpty();
    }
}

// Makes the two declarant ticks exclusive. Ticking one clears the other, copies the pairs listed
// in its source from the form's current values and sets the link. The copy is made once, so later
// edits of the copied fields do not follow, and unticking changes nothing. The fields have to be
// added first: a tick that is absent, or a label in consultation, is not bound.
void Form::bindDeclarantTicks(const DeclarantSource& first, const DeclarantSource& second, const QString& linkKey) {
    auto bind = [this, linkKey](const DeclarantSource& self, const QString& otherTick) {
        if (!has(self.tickKey) || !tick(self.tickKey)) return;
        onToggled(self.tickKey, [this, self, otherTick, linkKey](bool on) {
            if (!on) return;
            // setValue() emits no clicked, so clearing the other tick does not call its handler
            // back.
            setValue(otherTick, QStringLiteral("false"));
            for (const auto& [from, to] : self.copies)
                setValue(to, value(from));
            setValue(linkKey, self.link);
        });
    };
    bind(first, second.tickKey);
    bind(second, first.tickKey);
}

// This connector and the four after it need a field of the kind they listen to, since the pointer
// is null for others. The form is the receiver, so the connections end with it; whatever a
// callback captures has to live as long.
void Form::onBlur(const QString& key, std::function<void()> fn) {
    connect(text(key), &FieldEdit::blurred, this, [fn] { fn(); });
}

void Form::onTap(const QString& key, std::function<void()> fn) {
    connect(text(key), &FieldEdit::tapped, this, [fn] { fn(); });
}

void Form::onEdited(const QString& key, std::function<void(const QString&)> fn) {
    connect(text(key), &QLineEdit::textEdited, this, [fn](const QString& t) { fn(t); });
}

void Form::onChosen(const QString& key, std::function<void(const QString&)> fn) {
    connect(choice(key), &ChoiceBox::chosen, this, [fn](const QString& v) { fn(v); });
}

void Form::onToggled(const QString& key, std::function<void(bool)> fn) {
    connect(entry(key).tick, &QCheckBox::clicked, this, [fn](bool on) { fn(on); });
}

QLabel* plainLabel(const QString& text, QWidget* parent, bool wordWrap) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    label->setText(text);
    return label;
}

QProgressBar* loadingIndicator(QWidget* parent, const QColor& colour) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("loadingIndicator"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    if (colour.isValid())
        bar->setStyleSheet(
            QStringLiteral("QProgressBar{border:none;background:#E0E0E0;}QProgressBar::chunk{background:%1;}")
                .arg(colour.name()));
    return bar;
}

// Blocks until the question is answered and returns true only when the dialog is accepted, which
// the SUPPRIMER button does.
bool confirmDeletion(QWidget* parent, const QString& text) {
    // A click beside the question answers no, as "ANNULER" does.
    Dialogs::VeiledDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("deletionDialog"));
    dialog.setWindowTitle(QStringLiteral("Confirmation"));
    QFrame* card = dialog.card();
    card->setMinimumWidth(320);
    card->setMaximumWidth(480);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 12);
    auto* head = new QHBoxLayout;
    auto* warning = new QLabel(QStringLiteral("⚠"), card);
    warning->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:22px;}").arg(Theme::error.name()));
    head->addWidget(warning);
    head->addSpacing(10);
    auto* title = new QLabel(QStringLiteral("Confirmation"), card);
    title->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;font-size:16px;}"));
    head->addWidget(title, 1);
    col->addLayout(head);
    auto* question = new QLabel(card);
    question->setObjectName(QStringLiteral("deletionQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setText(text);
    col->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("ANNULER"), card);
    auto* confirm = new QPushButton(QStringLiteral("SUPPRIMER"), card);
    Dialogs::styleDanger(cancel, confirm);
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:#455A64;}"));
    // Enter answers no: a deletion is never the default.
    cancel->setDefault(true);
    confirm->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    return Dialogs::exec(&dialog) == QDialog::Accepted;
}

// Stacks the app bar, the loading bar, the saving bar, the scrolling form and, with
// Actions::FixedBar, a bottom bar. Then connects what drives the page afterwards: Pending's busy
// flag calls setFrozen() and a state change calls showState().
FormPage::FormPage(const QString& title, const QColor& colour, int breakWidth, QWidget* parent, Actions actions)
    : ScreenBase(parent), m_colour(colour), m_breakWidth(breakWidth), m_actionsPlace(actions) {
    setAttribute(Qt::WA_StyledBackground, true);
    // In a stylesheet selector Qt writes the :: of a namespace as --.
    setStyleSheet(QStringLiteral("FormKit--FormPage{background:#F0F2F0;}"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = makeAppBar(this, title, colour).bar;
    root->addWidget(m_appBar);

    QProgressBar* indicator = loadingIndicator(this, colour);
    indicator->setFixedHeight(4);
    indicator->hide();
    m_loadingIndicator = indicator;
    root->addWidget(m_loadingIndicator);

    // Above the scrolling part: a slow save is seen wherever the form is scrolled to.
    m_savingBar = new SavingBar(this);
    root->addWidget(m_savingBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_outer = new QWidget;
    m_outer->setObjectName(QStringLiteral("formOuter"));
    auto* centre = new QHBoxLayout(m_outer);
    centre->setContentsMargins(30, 20, 30, 20);
    auto* columnWidget = new QWidget(m_outer);
    columnWidget->setObjectName(QStringLiteral("formColumn"));
    // The column takes the width up to 900 and the two stretches share the rest, which centres it:
    // with 1140 available, 120 stays on each side.
    columnWidget->setMaximumWidth(900);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_loadError = new QLabel(columnWidget);
    m_loadError->setObjectName(QStringLiteral("loadError"));
    m_loadError->setTextFormat(Qt::PlainText);
    m_loadError->setWordWrap(true);
    m_loadError->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-weight:bold;padding:8px 0;}").arg(Theme::error.name()));
    m_loadError->hide();
    m_column->addWidget(m_loadError);
    centre->addStretch(0);
    centre->addWidget(columnWidget, 1);
    centre->addStretch(0);
    m_scroll->setWidget(m_outer);
    root->addWidget(m_scroll, 1);

    m_actions = new QWidget;
    m_actions->setObjectName(QStringLiteral("actionButtons"));
    new FlowLayout(m_actions, 10, 10, Qt::AlignHCenter | Qt::AlignTop);
    if (m_actionsPlace == Actions::FixedBar) {
        // Outside the scrolling part: the buttons stay in view whatever the length of the form.
        m_bottomBar = new QFrame(this);
        m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
        m_bottomBar->setAttribute(Qt::WA_StyledBackground, true);
        m_bottomBar->setStyleSheet(QStringLiteral("#bottomBar{background:white;}"));
        auto* shadow = new QGraphicsDropShadowEffect(m_bottomBar);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, -1);
        shadow->setColor(QColor(0, 0, 0, 40));
        m_bottomBar->setGraphicsEffect(shadow);
        auto* barLayout = new QVBoxLayout(m_bottomBar);
        barLayout->setContentsMargins(20, 20, 20, 20);
        barLayout->addWidget(m_actions);
        root->addWidget(m_bottomBar);
        m_column->addSpacing(100);
        m_column->addWidget(new QWidget(columnWidget)); // keeps the column's tail: spacing, slot, stretch
    } else {
        m_actions->setParent(columnWidget);
        m_column->addSpacing(20);
        m_column->addWidget(m_actions);
    }
    m_column->addStretch(1);
    // The notice after a save stands clear of the buttons the agent reaches for next.
    Notices::keepClear(m_bottomBar ? m_bottomBar : m_actions);
    m_narrow = true;
    applyNarrow(false);
    Pending::onBusyChanged(this, [this](bool busy) { setFrozen(busy); });
    connect(this, &ScreenBase::stateChanged, this, [this] { showState(); });
}

// Adds a header and its card after the earlier ones. applyNarrow() then runs with the unchanged
// mode, so that rows inside the new card take the page's current arrangement.
FormPage::Section FormPage::addSection(const QString& title, const QList<QWidget*>& children) {
    Section s;
    s.header = buildHeader(title, m_colour);
    s.title = s.header->findChild<QLabel*>(QStringLiteral("sectionTitle"));
    s.card = buildCard(children);
    addToColumn(s.header);
    addToColumn(s.card);
    applyNarrow(m_narrow);
    return s;
}

// Turns the lines into sections. Widgets collect in `children` until the next Section line or the
// end, when flush() makes the card: for Section A, two Fields, Section B, one Caption, A's card is
// built on reaching B and B's by the last call. Lines ahead of the first Section join its card. A
// section with an id is kept in m_sections under it.
void FormPage::addLines(Form& form, const QList<Line>& lines) {
    QString title;
    QString id;
    QList<QWidget*> children;
    bool open = false;
    auto flush = [&] {
        if (!open) return;
        const Section s = addSection(title, children);
        if (!id.isEmpty()) m_sections.insert(id, s);
        children.clear();
        open = false;
    };
    watchEdits(form);
    for (const Line& line : lines) {
        // A Section line skipped here does not close the card before it, so the lines under it
        // have to be hidden in the same modes, or they join that card.
        if (!line.shownIn(form.mode())) continue;
        if (line.type == Line::Type::Section) {
            flush();
            title = line.title;
            id = line.id;
            open = true;
            continue;
        }
        if (QWidget* w = form.lineWidget(line, m_colour)) children << w;
    }
    flush();
}

void FormPage::showSection(const Section& section, bool visible) {
    if (section.header) section.header->setVisible(visible);
    if (section.card) section.card->setVisible(visible);
}

// The column ends in three fixed items, so the place is counted from the end. In a new page the
// count is 4, the error label included, and the first widget goes to index 1, just after that
// label.
void FormPage::addToColumn(QWidget* w) {
    // Before the spacing, the buttons (or their slot) and the final stretch.
    m_column->insertWidget(m_column->count() - 3, w);
}

// Ignores null and widgets outside the scroll area. Scrolls twice, at once and again from the
// event loop; the guarded pointer covers a widget deleted in between.
void FormPage::reveal(QWidget* w) {
    if (!w || !m_scroll->isAncestorOf(w)) return;
    m_scroll->ensureWidgetVisible(w, 0, 20);
    // Once the message shown has been laid out, the box may have grown below the view.
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, this, [this, target] {
        if (target) m_scroll->ensureWidgetVisible(target, 0, 20);
    });
}

bool FormPage::revealFirstError(const Form& form) {
    for (const QString& key : form.keys()) {
        auto* box = qobject_cast<FieldBox*>(form.widget(key));
        if (box && !box->error().isEmpty()) {
            reveal(box);
            return true;
        }
    }
    return false;
}

// A button with `needsLoad` is enabled only while the page is loaded and not frozen, and goes into
// m_gated so that refreshGated() can repeat the test. Its size follows the page's present width
// mode.
ActionButton* FormPage::addAction(const QString& label, const QString& glyph, const QColor& colour,
                                  std::function<void()> onPress, bool needsLoad) {
    ActionButton* b = actionButton(label, glyph, colour, std::move(onPress), m_narrow);
    if (m_actionsPlace == Actions::FixedBar) b->setFloor(QSize(140, 50));
    m_actions->layout()->addWidget(b);
    if (needsLoad) {
        m_gated << b;
        b->setEnabled(isLoaded() && !m_frozen);
    }
    return b;
}

// Connected to stateChanged. It also settles the saving bar: a freeze that began during a load
// left it hidden, and if the freeze outlasts the load the bar appears now.
void FormPage::showState() {
    m_loadingIndicator->setVisible(isLoading());
    // A load's own request freezes the form it fills, without the saving bar.
    m_savingBar->setVisible(m_frozen && !isLoading());
    showBody();
    refreshGated();
}

// One of two bodies is shown at a time: the scrolling form, or the widget given to setBody(). Both
// give way while the page loads, and so does the bottom bar, which allowBottomBar() can also hold
// back.
void FormPage::showBody() {
    m_scroll->setVisible(!m_body && !isLoading());
    if (m_body) m_body->setVisible(!isLoading());
    if (m_bottomBar) m_bottomBar->setVisible(!isLoading() && m_bottomBarAllowed);
}

// Puts another widget in the place of the scrolling form, which stays in the page but hidden.
void FormPage::setBody(QWidget* body) {
    auto* root = static_cast<QVBoxLayout*>(layout());
    // On the first call `at` is 3, after the app bar and the two progress bars. Inserting the
    // saving bar first takes it out of its old place, which shifts the scroll area to 2, so 3, 4
    // and 5 fall right after it: saving bar, error label, body. The label leaves the column
    // because it would be hidden with it.
    const int at = root->indexOf(m_scroll);
    root->insertWidget(at, m_savingBar);
    root->insertWidget(at + 1, m_loadError);
    root->insertWidget(at + 2, body, 1);
    m_body = body;
    showBody();
}

void FormPage::allowBottomBar(bool allowed) {
    m_bottomBarAllowed = allowed;
    showBody();
}

bool FormPage::isSaving() const {
    return Pending::busy(Pending::screenOf(const_cast<FormPage*>(this)));
}

// Follows Pending's busy flag. m_frozen is set first, as the test for the gated buttons reads it.
// After a thaw that test is repeated, since those buttons also depend on the load.
void FormPage::setFrozen(bool frozen) {
    if (frozen == m_frozen) return;
    m_frozen = frozen;
    m_savingBar->setVisible(frozen && !isLoading());
    // The back arrow stays: leaving asks while an outcome is pending.
    Freeze::apply(this, frozen, [this](QWidget* w) { return w == m_appBar; });
    if (!frozen) refreshGated();
}

void FormPage::markCorrectionSent() {
    m_correctionSent = true;
    setModified(false);
}

// Marks the page modified when the agent changes a field. The connections use signals of user
// actions, so setValue() during a load leaves the page unmodified. The property on the form keeps
// a second addLines() from connecting twice; it also means that fields added after the first call
// are not watched, so they all have to be added before it.
void FormPage::watchEdits(Form& form) {
    if (form.mode() == Mode::Consultation || form.property("veltaroWatched").toBool()) return;
    form.setProperty("veltaroWatched", true);
    const auto typed = [this, alive = lives()] {
        if (alive() && !isSaved()) setModified(true);
    };
    for (const QString& key : form.keys()) {
        switch (form.spec(key).kind) {
        case Kind::Text:
            form.onEdited(key, [typed](const QString&) { typed(); });
            break;
        case Kind::Choice:
            form.onChosen(key, [typed](const QString&) { typed(); });
            break;
        case Kind::Tick:
            form.onToggled(key, [typed](bool) { typed(); });
            break;
        // A Date accepts no typing, so its changes come through picked, connected below.
        case Kind::Date:
        case Kind::MultiLine:
            break;
        }
    }
    // A picked date or calendar day.
    QObject::connect(&form, &Form::picked, this, [typed](const QString&) { typed(); });
}

void FormPage::setLoadFailed(const QString& cause, const QString& disabled) {
    m_loadError->setText(QStringLiteral("❌ Erreur : chargement impossible (") + cause + QStringLiteral("). ") +
                         disabled);
    m_loadError->show();
    setState(State::LoadFailed);
}

void FormPage::setLoadSucceeded() {
    m_loadError->hide();
    setState(State::Ready);
}

void FormPage::refreshGated() {
    for (const QPointer<ActionButton>& b : std::as_const(m_gated))
        if (b) b->setEnabled(isLoaded() && !m_frozen);
}

void FormPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The break itself counts as wide: with 700, a width of 699 is narrow and 700 is not.
    applyNarrow(width() < m_breakWidth);
}

// Passes the width mode to the rows and buttons that exist at this moment; later ones get it from
// addSection() and addAction(). The work is done even when the mode is the same, which lets
// addSection() set up new rows, and only the signal waits for a real change.
void FormPage::applyNarrow(bool narrow) {
    const bool changed = narrow != m_narrow;
    m_narrow = narrow;
    const int side = narrow ? 12 : 30;
    m_outer->layout()->setContentsMargins(side, 20, side, 20);
    for (ResponsiveRow* row : findChildren<ResponsiveRow*>())
        row->setNarrow(narrow);
    for (ActionButton* b : findChildren<ActionButton*>())
        b->setCompact(narrow);
    if (changed) emit narrowChanged(narrow);
}

} // namespace FormKit
