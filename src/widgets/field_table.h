#pragma once
// The field table: a form described by key (label, kind, validation, re-casing, the modes it shows in), built
// into the controls and read back by key as one snapshot.
//
// What each field was filled with. Every field keeps its origin: its initial text when it was built, what a
// load wrote into it (setValues), or what the server accepted (markSaved). A field is changed while its value
// differs from its origin, the rules for typed text aside: a typed name whose re-cased form is its
// origin is no change, and a field edited back to its origin is untouched again. So:
//  - snapshot() sends an unchanged field as its origin, byte for byte (no re-casing, and Values::asLoaded keeps
//    the bodies from trimming it), and a changed one as it stands, its name re-cased (the body trims it);
//  - re-casing, on focus loss or at a snapshot, rewrites changed fields only: what was loaded stays on screen;
//  - isChanged() says whether any field differs from what it was filled with (what "modified" follows);
//  - after an accepted save, markSaved(sent) makes what was sent the origin of those keys, so that a later
//    request of a sequence compares against what the server holds now.
// A new act's form loads nothing: every value it sends was typed, and goes under the rules as it always did.

#include "widgets/controls.h"
#include "widgets/date_entry.h"

namespace FormKit {

// ---- field table

// Which screen of a register the form is built for: its labels, sections and shown fields follow it.
enum class Mode { New, Correction, Consultation };

enum class Kind {
    Text,      // one line of free text
    Choice,    // drop-down holding its value
    Tick,      // check box, "true"/"false"
    Date,      // dd/MM/yyyy typed (slashes optional) or picked: a tap or its calendar opens the date picker
    MultiLine, // several lines of free text
};
// How a text field is re-cased when the agent leaves it; true stands for the registers' usual re-casing.
struct Recasing {
    TextUtils::Recase mode = TextUtils::Recase::None;
    constexpr Recasing() = default;
    constexpr Recasing(bool on) : mode(on ? TextUtils::Recase::Name : TextUtils::Recase::None) {}
    constexpr Recasing(TextUtils::Recase m) : mode(m) {}
    explicit operator bool() const { return mode != TextUtils::Recase::None; }
};
// Judges the trimmed text (or the held choice); "" when valid, else the message shown under the field.
using Validator = std::function<QString(const QString& trimmed)>;
Validator required(const QString& message);

struct FieldSpec {
    QString key; // object name of the input and key of Values
    QString label;
    Kind kind = Kind::Text;
    QString icon; // glyph
    QString hint;
    QStringList items;              // entries of a drop-down known in advance
    QString initial;                // text, choice ("" = none) or "true"/"false"
    Recasing recase;                // recaseField() in its mode when the field loses focus and at snapshot()
    bool clearPrefillOnTap = false; // a tap empties the field while it holds its untouched initial text
    Validator validator;            // a screen's own rule, after `required`
    bool required = false;          // the form's required message when the trimmed text or the choice is empty
    QString itemsFrom;              // entries read at load from a reference list ("signataires", "centres")
    bool today = false;             // starts with today's date, dd/MM/yyyy
    bool calendar = false;          // a text field with a calendar button that writes the picked date
    bool readOnly = false;          // shown grey, never typed into (an act's system identifier)
    QMap<Mode, QString> labels;     // the label in a mode where it differs
    QList<Mode> modes;              // the modes that show the field; empty = every mode
    QString endIcon;                // a glyph at the text's end that is decoration only (opens nothing)
    // What the text must read as before it is sent; unset: a date for Kind::Date, a date or a year for a
    // calendar field, any text otherwise. A date of an event (FrenchDates::pastOnly) cannot lie ahead.
    std::optional<FrenchDates::Entry> entry;

