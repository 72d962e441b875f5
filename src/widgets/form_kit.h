#pragma once
// The register form kit: the builders every register screen (birth, marriage, death; new, correction,
// consultation) is made of, and a field table that the kit builds into widgets and reads back by key.

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

#include "services/api.h"
#include "services/form_values.h"
#include "services/text_utils.h"
#include "widgets/screen.h"

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace FormKit {

// What a form holds, by key, and the bodies made of it (see services/form_values.h).
using FormValues::ordered;
using FormValues::Values;

// The column of each row as text, in row order (centre names, officer names).
QStringList columnTexts(const QList<QVariantMap>& rows, const QString& column);

// An icon drawn from a glyph in one colour.
QIcon glyphIcon(const QString& glyph, const QColor& colour, int size = 16);

// ---- builders

// Section bar: white bold title on the colour, upper corners rounded, 15 pixels above it.
// The title label is named "sectionTitle".
QWidget* buildHeader(const QString& title, const QColor& colour);
// White card that lays the widgets out in one column, 12 pixels inside, lower corners rounded, light shadow.
QFrame* buildCard(const QList<QWidget*>& children);
// Small bold caption, e.g. the red "DATE DE NAISSANCE (STATISTIQUES)".
QLabel* buildCaption(const QString& text, const QColor& colour);
// Thin horizontal divider.
QFrame* buildDivider();
// Compact tick with a bold label and a 10-pixel gap after it; onChange gets the new state.
QCheckBox* compactCheckbox(const QString& label, bool checked, std::function<void(bool)> onChange);
// Caption on the left (title colour), red tick and red bold label on the right. The tick is named tickName.
QWidget* buildParentHeader(const QString& title, const QColor& titleColour, bool ticked,
                           std::function<void(bool)> onChange, const QString& tickLabel,
                           const QString& tickName = QString());

// Filled button: white icon and bold white label; 120 x 48 at least when compact, 150 x 55 otherwise.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    ActionButton(const QString& label, const QString& glyph, const QColor& colour, bool compact,
                 QWidget* parent = nullptr);
    void setLook(const QString& label, const QString& glyph, const QColor& colour);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // The least size whatever the width of the window (the fixed bottom bar's 140 x 50).
    void setFloor(const QSize& floor);
    QColor colour() const { return m_colour; }

private:
    bool m_compact = false;
    QSize m_floor;
    QColor m_colour;
};
ActionButton* actionButton(const QString& label, const QString& glyph, const QColor& colour,
                           std::function<void()> onPress, bool compact);

// The thin orange bar shown while a save runs (named "savingBar", hidden at first).
class SavingBar : public QProgressBar {
    Q_OBJECT
public:
    explicit SavingBar(QWidget* parent = nullptr);
};

// Fields side by side in equal widths (5 pixels on each inner side), stacked one below the other when narrow.
class ResponsiveRow : public QWidget {
    Q_OBJECT
public:
    explicit ResponsiveRow(const QList<QWidget*>& children, bool narrow = false, QWidget* parent = nullptr);
    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }

private:
    QBoxLayout* m_layout;
    bool m_narrow = false;
};
// The row helpers' name on the screens.
ResponsiveRow* buildResponsiveRow(bool narrow, const QList<QWidget*>& children);

// A line edit that reports losing focus and each tap into it.
class FieldEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
Q_SIGNALS:
    void blurred();
    void tapped();

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

// A drop-down's value changes only by a pick: a wheel turned over the box, focused or not, goes on to what
// holds it (the form's scroll area scrolls). Every drop-down of the screens is made so.
void passWheel(QComboBox* box);

// A drop-down that holds its own value. Nothing chosen shows an empty placeholder; a held value outside the
// entries is shown as such and kept; the agent's pick is stored on activation, so picking the entry already
// shown stores it too. Setting entries or a value from code never emits chosen(). The wheel passes (passWheel).
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    QStringList items() const { return m_items; }
    void setValue(const QString& value); // "" = nothing chosen
    QString value() const { return m_value; }
    // The agent picks an entry (tests and code that act for the agent).
    void choose(const QString& value);
