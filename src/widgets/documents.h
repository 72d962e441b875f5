#pragma once
// How a screen shows a document: the preview and printing live in a library of their own, loaded the first
// time a document is shown, so that the login window starts without them.

#include "services/api.h"

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

// What a screen hands to the preview.
struct DocumentRequest {
    QString title;
    QColor color;
    QString script;               // relative to the script base: "apercu_naissance_pdf.php", "modele1_A5.php"
    std::function<Fields()> body; // asked at every request (the marriage copies rebuild theirs each time)
    bool testAnswer = false;      // only a body that begins with "%PDF" is taken as the document
    QString debugLabel;           // logged, followed by the body, when the test refuses an answer

    // The same body for every request.
    static std::function<Fields()> fixed(Fields fields) {
        return [fields = std::move(fields)] { return fields; };
    }
};

namespace Documents {

// Opens the preview of the document modally over the parent's window; returns once the agent closes it. A
// preview that cannot be loaded is said in red on the parent.
void open(QWidget* parent, DocumentRequest request);

} // namespace Documents
