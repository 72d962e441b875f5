#pragma once
// The one reader of a server's answer to a save, update, deletion or change: what counts as a success, what a
// refusal says, the text when nothing readable came back, and its tone (the colour the screens give it).
// The domain readers (an act, a spouse, the children) build on it. No widgets here.

#include "services/api.h"

#include <QJsonObject>
#include <QString>

namespace Answer {

// Green, orange (the server said no), red (no word from the server).
enum class Tone { Success, Refusal, Failure };

// The rule an answer is read under.
struct Rule {
    bool successNeeds200 = false;   // a "success" under another HTTP status is read as a refusal
    QString successText;            // the text of a success
    bool successFromMessage = false; // the server's message first, successText when it has none
    QString refusalText;            // a refusal's text when it carries no message
    QString failureText;            // no JSON object came back; empty: what went wrong on the way
    bool http200Only = false;       // any other status is a failure, its body unread
    bool blankMessageIsNone = true; // a message of blanks counts as none
    bool unreadableMessageFails = true; // a message that is a list or an object is no word from the server
};

struct Outcome {
    Tone tone = Tone::Failure;
    QString text;
    QJsonObject answer; // the decoded object (a success or a refusal)
    bool ok() const { return tone == Tone::Success; }
};

Outcome read(const HttpResult& result, const Rule& rule);

} // namespace Answer
