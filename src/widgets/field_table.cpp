/*
 * Turns field descriptions into controls, keeps them in a hash by key with a separate list for
 * their order, and lays them out, fills, judges and reads them back through that hash. Form::add()
 * builds each control and records its origin, and its signals then lead to recheck() before
 * valueChanged tells the screen. The methods that read or write a value pick their branch by which
 * control pointer of the entry is set. Date and hour rules are found by entryOf() and applied by
 * entryProblem(), which the commit of a date, validate() and validateEntries() share. Fields must
 * be added before they are looked up, since entry() ends the program on an unknown key.
 */
#include "widgets/field_table.h"

#include "machinery/freeze.h"
#include "machinery/pending.h"
#include "services/text_utils.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/glyph_icons.h"
#include "widgets/notices.h"
#include "widgets/theme.h"
#include "widgets/theme_looks.h"
#include <QAction>
#include <QBoxLayout>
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

// The lambda keeps its own copy of the message because it outlives this call. judge() hands it
// trimmed text, so a field holding only spaces fails too.
Validator required(const QString& message) {
    return [message](const QString& trimmed) { return trimmed.isEmpty() ? message : QString(); };
}

// Needs a form that has the field as a drop-down: choice() is null in Consultation, and a missing
// key ends the program in entry().
bool centreListed(Form& form) {
    const QString key = QStringLiteral("centre_etat_civil");
    const bool listed = !form.choice(key)->items().isEmpty();
    // The field is not marked as judged here, so recheck() does not take this message away unless
    // validate() had already marked it. Calling again once the entries are in does. A later
    // validate() that judges the field writes its own result over it.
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
    s.initial = QStringLiteral("false");
    return s;
}

// Takes the spec by value so that a table can wrap another maker in place. The list replaces the
// modes the spec had, and an empty one shows the field everywhere.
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

namespace {
// In Qt's format MM is the month, while mm would be minutes: the fifth of March starts 05/03.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
} // namespace

// The owner is also the QObject parent, so the form and the connections made with it as context
// end with the owner.
Form::Form(QWidget* owner, const QColor& iconColour, Mode mode)
    : QObject(owner), m_owner(owner), m_iconColour(iconColour), m_mode(mode) {}

