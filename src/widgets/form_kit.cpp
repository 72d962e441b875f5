#include "widgets/form_kit.h"

#include <QWheelEvent>

#include "services/text_utils.h"
#include "widgets/app_bar.h"
#include "widgets/flow_layout.h"
#include "widgets/glyph_icons.h"
#include "widgets/theme.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>

namespace FormKit {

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
    card->setStyleSheet(QStringLiteral("#formCard{background:white;border-bottom-left-radius:5px;"
                                       "border-bottom-right-radius:5px;}"));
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
    label->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:10px;padding-bottom:6px;}").arg(colour.name()));
    return label;
}

QFrame* buildDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#CFD8DC;"));
    return line;
}

QCheckBox* compactCheckbox(const QString& label, bool checked, std::function<void(bool)> onChange) {
    auto* box = new QCheckBox(label);
    box->setChecked(checked);
    box->setStyleSheet(QStringLiteral("QCheckBox{font-weight:bold;font-size:10px;margin-right:10px;spacing:4px;}"));
    if (onChange) QObject::connect(box, &QCheckBox::clicked, box, [onChange](bool on) { onChange(on); });
    return box;
}

namespace {
// The caption at the left and the red tick at the right.
QWidget* parentHeaderRow(const QString& title, const QColor& titleColour, QCheckBox* box) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 6);
    auto* caption = new QLabel(title, row);
    caption->setTextFormat(Qt::PlainText);
    caption->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:10px;}").arg(titleColour.name()));
    h->addWidget(caption);
    h->addStretch();
    box->setStyleSheet(QStringLiteral("QCheckBox{color:%1;font-weight:bold;font-size:10px;spacing:4px;}"
                                      "QCheckBox::indicator:checked{background:%1;}")
                           .arg(Theme::error.name()));
    h->addWidget(box);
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
                                 "border-radius:8px;padding:6px 14px;}")
                      .arg(colour.name()));
}

void ActionButton::setCompact(bool compact) {
    m_compact = compact;
    setMinimumSize(compact ? QSize(120, 48) : QSize(150, 55));
    updateGeometry();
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
    setStyleSheet(QStringLiteral("QProgressBar{background:#FFE0B2;border:none;}QProgressBar::chunk{background:%1;}")
                      .arg(Theme::warning.name()));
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
    m_narrow = !narrow;
    setNarrow(narrow);
}

void ResponsiveRow::setNarrow(bool narrow) {
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    m_layout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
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

void FieldEdit::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    emit tapped();
}

void ChoiceBox::wheelEvent(QWheelEvent* e) {
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
    setPlaceholderText(QString());
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        m_value = itemText(index);
        // Drops a shown foreign value once the agent has picked a real entry.
        if (count() != m_items.size()) rebuild();
        emit chosen(m_value);
    });
}

void ChoiceBox::setItems(const QStringList& items) {
    m_items = items;
    rebuild();
}

void ChoiceBox::setValue(const QString& value) {
    m_value = value;
    rebuild();
}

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
    m_label->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;font-size:11px;color:#455A64;}"));
    col->addWidget(m_label);
    input->setParent(this);
    col->addWidget(input);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:11px;}").arg(Theme::error.name()));
    m_error->setWordWrap(true);
    m_error->hide();
    col->addWidget(m_error);
}

void FieldBox::setError(const QString& message) {
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

FieldBox* buildTextField(FieldEdit* edit, const QString& label, const QString& glyph, const QColor& iconColour,
                         const QString& hint) {
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(QStringLiteral("QLineEdit{font-weight:bold;font-size:12px;}"));
    if (!glyph.isEmpty()) edit->addAction(glyphIcon(glyph, iconColour), QLineEdit::LeadingPosition);
    return new FieldBox(label, edit);
}

FieldBox* buildDropdown(ChoiceBox* box, const QString& label, const QString& glyph, const QColor& iconColour) {
    box->setStyleSheet(QStringLiteral("QComboBox{font-weight:bold;font-size:12px;}"));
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

void recaseField(QLineEdit* field) {
    if (!field || field->text().trimmed().isEmpty()) return;
    const QString recased = TextUtils::formatName(field->text());
    if (recased != field->text()) field->setText(recased);
}

Validator required(const QString& message) {
    return [message](const QString& trimmed) { return trimmed.isEmpty() ? message : QString(); };
}

Form::Form(QWidget* owner, const QColor& iconColour) : QObject(owner), m_owner(owner), m_iconColour(iconColour) {}

void Form::add(const QList<FieldSpec>& specs) {
    for (const FieldSpec& s : specs) {
        Entry e;
        e.spec = s;
        switch (s.kind) {
        case Kind::Text: {
            e.edit = new FieldEdit(m_owner);
            e.edit->setObjectName(s.key);
            e.edit->setText(s.initial);
            e.prefillUntouched = !s.initial.isEmpty();
            e.box = buildTextField(e.edit, s.label, s.icon, m_iconColour, s.hint);
            e.box->setParent(m_owner);
            const QString key = s.key;
            connect(e.edit, &QLineEdit::textEdited, this, [this, key] { m_fields[key].prefillUntouched = false; });
            if (s.recase) connect(e.edit, &FieldEdit::blurred, this, [edit = e.edit] { recaseField(edit); });
            if (s.clearPrefillOnTap)
                connect(e.edit, &FieldEdit::tapped, this, [this, key] {
                    Entry& en = m_fields[key];
                    if (!en.prefillUntouched) return;
                    en.prefillUntouched = false;
                    en.edit->clear();
                });
            break;
        }
        case Kind::Choice:
            e.choice = new ChoiceBox(m_owner);
            e.choice->setObjectName(s.key);
            e.choice->setItems(s.items);
            e.choice->setValue(s.initial);
            e.box = buildDropdown(e.choice, s.label, s.icon, m_iconColour);
            e.box->setParent(m_owner);
            break;
        case Kind::Tick:
            e.tick = compactCheckbox(s.label, s.initial == QLatin1String("true"), {});
            e.tick->setParent(m_owner);
            e.tick->setObjectName(s.key);
            e.box = e.tick;
            break;
        }
        if (e.box != e.tick) e.box->setObjectName(s.key + QStringLiteral("Box"));
        m_fields.insert(s.key, e);
        m_order.append(s.key);
    }
}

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
        children.append(widget(key));
    return new ResponsiveRow(children);
}

QWidget* Form::parentHeader(const QString& caption, const QString& tickKey, const QColor& titleColour) {
    return parentHeaderRow(caption, titleColour, tick(tickKey));
}

QWidget* Form::tickLine(const QString& prefix, const QStringList& tickKeys) {
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 8);
    auto* label = new QLabel(prefix, line);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel{font-size:10px;}"));
    h->addWidget(label);
    for (const QString& key : tickKeys)
        h->addWidget(tick(key));
    h->addStretch();
    return line;
}

