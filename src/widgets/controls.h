#pragma once
// The controls every screen is made of: the section bars, cards, captions, action buttons, text fields,
// drop-downs and ticks in the one form look, with the labels and indicators that go with them.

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

class QBoxLayout;
class QFocusEvent;
class QKeyEvent;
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
// The caption at the left and the given tick at the right.
QWidget* parentHeaderRow(const QString& title, const QColor& titleColour, QWidget* tick);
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
    // The agent settled on the value: picked in the list (mouse or Enter), or, after the arrow keys or a typed
    // letter moved it on the closed box, Enter or the box left. What a value passed over must not trigger.
    void settled(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void rebuild();
    QStringList m_items;
    QString m_value;
    bool m_keying = false;    // a key on the closed box is being handled
    bool m_unsettled = false; // the keys moved the value since it was last settled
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

// A label for a text that comes from the server (never read as rich text), wrapped at word ends when asked.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr, bool wordWrap = false);

// The indeterminate progress indicator every screen shows while it loads (named "loadingIndicator").
QProgressBar* loadingIndicator(QWidget* parent, const QColor& colour = QColor());

// The deletion's question: red warning and "Confirmation", then "ANNULER" or a red "SUPPRIMER".
bool confirmDeletion(QWidget* parent, const QString& text);

} // namespace FormKit
