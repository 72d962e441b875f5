#pragma once
// The save of a register act, new or corrected: the duplicate check and its question when there is one, then
// the act posted and its answer read and said. The screens keep their own texts, keys and state.

#include <QJsonArray>
#include <QString>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "machinery/screen.h"
#include "services/answer.h"

namespace FormKit {
class FormPage;
class ActionButton;
} // namespace FormKit

namespace RegisterSave {

// What a save says. Either notice shows 4 seconds, on the window even when the agent left the screen.
struct Texts {
    QString saved;                                              // green
    QString failurePrefix;                                      // red, before the message or what went wrong
    QString refusalFallback = QStringLiteral("Erreur serveur"); // a refusal without a message
    QString emptyBody; // when set, an empty answer body is a failure with this text
};

// The save posted form-encoded without time-out. Its JSON status decides, whatever the status code; the
// message of a refusal is taken as it stands (blanks included), a list or an object as none.
Send::Request<Answer::Outcome> request(QString script, Fields body, Texts texts);

// The duplicate check of a new act: the records found, the empty list whatever went wrong.
Send::Request<QJsonArray> duplicateCheck(QString script, Fields body);

// The check and the body are built by the caller from one snapshot of the form taken after validation: the
// save sends exactly what was checked, whatever the screen shows by then (it is frozen meanwhile anyway).
struct Steps {
    std::optional<Send::Request<QJsonArray>> check; // none: straight to the save
    std::function<bool(const QJsonArray&)> confirm; // asked when the check found records: true saves anyway
    Send::Request<Answer::Outcome> save;
};

// Runs the steps on `screen`, busy throughout; nullopt when the save was not sent (the agent declined, the screen
// is gone or was left) or its answer no longer reaches the screen.
QCoro::Task<std::optional<Answer::Outcome>> run(ScreenBase* screen, Steps steps);

// A save made once per opening (a new act, the marriage correction): run(), then once saved the page is Done and
// its button greyed as "ENREGISTRÉ".
QCoro::Task<std::optional<Answer::Outcome>> saveOnce(FormKit::FormPage* page, FormKit::ActionButton* button,
                                                     Steps steps);

} // namespace RegisterSave
