#pragma once
// The full copy and the extract of the new birth act screen: their maps (their previews open from
// widgets/document_openers.h).

#include "services/api.h"
#include "services/database_helper.h"

#include <QList>
#include <optional>

namespace BirthDocuments {

// What the new birth act screen holds when a document button is pressed.
struct NewBirthForm {
    // The screen's save fields (the keys the save posts, texts as typed, officier_nom already the
    // typed archive officer or the chosen one); their order does not matter here.
    Fields saveFields;
    std::optional<Row> mairie;  // first mairie_config row read when the screen opened
    std::optional<Row> extrait; // first extrait_config row read when the screen opened
    QList<Row> signataires;     // every signataires row, in table order
};

// The copy's body: 42 keys in the server's order.
Fields copyBody(const NewBirthForm& form);
// The extract's body: 31 keys; `settings` is the row the template choice found (empty when none).
Fields extractBody(const NewBirthForm& form, const Row& settings);

} // namespace BirthDocuments
