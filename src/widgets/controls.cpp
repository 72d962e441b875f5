/*
 * Builds the form widgets shared by the screens and gives them their look through Theme or a style
 * sheet of their own. Most builders return a widget without a parent, which the layout it is put
 * in then takes over. ChoiceBox holds the most state: it keeps its value and entries apart from
 * the list shown, and rebuilds that list with signals blocked when code changes either. A pick
 * comes in through activated(), is stored, and goes out as chosen(), then as settled() once the
 * keys are no longer moving it. The deletion question blocks its caller until it is answered.
 */
#include "widgets/controls.h"

#include "machinery/freeze.h"
#include "machinery/pending.h"
#include "services/text_utils.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/glyph_icons.h"
#include "widgets/notices.h"
#include "widgets/soft_shadow.h"
#include "widgets/theme.h"
#include "widgets/theme_looks.h"
#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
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

// A row without the column gives an empty text rather than being skipped, so index i of the result
// is still row i: "A", nothing, "C" become "A", "", "C".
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
    // The gap above the bar belongs to the wrapper, not to the label, whose background would
    // otherwise fill it with colour.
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
    new SoftShadow(card, 6, QPoint(0, 1), QColor(0, 0, 0, 40));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(0);
    // Null entries are skipped, so a caller can pass an optional widget unchecked. The layout
    // makes the card the parent of the others.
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

QCheckBox* compactCheckbox(const QString& label, bool checked, std::function<void(bool)> onChange) {
    auto* box = new QCheckBox(label);
    box->setChecked(checked);
    Theme::setLook(box, "compactTick");
    // clicked() is sent for the user's click and not for setChecked(), so ticking the box from
    // code never calls onChange. An empty function is not connected, as calling it would throw.
    if (onChange) QObject::connect(box, &QCheckBox::clicked, box, [onChange](bool on) { onChange(on); });
    return box;
}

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
    // Any widget can stand at the right, but only a check box gets the tick's look. The tick
    // itself must not be null.
    if (auto* box = qobject_cast<QCheckBox*>(tick)) Theme::setLook(box, "parentTick");
    h->addWidget(tick);
    return row;
}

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

// setStyleSheet() replaces the earlier sheet, so the disabled rule is written again with each
// colour. name() gives the form #rrggbb, which drops any transparency.
void ActionButton::setLook(const QString& label, const QString& glyph, const QColor& colour) {
    m_colour = colour;
    setText(label);
    setIcon(glyphIcon(glyph, Qt::white));
    setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;font-size:10px;"
                                 "border-radius:8px;padding:6px 14px;}"
                                 "QPushButton:disabled{background:#BDBDBD;color:#F5F5F5;}")
                      .arg(colour.name()));
}

// The larger of the two sizes wins in each direction. With a floor of 140 x 50 a compact button
// asks for 140 x 50 instead of 120 x 48, while a full one keeps 150 x 55. A floor never set is an
// invalid size, below both, and changes nothing.
void ActionButton::setCompact(bool compact) {
    m_compact = compact;
    setMinimumSize((compact ? QSize(120, 48) : QSize(150, 55)).expandedTo(m_floor));
    updateGeometry();
}

// Goes through setCompact() with the mode unchanged, just to work out the minimum size again.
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
    // An empty range makes the bar run without end instead of showing a percentage.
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
        // Equal stretch gives equal widths. Aligned at the top, a field stays in place when its
        // neighbour grows by an error line.
        m_layout->addWidget(w, 1, Qt::AlignTop);
    }
    // setNarrow() does nothing when the state is unchanged, so the opposite is stored first. For
    // narrow = false, m_narrow becomes true, the call passes its test, and the direction and the
    // spacing of 10 are really applied.
    m_narrow = !narrow;
    setNarrow(narrow);
}

void ResponsiveRow::setNarrow(bool narrow) {
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    m_layout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked fields need no spacing of the row's own: a FieldBox already leaves 15 pixels below
    // itself.
    m_layout->setSpacing(narrow ? 0 : 10);
}

ResponsiveRow* buildResponsiveRow(bool narrow, const QList<QWidget*>& children) {
    return new ResponsiveRow(children, narrow);
}

void FieldEdit::focusOutEvent(QFocusEvent* e) {
    // The base class goes first, so its editingFinished() is out before blurred().
    QLineEdit::focusOutEvent(e);
    // The window losing activation or a popup opening is not the agent leaving the field.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) emit blurred();
}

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
        // Returning true alone would stop the box from changing but also end the wheel there.
        // Marked as ignored, the event still travels on to the parents.
        e->ignore();
        return true;
    }
};
} // namespace

