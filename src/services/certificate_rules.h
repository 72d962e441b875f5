#pragma once
// What the certificate screens send and how they read the answers, without any widget: the bodies are
// declared as ordered tables of keys read from the form and the letterhead, and the server's answers are
// sorted into success, refusal and failure.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "services/api.h"
#include "services/body_table.h"
#include "services/database_helper.h"
#include "services/pdf_entete.h"

namespace CertificateRules {

// What a screen holds by field key: texts as typed, choices as held ("" = none).
using Values = QHash<QString, QString>;

// The certificate bodies are ordered tables of the shared body kind (services/body_table.h).
using Body::Source;
using BodyKey = Body::Key;
using BodyTable = Body::Table;
using Body::entete;
using Body::entetes;
using Body::idOrZero;
using Body::mairieId;
using Body::trimmed;
using Body::typed;
// mairie_nom, region, province, departement, commune, code_registre.
const QStringList& certificateLetterheadKeys();

// The celibacy screens fill a missing town-hall value from the letterhead values, commune from nomMairieInfo.
PdfEnteteFallbacks celibatFallbacks();

using BodyInput = Body::Input;
inline Fields buildBody(const BodyTable& table, const BodyInput& input) {
    return Body::build(table, input);
}

// The `nom` of every signatory row, as text, in row order.
QStringList officerNames(const QList<Row>& signataires);

// ---- answers

struct Outcome {
    enum class Kind { Success, Refused, Failed };
    Kind kind = Kind::Failed;
    QJsonObject answer; // the decoded answer (Success and Refused)
    QString error;      // Refused: the server's message or the fallback; Failed: what went wrong
    bool ok() const { return kind == Kind::Success; }
};
// A ReponseApi: decoded whatever the status code unless http200Only (then any other code is a failure).
Outcome readAnswer(const HttpResult& result, const QString& refusalFallback, bool http200Only = false);

// The `id_acte` of an answer as text; nullopt when absent or null.
std::optional<QString> idActe(const QJsonObject& answer);

// ---- the list of miscellaneous acts

struct ActesList {
    bool ok = false;
    QList<QJsonObject> actes; // the `data` members as the server sent them
    QString error;            // why the list was not accepted
    bool failed = false;      // the request or its decoding failed (not a refusal by the server)
};
// get_actes_divers.php: accepted only with status code 200, `status` "success" and `data` a list (or absent).
ActesList readActesList(const HttpResult& result);
// The search of the list: the lower-case text (not trimmed) within nom_complet, numero_identifiant or type_acte.
bool matchesSearch(const QJsonObject& acte, const QString& search);
QList<QJsonObject> filterActes(const QList<QJsonObject>& actes, const QString& search);
// A member of a row as text ("" when absent, null or not a scalar).
QString member(const QJsonObject& row, const QString& key);

// ---- the certificate of celibacy (creation and correction share the keys)

namespace Celibat {
// save_certificat_celibat.php: 19 keys, typed values trimmed.
const BodyTable& saveBody();
// update_celibat.php: the same keys, id_acte as held.
const BodyTable& updateBody();
// apercu_celibat_pdf.php: 24 keys, values as typed, no id_acte and no civilité.
const BodyTable& previewBody();
} // namespace Celibat

// ---- lists of rows sent as one JSON text (children, wives)

// One member of each row's object: its name, and the row field and source it is read from.
using ListMembers = BodyTable;
// The rows' objects in row order, members in the declared order, as one compact JSON text ("[]" for no row).
QString listJson(const ListMembers& members, const QList<Values>& rows);

// ---- the certificate of residence (creation and correction share the fields, named after the list's row)

namespace Residence {
// save_certificat_residence.php: 18 keys.
const BodyTable& saveBody();
// update_residence.php: the same keys, id_acte as held, reordered.
const BodyTable& updateBody();
// apercu_residence_pdf.php from the creation screen: 24 keys, id_acte first, no civilité, no logo.
const BodyTable& previewBody();
// apercu_residence_pdf.php from the correction: 25 keys, no id_acte, ending with id and logo_base64.
const BodyTable& correctionPreviewBody();
} // namespace Residence

// ---- the individual life certificate

namespace VieIndividuel {
// save_certificat_vie_individuel.php: 15 keys, the birth date untrimmed.
const BodyTable& saveBody();
// update_vie_individuel.php: the same keys, id_acte as held, the birth date trimmed.
const BodyTable& updateBody();
// apercu_vie_individuel_pdf.php from the creation screen: 21 keys; commune falls back to mairie_nom.
const BodyTable& previewBody();
PdfEnteteFallbacks previewFallbacks();
// apercu_vie_individuel_pdf.php from the correction: 22 keys with phrase_intro and logo_base64, no id_acte.
const BodyTable& correctionPreviewBody();
PdfEnteteFallbacks correctionPreviewFallbacks();
// get_next_acte_id.php: the predicted identifier only when the answer is 200 with an integer next_id.
std::optional<QString> nextId(const HttpResult& result);
} // namespace VieIndividuel

} // namespace CertificateRules