Q_SIGNALS:
    void chosen(const QString& value);

private:
    void rebuild();
    QStringList m_items;
    QString m_value;
};

// Label above an outlined field with its icon, 15 pixels below; a red line for a validation message.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    FieldBox(const QString& label, QWidget* input, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }
    QWidget* input() const { return m_input; }
    void setError(const QString& message); // "" hides it
    QString error() const;                 // the message shown, "" when none

private:
    QLabel* m_label;
    QLabel* m_error;
    QWidget* m_input;
};
// Text field: the line edit is named objectName; hint is the placeholder.
FieldBox* buildTextField(FieldEdit* edit, const QString& label, const QString& glyph, const QColor& iconColour,
                         const QString& hint = QString());
FieldBox* buildDropdown(ChoiceBox* box, const QString& label, const QString& glyph, const QColor& iconColour);

// Re-cases the name a field holds in the given mode (see TextUtils::recased); a field of blanks only keeps them.
void recaseField(QLineEdit* field, TextUtils::Recase mode = TextUtils::Recase::Name);

// ---- field table

// Which screen of a register the form is built for: its labels, sections and shown fields follow it.
enum class Mode { New, Correction, Consultation };

enum class Kind {
    Text,      // one line of free text
    Choice,    // drop-down holding its value
    Tick,      // check box, "true"/"false"
    Date,      // read-only dd/MM/yyyy, a tap or its calendar opens the date picker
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

// The date picker (1 January 1900 to 1 January 2100), opening on today; nullopt when cancelled.
std::optional<QDate> pickDate(QWidget* parent);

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
    // Refused for a key the form lacks (an assertion in debug builds, nothing otherwise).
    void setValue(const QString& key, const QString& value);
    // Sets the keys the form has; other keys are left alone (a loaded record holds more than a form shows).
    void setValues(const Values& values);
    Values values() const;
    // Re-cases every name field the agent types into, in its mode, as leaving the field does: what is sent does
    // not hang on where the focus went (a question asked, a button that takes none, the window left).
    void recaseAll();
    // What a save, an update or a document sends: the names re-cased (recaseAll), then values().
    Values snapshot();
    Fields fields(const QStringList& keys, bool trimmed = false) const;
    // Runs every validator (or those of `keys`: a step's fields), shows the messages, true when all pass.
    bool validate(const QStringList& keys = {});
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
    };
    const Entry& entry(const QString& key) const;
    void buildText(Entry& e);
    // The field's message for its value now ("" when it passes).
    QString judge(const QString& key) const;
    // Judges again the fields whose validate() message still shows (a validator may read other fields).
    void recheck();
    void pickInto(const QString& key);
    QWidget* m_owner;
    QColor m_iconColour;
    Mode m_mode;
    QString m_requiredText = QStringLiteral("Requis");
    QHash<QString, Entry> m_fields;
    QStringList m_order;
    CrossCheck m_crossCheck;
};

// ---- screen scaffold

// Title bar, a progress indicator while loading, the saving bar, then a scrolling form centred at most 900
// pixels wide (side margins 12 when narrow, 30 otherwise; 20 above and below),
// the sections, and the action buttons centred in a wrapping row. Narrow = width below the break width;
// every ResponsiveRow and ActionButton inside follows it.
class FormPage : public ScreenBase {
    Q_OBJECT
public:
    // Where the action buttons stand: centred below the last section, or in a bar fixed at the bottom of the
    // window (buttons at least 140 x 50, hidden while loading).
    enum class Actions { InColumn, FixedBar };
    FormPage(const QString& title, const QColor& colour, int breakWidth = 700, QWidget* parent = nullptr,
             Actions actions = Actions::InColumn);