// Fills the edit, box and date members of an entry that is still a local of add(). The entry
// reaches m_fields only afterwards, so nothing here may look the key up at once, only from
// handlers that run later.
void Form::buildText(Entry& e) {
    const FieldSpec& s = e.spec;
    const bool consulting = m_mode == Mode::Consultation;
    e.edit = new FieldEdit(m_owner);
    e.edit->setObjectName(s.key);
    // The text is set before textChanged is connected: building a field tells no valueChanged and
    // starts no recheck().
    e.edit->setText(s.today ? QDate::currentDate().toString(kDateFormat) : s.initial);
    e.prefillUntouched = !e.edit->text().isEmpty();
    e.box = buildTextField(e.edit, s.labelIn(m_mode), s.icon, m_iconColour, s.hint);
    e.box->setParent(m_owner);
    if (!s.endIcon.isEmpty()) e.edit->addAction(glyphIcon(s.endIcon, Theme::primary), QLineEdit::TrailingPosition);
    // Handlers capture the key and look the entry up when they run. A reference to e would dangle,
    // as add() copies it into the hash and drops the local.
    const QString key = s.key;
    // Typed, picked from the calendar, re-cased or copied: the text changed either way.
    connect(e.edit, &QLineEdit::textChanged, this, [this, key] {
        // Messages are brought up to date before listeners hear of the change. During a load the
        // recheck still runs, but the signal waits for setValues() to send it.
        recheck();
        if (!m_filling) emit valueChanged(key);
    });
    // Leaving here keeps re-casing, prefill clearing, the date rules on commit and the calendar
    // off a field nobody types in. The textChanged connection above stays, so loads and program
    // changes are still told.
    if (consulting || s.readOnly) {
        e.edit->setReadOnly(true);
        Theme::setLook(e.edit, "readOnlyField");
        return;
    }
    // textEdited comes only from the user's own editing, not from setText(), so setValue() and the
    // picked handler below drop the flag themselves.
    connect(e.edit, &QLineEdit::textEdited, this, [this, key] { m_fields[key].prefillUntouched = false; });
    // What was loaded stays as it came: only a changed name is re-cased.
    if (s.recase)
        connect(e.edit, &FieldEdit::blurred, this, [this, key] {
            const Entry& en = m_fields[key];
            if (changed(en)) recaseField(en.edit, en.spec.recase.mode);
        });
    if (s.clearPrefillOnTap)
        connect(e.edit, &FieldEdit::tapped, this, [this, key] {
            Entry& en = m_fields[key];
            // The flag allows one clearing: the first tap empties the prefill, and a second tap
            // leaves alone whatever was typed since.
            if (!en.prefillUntouched) return;
            en.prefillUntouched = false;
            en.edit->clear();
        });
    using Rule = FrenchDates::Entry;
    const std::optional<Rule> rule = entryOf(s);
    if (rule == Rule::Date || rule == Rule::DateOrYear) {
        e.date = new DateEntry(e.edit, *rule, FrenchDates::pastOnly(key), !s.required);
        connect(e.date, &DateEntry::committed, this, [this, key] { dateCommitted(key); });
        connect(e.date, &DateEntry::picked, this, [this, key] {
            m_fields[key].prefillUntouched = false;
            emit picked(key);
        });
    } else if (rule == Rule::Hour) {
        // An hour has no DateEntry to report its commit, so leaving the field and pressing Return
        // are wired to the same check directly.
        connect(e.edit, &FieldEdit::blurred, this, [this, key] { dateCommitted(key); });
        connect(e.edit, &QLineEdit::returnPressed, this, [this, key] { dateCommitted(key); });
    }
    // The e.date test matters even for Kind::Date: a spec whose entry names another rule, such as
    // Hour, gets no DateEntry, and the connections below need one as receiver.
    if ((s.kind != Kind::Date && !s.calendar) || !e.date) return;
    if (s.kind != Kind::Date) Theme::setLook(e.edit, "calendarField");
    QAction* calendar =
        e.edit->addAction(glyphIcon(QStringLiteral("📅"), s.kind == Kind::Date ? m_iconColour : Theme::primary),
                          QLineEdit::TrailingPosition);
    calendar->setObjectName(key + QStringLiteral("Calendar"));
    // Queued: the picker's own event loop must not run inside the tap or the action.
    connect(calendar, &QAction::triggered, e.date, &DateEntry::pick, Qt::QueuedConnection);
    // Only a Kind::Date field opens the picker on a tap. A calendar text field opens it from the
    // button alone, so a tap still places the cursor for typing.
    if (s.kind == Kind::Date) connect(e.edit, &FieldEdit::tapped, e.date, &DateEntry::pick, Qt::QueuedConnection);
}

// An explicit entry wins over the kind: a calendar field whose entry is Date is judged as Date,
// not as DateOrYear. No result means that any text passes.
std::optional<FrenchDates::Entry> Form::entryOf(const FieldSpec& s) const {
    if (s.entry) return s.entry;
    if (s.kind == Kind::Date) return FrenchDates::Entry::Date;
    if (s.calendar) return FrenchDates::Entry::DateOrYear;
    return std::nullopt;
}

// A field without a rule passes with an empty message. The two event rules leave trimmed unused,
// because they judge three fields together and read them from the form.
QString Form::entryProblem(const QString& key, const QString& trimmed) const {
    const std::optional<FrenchDates::Entry> rule = entryOf(entry(key).spec);
    if (!rule) return {};
    using Rule = FrenchDates::Entry;
    switch (*rule) {
    case Rule::Date:
    case Rule::DateOrYear:
        return FrenchDates::dateProblem(trimmed, *rule, FrenchDates::pastOnly(key));
    case Rule::Hour:
        return FrenchDates::hourProblem(trimmed);
    case Rule::EventDay:
    case Rule::EventYear: {
        // jour_x, mois_x, annee_x: the day says an impossible date, the year one that lies ahead.
        const QString event = key.section(u'_', 1);
        // The has() test lets a form show only some parts: an absent one reads as empty instead of
        // ending the program in entry(). For the key jour_deces the event is "deces", and the
        // parts are jour_deces, mois_deces and annee_deces; section() keeps later underscores, so
        // jour_a_b gives "a_b".
        const auto held = [this](const QString& k) { return has(k) ? value(k) : QString(); };
        const QString problem =
            FrenchDates::eventDateProblem(held(QStringLiteral("jour_") + event), held(QStringLiteral("mois_") + event),
                                          held(QStringLiteral("annee_") + event));
        // Both fields get the same verdict from the three parts, and this comparison lets only one
        // of them show it, so the message does not appear twice.
        const QString mine = *rule == Rule::EventDay ? FrenchDates::kDateInvalide : FrenchDates::kDateFuture;
        return problem == mine ? problem : QString();
    }
    }
    return {};
}

