#pragma once
// The save of a new register act: look for similar acts, let the agent decide when some are found, post the
// act, read the server's answer. The screens keep their own texts, keys and state.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

#include "services/api.h"
#include "widgets/pending.h"

class QWidget;
namespace FormKit {
class FormPage;
class ActionButton;
} // namespace FormKit

namespace RegisterSave {

// The check and the body are built by the caller from one snapshot of the form taken after validation: the
// save sends exactly what was checked, whatever the screen shows by then (it is frozen meanwhile anyway).
struct Steps {
    std::function<QCoro::Task<QJsonArray>()> check; // the duplicate check (none: no check); empty records when none
    std::function<bool(const QJsonArray&)> confirm; // the duplicate dialog: true saves anyway
    Fields body;                                    // what the save posts
    QString script;                                 // relative to the script base
    QString refusalFallback = QStringLiteral("Erreur serveur"); // a refusal without a message
    QString emptyBodyText; // when set, an empty answer body is a failure with this text
};

struct Outcome {
    enum class Kind { Saved, Cancelled, Failed, ScreenGone };
    Kind kind = Kind::Failed;
    QJsonObject answer;    // the server's answer when it was a JSON object
    QString failure;       // the server's message or what went wrong, when Failed
    QByteArray rawBody;    // the answer's body as received, for the debug log
    bool answered = false; // a body was received (HTTP answer of any status)
};

// Runs the steps for `screen`; stops with ScreenGone as soon as the screen is destroyed, or left before the
// save was sent (no dialog, no request then). The status code of the answer is not looked at: its JSON status
// decides. The screen is busy throughout: a check token over the check and its dialog, then an outcome token
// over the save, handed to `outcome` so that the caller ends it once it has shown the outcome.
QCoro::Task<Outcome> run(QWidget* screen, Steps steps, Pending::Token* outcome);

// The save of a new-act screen: run(), then once saved, the page is marked saved, its button greyed as
// "ENREGISTRÉ" and `savedNotice` shown in green; a failure in red ("❌ Erreur: " + why). The notice is shown on
// the window even when the agent left the page meanwhile. ScreenGone when the page was destroyed.
QCoro::Task<Outcome> saveNewAct(FormKit::FormPage* page, FormKit::ActionButton* button, Steps steps,
                                QString savedNotice);

} // namespace RegisterSave