    QString labelIn(Mode mode) const { return labels.value(mode, label); }
    bool shownIn(Mode mode) const { return modes.isEmpty() || modes.contains(mode); }
};

// Makers of the usual fields, for screens that declare their fields as tables.
namespace Specs {
FieldSpec text(const QString& key, const QString& label, const QString& icon = QString(),
               const QString& hint = QString(), Recasing recase = {});
// A drop-down of items known in advance; initial "" = none chosen.
FieldSpec choice(const QString& key, const QString& label, const QString& icon, const QStringList& items,
                 const QString& initial = QString());
// A tick that starts off.
FieldSpec tick(const QString& key, const QString& label);
// The field shown only in these modes.
FieldSpec only(FieldSpec s, QList<Mode> modes);
} // namespace Specs

// The registers' "Centre *" (key centre_etat_civil): with no centre listed (the login's download stored none)
// says "Centre requis" under the field and answers false, so that the save is refused.
class Form;
bool centreListed(Form& form);

class Form;

// One line of a form, top to bottom: the same lines lay out the register pages and the certificate frames.
struct Line {
    enum class Type { Section, Fields, Caption, Divider, ParentHeader, TickLine, Custom };
    Type type = Type::Fields;
    QString title;                       // Section title, Caption text, ParentHeader caption, TickLine prefix
    QStringList keys;                    // Fields: one key stands alone, several make a row; the tick(s) otherwise
    QString id;                          // Section: the name the page shows or hides it by
    QColor colour;                       // Caption; ParentHeader (the page's colour when invalid)
    std::function<QWidget*(Form&)> make; // Custom
    QList<Mode> modes;                   // the modes that show the line; empty = every mode

    Line in(QList<Mode> only) const {
        Line l = *this;
        l.modes = std::move(only);
        return l;
    }
    bool shownIn(Mode mode) const { return modes.isEmpty() || modes.contains(mode); }
};
Line section(const QString& title, const QString& id = QString());
Line fields(const QStringList& keys);
Line caption(const QString& text, const QColor& colour);
Line divider();
// The caption in the page's colour unless one is given.
Line parentHeader(const QString& caption, const QString& tickKey, const QColor& colour = QColor());
Line tickLine(const QString& prefix, const QStringList& tickKeys);
Line custom(std::function<QWidget*(Form&)> make);

// Builds the fields of a table and reads them back. Widgets are parented to the owner until placed in rows.
// In Consultation every field is read-only and starts empty (no initial value, today's date or hint: it shows
// only what a load wrote): a choice shows the text it holds, a tick its label as a red tag.
// A message that validate() showed under a field goes as soon as the field's value passes.
class Form : public QObject {
    Q_OBJECT
public:
    Form(QWidget* owner, const QColor& iconColour, Mode mode = Mode::New);
    Mode mode() const { return m_mode; }
    // The message of the fields marked `required` ("Requis" unless the screen says otherwise).
    void setRequiredText(const QString& text) { m_requiredText = text; }
    // Adds the fields the form's mode shows.
    void add(const QList<FieldSpec>& specs);
    bool has(const QString& key) const { return m_fields.contains(key); }
    const FieldSpec& spec(const QString& key) const;
    QStringList keys() const { return m_order; }

    // The field's box (label + input); for ticks, the check box itself (the tag in Consultation).
    QWidget* widget(const QString& key) const;
    FieldEdit* text(const QString& key) const;
    ChoiceBox* choice(const QString& key) const; // null in Consultation
    QCheckBox* tick(const QString& key) const;   // null in Consultation

    // A responsive row of the fields the form has.
    ResponsiveRow* row(const QStringList& keys);
    // Parent caption with the tick field at its right (red).
    QWidget* parentHeader(const QString& caption, const QString& tickKey, const QColor& titleColour);
    // "Cocher si : " followed by compact ticks.
    QWidget* tickLine(const QString& prefix, const QStringList& tickKeys);
    // The widget of a line other than a section (null when the form's mode does not show it).
    QWidget* lineWidget(const Line& line, const QColor& titleColour);

    QString value(const QString& key) const;
    // The program's change of a value (a copy, a consequence of a choice): the field's origin stays, so the
    // value counts as a change when it differs. Refused for a key the form lacks (an assertion in debug builds,
    // nothing otherwise).
    void setValue(const QString& key, const QString& value);
    // A load: sets the keys the form has and makes what they now hold their origin; other keys are left alone (a
    // loaded record holds more than a form shows).
    void setValues(const Values& values);
    // The values as they stand on screen.
    Values values() const;