void Form::dateCommitted(const QString& key) {
    Entry& e = m_fields[key];
    const QString message = entryProblem(key, value(key).trimmed());
    auto* box = qobject_cast<FieldBox*>(e.box);
    // A date that passes leaves the box untouched here, as the message showing may come from
    // another rule. Setting judged below is what lets recheck() remove this one once the text is
    // corrected.
    if (!box || message.isEmpty()) return;
    box->setError(message);
    e.judged = true;
}

void Form::add(const QList<FieldSpec>& specs) {
    const bool consulting = m_mode == Mode::Consultation;
    for (const FieldSpec& s : specs) {
        // A field the mode hides gets no entry at all, so has() is false for it. Layout and loads
        // test has() for that reason.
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
        // The switch reads e.spec, not s: in Consultation a drop-down has just become Kind::Text
        // there and must be built as a line of text.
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
            connect(e.lines, &QPlainTextEdit::textChanged, this, [this, key = s.key] {
                recheck();
                if (!m_filling) emit valueChanged(key);
            });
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
            // A drop-down set by code is told by setValue() itself, so this handler has no
            // m_filling test. picked comes last, after the messages and the valueChanged listeners
            // have caught up.
            connect(e.choice, &ChoiceBox::chosen, this, [this, key = s.key] {
                recheck();
                emit valueChanged(key);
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
                // The property holds the tag's value. Visibility could not serve for reading it
                // back, since a widget also counts as not visible while its parent is hidden.
                e.tag->setProperty("ticked", e.spec.initial == QLatin1String("true"));
                e.tag->setVisible(e.spec.initial == QLatin1String("true"));
                e.box = e.tag;
                break;
            }
            e.tick = compactCheckbox(s.labelIn(m_mode), e.spec.initial == QLatin1String("true"), {});
            e.tick->setParent(m_owner);
            e.tick->setObjectName(s.key);
            connect(e.tick, &QCheckBox::toggled, this, [this, key = s.key] {
                recheck();
                if (!m_filling) emit valueChanged(key);
            });
            e.box = e.tick;
            break;
        }
        // The input bears the plain key and its box the key with "Box" after it. A tick or tag is
        // input and box in one, so renaming it here would lose the plain key.
        if (e.box != e.tick && e.box != e.tag) e.box->setObjectName(s.key + QStringLiteral("Box"));
        // Read back from the control rather than from spec.initial, so today's date, or a value
        // the control holds in another form, does not count as a change from the start.
        e.origin = valueOf(e);
        // A key may be added only once per form: a second insert would replace the entry while
        // m_order listed the key twice.
        m_fields.insert(s.key, e);
        m_order.append(s.key);
    }
}

// Stops the program on an unknown key, where m_fields[key] would quietly create an entry with no
// control. Code that uses the bracket form must therefore know that the key exists. The reference
// holds until the next insert.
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

// Null for a field that is not a line of text. A drop-down in Consultation does answer here,
// having been built as text.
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

// Unlike row() and tickLine(), this does not skip an absent tick: widget() ends the program. The
// line's modes must therefore lie within those of its tick field.
QWidget* Form::parentHeader(const QString& caption, const QString& tickKey, const QColor& titleColour) {
    return parentHeaderRow(caption, titleColour, widget(tickKey));
}

// Adding a tick to the layout moves it from the owner into this line, so a tick can stand in one
// place only. The prefix shows even when the form has none of the ticks.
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

// A caption or divider is built anew on each call, while a field's box is the one made by add(),
// so a second call for the same field returns the same widget.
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
        // Counted after absent keys are dropped: a line of two keys, one of them hidden in this
        // mode, gives the bare box and no row.
        if (present.size() == 1) return widget(present.first());
        return row(present);
    }
    case Line::Type::Caption:
        return buildCaption(line.title, line.colour);
    case Line::Type::Divider:
        return buildDivider();
    case Line::Type::ParentHeader:
        return parentHeader(line.title, line.keys.value(0), line.colour.isValid() ? line.colour : titleColour);
    case Line::Type::TickLine:
        return tickLine(line.title, line.keys);
    case Line::Type::Custom:
        return line.make ? line.make(*this) : nullptr;
    }
    return nullptr;
}