void passWheel(QComboBox* box) {
    // The filter is a child of the box and is deleted with it.
    if (box) box->installEventFilter(new WheelPass(box));
}

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
    setPlaceholderText(QString());
    // A combo box takes focus from the wheel by default; this policy leaves only Tab and click.
    setFocusPolicy(Qt::StrongFocus);
    passWheel(this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        // The text is read before any rebuild, which shifts the indexes. With entries A and B and
        // a held "X", the list shows X, A, B; picking B arrives as index 2, and after the rebuild
        // B is at 1.
        m_value = itemText(index);
        // Drops a shown foreign value once the agent has picked a real entry.
        if (count() != m_items.size()) rebuild();
        // m_keying is true only while the base class handles a key on the closed box. A pick made
        // then may be just passed over, so settled() waits; any other pick settles at once.
        m_unsettled = m_keying;
        emit chosen(m_value);
        if (!m_unsettled) emit settled(m_value);
    });
}

void ChoiceBox::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_unsettled) {
        // Cleared before the signal: a slot that moves the focus away would otherwise reach
        // focusOutEvent() with the flag still set and settle the same value twice.
        m_unsettled = false;
        emit settled(m_value);
    }
    // The flag surrounds the base call because activated() is sent from inside it. Down, Down,
    // Enter thus gives chosen() twice and settled() once.
    m_keying = true;
    QComboBox::keyPressEvent(e);
    m_keying = false;
}

void ChoiceBox::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    // Its own list opening or the window losing activation is no leaving.
    if (!m_unsettled || e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
    m_unsettled = false;
    emit settled(m_value);
}

// The held value survives a change of entries: if the new ones lack it, it is shown above them.
void ChoiceBox::setItems(const QStringList& items) {
    m_items = items;
    rebuild();
}

void ChoiceBox::setValue(const QString& value) {
    m_value = value;
    rebuild();
}

void ChoiceBox::choose(const QString& value) {
    // The match is exact, case included. A text that is not in the list changes nothing and sends
    // no signal.
    const int index = findText(value);
    if (index < 0) return;
    {
        // Blocks only the signals of the index change; the scope ends before activated(), which
        // must get through.
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    // Qt sends activated() for the user's acts only, so it is sent by hand. The slot connected in
    // the constructor then stores the value and reports it as for a real pick.
    emit activated(index);
}

void ChoiceBox::rebuild() {
    const QSignalBlocker block(this);
    clear();
    QStringList shown = m_items;
    // A held value the entries lack is shown as itself, first.
    if (!m_value.isEmpty() && !m_items.contains(m_value)) shown.prepend(m_value);
    addItems(shown);
    // Filling an empty combo box can select its first entry by itself, so the index is always set
    // afterwards. With no value it is -1, which shows the placeholder; a foreign value was put
    // first and gets 0.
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
    // The box becomes the owner of the input, which must not be null.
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
    // isHidden() looks at the label's own state. isVisible() would also be false while the form
    // around it is not on screen, and a message already set would be missed.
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
    // The field's input() is therefore the wrapper with icon and list, not the ChoiceBox; keep the
    // box's own pointer to read the value.
    return new FieldBox(label, wrap);
}

void recaseField(QLineEdit* field, TextUtils::Recase mode) {
    if (!field) return;
    // setText() moves the cursor to the end and clears the undo history, so it is called only when
    // there is a recased text.
    if (const std::optional<QString> text = TextUtils::recased(mode, field->text())) field->setText(*text);
}

QLabel* plainLabel(const QString& text, QWidget* parent, bool wordWrap) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    label->setText(TextUtils::displayed(text));
    return label;
}

QProgressBar* loadingIndicator(QWidget* parent, const QColor& colour) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("loadingIndicator"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    // The default colour is invalid and leaves the bar in the application's own style.
    if (colour.isValid())
        bar->setStyleSheet(
            QStringLiteral("QProgressBar{border:none;background:#E0E0E0;}QProgressBar::chunk{background:%1;}")
                .arg(colour.name()));
    return bar;
}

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
    // A name in the question that looks like markup is shown as written.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setText(text);
    col->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("ANNULER"), card);
    auto* confirm = new QPushButton(QStringLiteral("SUPPRIMER"), card);
    Dialogs::styleDanger(cancel, confirm);
    // Set after styleDanger(), so that this sheet is the one the button keeps.
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:#455A64;}"));
    // Enter answers no: a deletion is never the default.
    cancel->setDefault(true);
    // Push buttons in a dialog are auto-default: focused, this one would take over the Enter key
    // from the cancel button.
    confirm->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    // Only the red button accepts; any other way out of the dialog returns false and the caller
    // must then delete nothing.
    return Dialogs::exec(&dialog) == QDialog::Accepted;
}

} // namespace FormKit