    // What the field was filled with: its initial text, the last load, or the last save accepted.
    QString origin(const QString& key) const;
    // Whether the field's value differs from its origin under the rules for typed text (see the header).
    bool isChanged(const QString& key) const;
    // Whether any field of the form does.
    bool isChanged() const;
    QStringList changedKeys() const;
    // The server accepted `sent` (a snapshot, or the part of one a step sent): its keys' values become their
    // origin. Without an argument, every field's value as it stands.
    void markSaved(const Values& sent);
    void markSaved();

    // Re-cases every name field changed, in its mode, as leaving the field does: what is sent does not hang on
    // where the focus went (a question asked, a button that takes none, the window left). Unchanged fields are
    // left as they were filled.
    void recaseAll();
    // What a save, an update or a document sends: the changed names re-cased (recaseAll), the changed fields as
    // they stand, the unchanged ones as their origin and named in Values::asLoaded (no body trims them).
    Values snapshot();
    Fields fields(const QStringList& keys, bool trimmed = false) const;
    // Runs every validator (or those of `keys`: a step's fields), shows the messages, true when all pass.
    bool validate(const QStringList& keys = {});
    // Judges only the dates and hours (FieldSpec::entry): what a document checks before it is asked for.
    bool validateEntries();
    // Checks that read the texts as typed or several fields at once (key -> message, "" when it passes). They
    // are judged with each field's own, so their messages go as soon as the field passes too.
    using CrossCheck = std::function<QHash<QString, QString>(const Form& form)>;
    void setCrossCheck(CrossCheck check) { m_crossCheck = std::move(check); }
    // Fills the drop-downs whose entries come from a reference list.
    void setItemsFrom(const QString& list, const QStringList& items);

    // The declarant ticks of the register forms: ticking one turns the other off and copies, once, its
    // fields (from -> to) and writes its link text into linkKey; unticking changes no text.
    struct DeclarantSource {
        QString tickKey;
        QString link; // "Père", "Mère"
        QList<QPair<QString, QString>> copies;
    };
    void bindDeclarantTicks(const DeclarantSource& first, const DeclarantSource& second, const QString& linkKey);

    // Reactions, run after the kit's own (re-casing, prefill clearing).
    void onBlur(const QString& key, std::function<void()> fn);
    void onTap(const QString& key, std::function<void()> fn);
    // Each change the agent makes to a text (not changes made by code).
    void onEdited(const QString& key, std::function<void(const QString&)> fn);
    void onChosen(const QString& key, std::function<void(const QString&)> fn);
    void onToggled(const QString& key, std::function<void(bool)> fn);

Q_SIGNALS:
    // The agent chose an entry or picked a date.
    void picked(const QString& key);
    // A value changed, by the agent or the program (a load included).
    void valueChanged(const QString& key);

private:
    struct Entry {
        FieldSpec spec;
        QWidget* box = nullptr;
        FieldEdit* edit = nullptr;
        QPlainTextEdit* lines = nullptr;
        ChoiceBox* choice = nullptr;
        QCheckBox* tick = nullptr;
        QLabel* tag = nullptr; // a tick in Consultation
        bool prefillUntouched = false;
        bool judged = false; // validate() showed a message under it
        QString origin;      // what the field was filled with (see the header)
        DateEntry* date = nullptr;
    };
    const Entry& entry(const QString& key) const;
    QString valueOf(const Entry& e) const;
    bool changed(const Entry& e) const;
    void buildText(Entry& e);
    // The field's message for its value now ("" when it passes).
    QString judge(const QString& key) const;
    // Judges again the fields whose validate() message still shows (a validator may read other fields).
    void recheck();
    // What the field's text must read as (see FieldSpec::entry).
    std::optional<FrenchDates::Entry> entryOf(const FieldSpec& s) const;
    // The date or hour rule's message for the field's trimmed text.
    QString entryProblem(const QString& key, const QString& trimmed) const;
    // A date committed (typed then left, picked): its message shows at once.
    void dateCommitted(const QString& key);
    QWidget* m_owner;
    QColor m_iconColour;
    Mode m_mode;
    QString m_requiredText = QStringLiteral("Requis");
    QHash<QString, Entry> m_fields;
    QStringList m_order;
    CrossCheck m_crossCheck;
    bool m_filling = false; // a load under way: its changes are told once the origins are in place
};

} // namespace FormKit