QString Form::value(const QString& key) const {
    return valueOf(entry(key));
}

// Relies on add() having set one control per entry. The last line takes the tick without a test,
// so an entry with no control would crash here.
QString Form::valueOf(const Entry& e) const {
    if (e.edit) return e.edit->text();
    if (e.lines) return e.lines->toPlainText();
    if (e.choice) return e.choice->value();
    if (e.tag) return FormValues::trueFalse(e.tag->property("ticked").toBool());
    return FormValues::trueFalse(e.tick->isChecked());
}

void Form::setValue(const QString& key, const QString& value) {
    auto it = m_fields.find(key);
    // A fill keyed by server members must not grow the form.
    Q_ASSERT_X(it != m_fields.end(), "FormKit::Form::setValue", qPrintable(key));
    if (it == m_fields.end()) return;
    Entry& e = *it;
    if (e.edit) {
        // setText() raises textChanged when the text differs, which brings the recheck and the
        // signal, so nothing is emitted here. Dropping the flag next keeps a tap from clearing a
        // value the program wrote.
        e.edit->setText(value);
        e.prefillUntouched = false;
    } else if (e.lines) {
        e.lines->setPlainText(value);
    } else if (e.choice) {
        e.choice->setValue(value);
        recheck(); // a held value changes no text: nothing else tells
        if (!m_filling) emit valueChanged(key);
    } else if (e.tag) {
        const bool on = value == QLatin1String("true");
        e.tag->setProperty("ticked", on);
        e.tag->setVisible(on);
        if (!m_filling) emit valueChanged(key);
    } else if (e.tick) {
        // Text other than exactly "true" unticks the box. setChecked() raises toggled but not
        // clicked, so reactions set with onToggled() do not run for a change made by code.
        e.tick->setChecked(value == QLatin1String("true"));
    }
}

void Form::setValues(const Values& values) {
    // The origins are in place before anyone hears of the change: a load is no change.
    QStringList filled;
    m_filling = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!has(it.key())) continue;
        setValue(it.key(), it.value());
        Entry& e = m_fields[it.key()];
        // The origin is what the control now holds, not the text that came: "oui" loaded into a
        // tick reads back as off, and that is its origin, so the field is unchanged.
        e.origin = valueOf(e);
        filled << it.key();
    }
    // Lowered before the signals go out, so a listener that calls setValue() is told normally and
    // its change counts against the new origin.
    m_filling = false;
    for (const QString& key : std::as_const(filled))
        emit valueChanged(key);
}

QString Form::origin(const QString& key) const {
    return entry(key).origin;
}

bool Form::changed(const Entry& e) const {
    const QString now = valueOf(e);
    if (now == e.origin) return false;
    // The program's own re-casing of a typed name is no change of it.
    if (!e.edit || !e.spec.recase) return true;
    const std::optional<QString> recased = TextUtils::recased(e.spec.recase.mode, now);
    // With origin O, a typed t that re-cases to O is unchanged, and snapshot() sends O. When
    // recased() gives no result the difference stands as a change.
    return !recased || *recased != e.origin;
}

bool Form::isChanged(const QString& key) const {
    return changed(entry(key));
}

bool Form::isChanged() const {
    return !changedKeys().isEmpty();
}

QStringList Form::changedKeys() const {
    QStringList out;
    for (const QString& key : m_order)
        if (changed(entry(key))) out << key;
    return out;
}

// Takes the value that was sent, not the one on screen. If "A" was sent and the agent typed on to
// "AB" before the answer, the origin becomes "A" and the field still counts as changed.
void Form::markSaved(const Values& sent) {
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        if (m_fields.contains(it.key())) m_fields[it.key()].origin = it.value();
}

