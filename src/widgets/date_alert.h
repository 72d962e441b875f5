#pragma once
// The alert of an impossible date on a register form: a red bold title, the message in bold and one
// button "CORRIGER".

#include <QString>

class QWidget;

namespace DateAlert {
// Shows the alert modally (through Dialogs::exec); true when the agent pressed "CORRIGER", false when the
// alert was closed otherwise (the caller then leaves the day as typed).
// The title and the button are the caller's (the correction screens: "Erreur Date" and "OK").
bool show(QWidget* parent, const QString& message, const QString& title = QStringLiteral("Date incohérente"),
          const QString& button = QStringLiteral("CORRIGER"));
} // namespace DateAlert
