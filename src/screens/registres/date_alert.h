#pragma once
// The alert of an impossible date on a register form: a red bold title, the message in bold and one
// button "CORRIGER", over a veil that covers the window; a click on the veil beside the alert closes it.
// It opens on a value the agent settled (see onCommitted, onSettled), and takes none of the form's keys.

#include <QString>
#include <functional>

class QWidget;

namespace FormKit {
class Form;
}

namespace DateAlert {
// The birth and death forms write the title, the text and the button in bold; the marriage forms plainly.
enum class Style { Bold, Plain };
// Shows the alert modally (through Dialogs::exec); true when the agent pressed "CORRIGER" (or Enter), false
// when the alert was closed otherwise, by a click beside it or Escape (the caller then leaves the day as
// typed). Any other key typed while it is open goes on to the field the agent is in behind it.
// The title and the button are the caller's (the correction screens: "Erreur Date" and "OK").
bool show(QWidget* parent, const QString& message, const QString& title = QStringLiteral("Date incohérente"),
          const QString& button = QStringLiteral("CORRIGER"), Style style = Style::Bold);

// The day, month or year settled by the agent: a text field left or Enter pressed in it; a month picked in the
// list, or moved with the keys then Enter or the box left (never a month passed over).
void onCommitted(FormKit::Form& form, const QString& key, std::function<void()> fn);
void onSettled(FormKit::Form& form, const QString& key, std::function<void()> fn);
// After "CORRIGER": the day emptied and the focus in it.
void clearDay(FormKit::Form& form, const QString& dayKey);
} // namespace DateAlert