void Form::markSaved() {
    for (const QString& key : std::as_const(m_order)) {
        Entry& e = m_fields[key];
        // An unchanged field went as its origin: the server holds that.
        if (changed(e)) e.origin = valueOf(e);
    }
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

void Form::recaseAll() {
    if (m_mode == Mode::Consultation) return;
    for (const QString& key : std::as_const(m_order)) {
        const Entry& e = entry(key);
        // A read-only field is passed over even when setValue() changed it, and snapshot() then
        // sends it as it stands.
        if (e.edit && e.spec.recase && !e.spec.readOnly && changed(e)) recaseField(e.edit, e.spec.recase.mode);
    }
}

Values Form::snapshot() {
    recaseAll();
    Values out;
    for (const QString& key : std::as_const(m_order)) {
        const Entry& e = entry(key);
        // Asked again after recaseAll(): a field that counted as changed before may now equal its
        // origin, and then goes out as loaded.
        if (changed(e)) {
            out.insert(key, valueOf(e));
        } else {
            out.insert(key, e.origin);
            out.asLoaded.insert(key);
        }
    }
    return out;
}

Fields Form::fields(const QStringList& keys, bool trimmed) const {
    return ordered(values(), keys, trimmed);
}

// The first rule that fails gives the message, in the order required, validator, date or hour,
// cross-check. An empty optional field still reaches its validator, which must accept "" if empty
// is allowed.
QString Form::judge(const QString& key) const {
    const Entry& e = entry(key);
    const QString trimmed = value(key).trimmed();
    QString message = e.spec.required && trimmed.isEmpty() ? m_requiredText : QString();
    if (message.isEmpty() && e.spec.validator) message = e.spec.validator(trimmed);
    if (message.isEmpty()) message = entryProblem(key, trimmed);
    // The cross-check runs over the whole form for each field that gets this far, and again while
    // typing through recheck(), so it should be quick and change nothing.
    if (message.isEmpty() && m_crossCheck) message = m_crossCheck(*this).value(key);
    return message;
}

// Goes through the fields to the end even after a failure, so that all messages show at once. An
// empty list means the whole form, and keys the form lacks are skipped.
bool Form::validate(const QStringList& keys) {
    bool ok = true;
    for (const QString& key : keys.isEmpty() ? m_order : keys) {
        if (!m_fields.contains(key)) continue;
        Entry& e = m_fields[key];
        // A field without a rule is left alone, which keeps a message the screen itself put under
        // it. Once a cross-check is set, this skip no longer applies to any field.
        if (!e.spec.validator && !e.spec.required && !m_crossCheck && !entryOf(e.spec)) continue;
        const QString message = judge(key);
        auto* box = qobject_cast<FieldBox*>(e.box);
        if (box) box->setError(message);
        // A tick has no FieldBox to show a message. It still makes the result false, but is not
        // marked, as recheck() would have nothing to clear.
        e.judged = box && !message.isEmpty();
        ok = ok && message.isEmpty();
    }
    return ok;
}

bool Form::validateEntries() {
    // Loaded texts cannot be corrected in Consultation, so a date that breaks a rule does not hold
    // a document back there.
    if (m_mode == Mode::Consultation) return true;
    bool ok = true;
    for (const QString& key : std::as_const(m_order)) {
        Entry& e = m_fields[key];
        const QString message = entryProblem(key, value(key).trimmed());
        // A date that passes does not clear its box, since a message from another rule, such as
        // the required text, may be showing.
        if (message.isEmpty()) continue;
        ok = false;
        if (auto* box = qobject_cast<FieldBox*>(e.box)) {
            box->setError(message);
            e.judged = true;
        }
    }
    return ok;
}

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
        // The message may change instead of going: once something is typed, the required text
        // gives way to the message of the next rule that fails.
        box->setError(message);
        e.judged = !message.isEmpty();
    }
}

void Form::bindDeclarantTicks(const DeclarantSource& first, const DeclarantSource& second, const QString& linkKey) {
    auto bind = [this, linkKey](const DeclarantSource& self, const QString& otherTick) {
        // has() comes first because tick() ends the program on an unknown key. In Consultation
        // tick() is null, and there is nothing to bind.
        if (!has(self.tickKey) || !tick(self.tickKey)) return;
        onToggled(self.tickKey, [this, self, otherTick, linkKey](bool on) {
            if (!on) return;
            // This unticks the other box without running its reaction, as onToggled() listens to
            // clicks only, so the two cannot set each other off. For the same reason, loading an
            // act with a tick on copies nothing over the loaded fields.
            setValue(otherTick, QStringLiteral("false"));
            for (const auto& [from, to] : self.copies)
                setValue(to, value(from));
            setValue(linkKey, self.link);
        });
    };
    bind(first, second.tickKey);
    bind(second, first.tickKey);
}

// Qt runs slots in the order they were connected. The kit's own were connected in add(), so fn
// sees the text already re-cased.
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
    // Uses clicked rather than toggled, so only the agent's action counts. bindDeclarantTicks()
    // depends on this.
    connect(entry(key).tick, &QCheckBox::clicked, this, [fn](bool on) { fn(on); });
}

} // namespace FormKit