QString Form::value(const QString& key) const {
    const Entry& e = entry(key);
    if (e.edit) return e.edit->text();
    if (e.choice) return e.choice->value();
    return FormValues::trueFalse(e.tick->isChecked());
}

void Form::setValue(const QString& key, const QString& value) {
    Entry& e = m_fields[key];
    if (e.edit) {
        e.edit->setText(value);
        e.prefillUntouched = false;
    } else if (e.choice) {
        e.choice->setValue(value);
    } else {
        e.tick->setChecked(value == QLatin1String("true"));
    }
}

Values Form::values() const {
    Values out;
    for (const QString& key : m_order)
        out.insert(key, value(key));
    return out;
}

Fields Form::fields(const QStringList& keys, bool trimmed) const {
    return ordered(values(), keys, trimmed);
}

bool Form::validate() {
    bool ok = true;
    for (const QString& key : m_order) {
        Entry& e = m_fields[key];
        if (!e.spec.validator) continue;
        const QString message = e.spec.validator(value(key).trimmed());
        if (auto* box = qobject_cast<FieldBox*>(e.box)) box->setError(message);
        ok = ok && message.isEmpty();
    }
    return ok;
}

void Form::bindDeclarantTicks(const DeclarantSource& first, const DeclarantSource& second, const QString& linkKey) {
    auto bind = [this, linkKey](const DeclarantSource& self, const QString& otherTick) {
        onToggled(self.tickKey, [this, self, otherTick, linkKey](bool on) {
            if (!on) return;
            setValue(otherTick, QStringLiteral("false"));
            for (const auto& [from, to] : self.copies)
                setValue(to, value(from));
            setValue(linkKey, self.link);
        });
    };
    bind(first, second.tickKey);
    bind(second, first.tickKey);
}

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

FormPage::FormPage(const QString& title, const QColor& colour, int breakWidth, QWidget* parent)
    : QWidget(parent), m_colour(colour), m_breakWidth(breakWidth) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("FormKit--FormPage{background:#F0F2F0;}"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = makeAppBar(this, title, colour).bar;
    root->addWidget(m_appBar);

    m_loadingIndicator = new QProgressBar(this);
    m_loadingIndicator->setObjectName(QStringLiteral("loadingIndicator"));
    m_loadingIndicator->setRange(0, 0);
    m_loadingIndicator->setTextVisible(false);
    m_loadingIndicator->setFixedHeight(4);
    m_loadingIndicator->setStyleSheet(
        QStringLiteral("QProgressBar{border:none;background:#E0E0E0;}QProgressBar::chunk{background:%1;}")
            .arg(colour.name()));
    m_loadingIndicator->hide();
    root->addWidget(m_loadingIndicator);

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
    columnWidget->setMaximumWidth(900);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_savingBar = new SavingBar(columnWidget);
    m_column->addWidget(m_savingBar);
    centre->addStretch(0);
    centre->addWidget(columnWidget, 1);
    centre->addStretch(0);
    m_scroll->setWidget(m_outer);
    root->addWidget(m_scroll, 1);

    m_actions = new QWidget(columnWidget);
    m_actions->setObjectName(QStringLiteral("actionButtons"));
    new FlowLayout(m_actions, 10, 10, Qt::AlignHCenter | Qt::AlignTop);
    m_column->addSpacing(20);
    m_column->addWidget(m_actions);
    m_column->addStretch(1);
    m_narrow = true;
    applyNarrow(false);
}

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

void FormPage::showSection(const Section& section, bool visible) {
    if (section.header) section.header->setVisible(visible);
    if (section.card) section.card->setVisible(visible);
}

void FormPage::addToColumn(QWidget* w) {
    // Before the spacing, the buttons and the final stretch.
    m_column->insertWidget(m_column->count() - 3, w);
}

ActionButton* FormPage::addAction(const QString& label, const QString& glyph, const QColor& colour,
                                  std::function<void()> onPress) {
    ActionButton* b = actionButton(label, glyph, colour, std::move(onPress), m_narrow);
    m_actions->layout()->addWidget(b);
    return b;
}

void FormPage::setLoading(bool loading) {
    m_loading = loading;
    m_loadingIndicator->setVisible(loading);
    m_scroll->setVisible(!loading);
}

void FormPage::setSaving(bool saving) {
    m_savingBar->setVisible(saving);
}

void FormPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyNarrow(width() < m_breakWidth);
}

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
