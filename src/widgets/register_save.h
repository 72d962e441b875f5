#pragma once
// The save of a new register act: look for similar acts, let the agent decide when some are found, post the
// act, read the server's answer. The screens keep their own texts, keys and state.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

#include "services/api.h"

class QWidget;
namespace FormKit {
class FormPage;
class ActionButton;
} // namespace FormKit

namespace RegisterSave {

struct Steps {
    std::function<QCoro::Task<QJsonArray>()> check;             // the duplicate check; empty records when none
    std::function<bool(const QJsonArray&)> confirm;             // the duplicate dialog: true saves anyway
    std::function<Fields()> body;                               // built after the dialog, so later edits are sent
    QString script;                                             // relative to the script base
    QString refusalFallback = QStringLiteral("Erreur serveur"); // a refusal without a message
};

struct Outcome {
    enum class Kind { Saved, Cancelled, Failed, ScreenGone };
    Kind kind = Kind::Failed;
    QJsonObject answer; // the server's answer when it was a JSON object
    QString failure;    // the server's message or what went wrong, when Failed
};

// Runs the steps for `screen`; stops with ScreenGone as soon as the screen is destroyed. The status code
// of the answer is not looked at: its JSON status decides.
QCoro::Task<Outcome> run(QWidget* screen, Steps steps);

// The save of a new-act screen: the page's saving state around run(); once saved, the page is marked saved, its
// button greyed as "ENREGISTRÉ" and `savedNotice` shown in green; a failure in red ("❌ Erreur: " + why).
// ScreenGone when the page closed meanwhile (nothing is touched then).
QCoro::Task<Outcome> saveNewAct(FormKit::FormPage* page, FormKit::ActionButton* button, Steps steps,
                                QString savedNotice);

} // namespace RegisterSave
