#pragma once
// The full copy and the extract of the new birth act screen: their maps (their previews open from
// screens/registres/document_openers.h).

#include "services/api.h"
#include "services/database_helper.h"
#include "services/form_values.h"

#include <QDate>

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

// ---- the documents of a stored act (correction and consultation screens)

namespace BirthDocuments {

// What a correction or consultation screen holds when a document is asked for.
struct StoredAct {
    FormValues::Values values;  // the form's values, the act id under "id_sql" and (consultation) the mentions
    std::optional<Row> mairie;  // the first mairie_config row
    QList<Row> signataires;     // every signataires row, in table order
    std::optional<Row> extrait; // the screen's extract-settings row (the copy's logo switch)
};

// The correction's copy (44 keys: ticks "true"/"false") and extract (36 keys, on the template row).
Fields correctionCopyBody(const StoredAct& act, const QDate& today = QDate::currentDate());
Fields correctionExtractBody(const StoredAct& act, const Row& templateRow, const QDate& today = QDate::currentDate());
// The consultation's copy (48 keys: ticks "OUI"/"NON", the four mentions, the town-hall row's mairie_id) and
// extract (37 keys, the other mentions only).
Fields consultationCopyBody(const StoredAct& act, const QDate& today = QDate::currentDate());
Fields consultationExtractBody(const StoredAct& act, const Row& templateRow, const QDate& today = QDate::currentDate());

} // namespace BirthDocuments
