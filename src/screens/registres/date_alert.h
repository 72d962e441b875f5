#pragma once
// The alert of an impossible date on a register form: a red bold title, the message in bold and one
// button "CORRIGER", over a veil that covers the window; a click on the veil beside the alert closes it.

#include <QString>

class QWidget;

namespace DateAlert {
// The birth and death forms write the title, the text and the button in bold; the marriage forms plainly.
enum class Style { Bold, Plain };
// Shows the alert modally (through Dialogs::exec); true when the agent pressed "CORRIGER", false when the
// alert was closed otherwise, by a click beside it or Escape (the caller then leaves the day as typed).
// The title and the button are the caller's (the correction screens: "Erreur Date" and "OK").
bool show(QWidget* parent, const QString& message, const QString& title = QStringLiteral("Date incohérente"),
          const QString& button = QStringLiteral("CORRIGER"), Style style = Style::Bold);
} // namespace DateAlert