    struct Section {
        QWidget* header = nullptr;
        QLabel* title = nullptr;
        QFrame* card = nullptr;
    };
    Section addSection(const QString& title, const QList<QWidget*>& children);
    // Lays the form's lines out: each section line opens a bar and a card that holds the lines after it.
    // Lines and sections the form's mode does not show are left out.
    void addLines(Form& form, const QList<Line>& lines);
    // A section laid out by addLines under its id (empty when none).
    Section section(const QString& id) const { return m_sections.value(id); }
    void showSection(const QString& id, bool visible) { showSection(section(id), visible); }
    // Shows or hides a section's bar and card together (alternative sections such as declarant / judgment).
    static void showSection(const Section& section, bool visible);
    // Any other widget in the column (after the sections added so far).
    void addToColumn(QWidget* w);
    // Scrolls the form until w (a field with its message) is in view: a refusal is seen where it is said.
    void reveal(QWidget* w);
    // Reveals the first field of the form, in its order, whose message shows; false when none does.
    bool revealFirstError(const Form& form);
    // A button; with needsLoad it stays off while the last load of the act did not complete.
    ActionButton* addAction(const QString& label, const QString& glyph, const QColor& colour,
                            std::function<void()> onPress, bool needsLoad = false);

    // ---- state, written once for every register screen: the base's State. Loading shows the progress indicator
    // in place of the form; LoadFailed is the load gate's; Done is a new act or a one-time correction saved.
    bool isLoading() const { return state() == State::Loading; }
    // A request of the screen in flight (a Pending token held on it): from the press, after validation, to its
    // outcome shown. Meanwhile the orange bar shows above the form (not during a load), the fields are read-only
    // and every action is off; the title bar and the tabs stay usable.
    bool isSaving() const;
    // A new act saved: the screen does not save it again.
    bool isSaved() const { return state() == State::Done; }
    // A correction sent successfully since the screen opened: it stays set.
    bool correctionSent() const { return m_correctionSent; }
    // Sets it, the typed work being saved.
    void markCorrectionSent();
    // Marks the screen as holding typed work at each edit the agent makes to the form (not in consultation,
    // not once the act is saved); addLines and the tabbed page do it for their form.
    void watchEdits(Form& form);
    // The load gate of correction and consultation screens: a failed or partial load says why in red and keeps
    // the needsLoad buttons off until a load completes. `disabled` names what stays off.
    void setLoadFailed(const QString& cause, const QString& disabled);
    void setLoadSucceeded();
    // A load under way: the needsLoad buttons wait for it, without a red line.
    void setLoadPending() { setState(State::Loading); }
    bool isLoaded() const { return state() != State::Loading && state() != State::LoadFailed; }
    // What the back arrow hands back to the screen that opened this one is the base's setResult().

    bool isNarrow() const { return m_narrow; }
    QColor colour() const { return m_colour; }
    QWidget* appBar() const { return m_appBar; }

Q_SIGNALS:
    void narrowChanged(bool narrow);

protected:
    void resizeEvent(QResizeEvent* e) override;
    // A body in place of the scrolling column (the pages of a tabbed form): the saving bar and the load line
    // move above it, the fixed bar stays below.
    void setBody(QWidget* body);
    // The fixed bar shows only while this allows it (and no load runs): a tabbed form shows it on one tab.
    void allowBottomBar(bool allowed);

private:
    void applyNarrow(bool narrow);
    void refreshGated();
    void showBody();
    void setFrozen(bool frozen);
    void showState();
    QColor m_colour;
    int m_breakWidth;
    Actions m_actionsPlace;
    bool m_narrow = false;
    bool m_frozen = false;
    bool m_correctionSent = false;
    QWidget* m_appBar;
    QWidget* m_loadingIndicator;
    QScrollArea* m_scroll;
    QWidget* m_outer;
    QVBoxLayout* m_column;
    SavingBar* m_savingBar;
    QLabel* m_loadError;
    QWidget* m_actions;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_body = nullptr;
    bool m_bottomBarAllowed = true;
    QList<QPointer<ActionButton>> m_gated;
    QHash<QString, Section> m_sections;
};

// A label for a text that comes from the server (never read as rich text), wrapped at word ends when asked.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr, bool wordWrap = false);

// The indeterminate progress indicator every screen shows while it loads (named "loadingIndicator").
QProgressBar* loadingIndicator(QWidget* parent, const QColor& colour = QColor());

// The deletion's question: red warning and "Confirmation", then "ANNULER" or a red "SUPPRIMER".
bool confirmDeletion(QWidget* parent, const QString& text);

} // namespace FormKit
