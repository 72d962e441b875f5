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
#include "services/list_rows.h"
#include "services/pdf_entete.h"
#include "services/register_list.h"

namespace CertificateRules {

// What a screen holds by field key: texts as typed, choices as held ("" = none), and which of them are an
// untouched load (sent as they came, never trimmed).
using Values = FormValues::Values;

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
// The certificates' own sources.
BodyKey frToSql(const QString& key, const QString& field = {});
BodyKey trimmedFrToSql(const QString& key, const QString& field = {});
BodyKey tick10(const QString& key, const QString& field = {});
using Body::fixed;
using Body::phraseIntro;
// The two endings of the opening sentence.
extern const QString kCertifionsQue;            // ", certifions que :"
extern const QString kCertifionsApresRegistres; // ", certifions après consultation de nos registres ..."
// What the non-registration certificate writes for an officer or a quality not chosen.
extern const QString kSixteenDots;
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

// The act an answer's `id_acte` names: a whole number above 0, given as a JSON number without fraction or as a text of
// digits; nullopt for anything else ("", blanks, 0, negatives, fractions, booleans, lists, objects, null).
std::optional<QString> namedActe(const QJsonValue& id);

// ---- the list of miscellaneous acts

struct ActesList {
    bool ok = false;
    ListRows::RowStore actes; // the objects of `data` as the server sent them (other elements are skipped)
    QString error;            // why the list was not accepted
    bool failed = false;      // the request or its decoding failed (not a refusal by the server)
};
// get_actes_divers.php: accepted only with status code 200, `status` "success" and `data` a list (or absent).
ActesList readActesList(const HttpResult& result);
// The same, the body already decoded (ListRows::readRepairing or a stream's finish): broken UTF-8 is unreadable.
ActesList readActesList(const HttpResult& result, ListRows::ListAnswer answer);
// The search of the list: the lower-case text (not trimmed) within nom_complet, numero_identifiant or type_acte.
RegisterList::Filter actesSearch();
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

// ---- the certificate of non-remarriage (creation and correction share the keys)

namespace NonRemariage {
// save_non_remariage.php: 21 keys; the deceased spouse sent as conjoint_nom.
const BodyTable& saveBody();
// update_non_remariage.php: the same keys without mairie_id, id_acte as held.
const BodyTable& updateBody();
// apercu_non_remariage_pdf.php from the creation screen: 24 keys with mairie_id and logo_base64.
const BodyTable& previewBody();
// The same from the correction screen: without mairie_id and logo_base64.
const BodyTable& correctionPreviewBody();
// Creation: region, province and code_registre "" and commune nomMairieEntete; correction: commune the
// mairie_nom value.
PdfEnteteFallbacks fallbacks();
PdfEnteteFallbacks correctionFallbacks();
} // namespace NonRemariage

// ---- the certificate of non-divorce: two steps, and a correction that reads the spouse back

namespace NonDivorce {
// save_non_divorceE1.php: the applicant; dates as yyyy-mm-dd.
const BodyTable& step1Body();
// save_non_divorceE2.php: the marriage and the spouse; the officer as nom_officier and qualite_officier.
const BodyTable& step2Body();
// update_non_divorce.php: the whole act, dates as shown.
const BodyTable& updateBody();
// apercu_non_divorce_pdf.php from the creation screen (mairie_id and logo_base64) and from the correction.
const BodyTable& previewBody();
const BodyTable& correctionPreviewBody();
// region, province, commune and code_registre "" when the town-hall row lacks them.
PdfEnteteFallbacks fallbacks();

// get_conjoint.php: the spouse read back by the correction.
// A success without `data` lacks what the read exists for: a failure, so that no update sends the spouse empty.
struct Conjoint {
    enum class Kind { Found, Failed };
    Kind kind = Kind::Failed;
    Values values; // Found: the marriage fields by key, the date through _formatDateSQLtoFR
    QString error; // Failed: the server's message or what went wrong
};
Conjoint readConjoint(const HttpResult& result);
} // namespace NonDivorce

// ---- the certificate of non-registration of a birth or a death

namespace NonInscription {
// What the mode decides.
struct Mode {
    QString value;        // "NAISSANCE" or "DECES": type_non_inscription of the preview
    QString segmentLabel; // "NAISSANCE", "DÉCÈS"
    QString dateLabel;    // "Né(e) le", "Décédé(e) le"
    QString placeLabel;   // "Lieu de naissance", "Lieu du décès"
    QString dateKey;      // date_naissance, date_deces
    QString placeKey;     // lieu_naissance, lieu_deces
    QString typeActe;     // NON_INS_NAISSANCE, NON_INS_DECES
    QString radarScript;  // radar_naissance.php, radar_deces.php
    QString dialogWord;   // "naissance", "décès"
};
const Mode& naissance();
const Mode& deces();
// The mode of a row of the list: "NON_INS_DECES" is a death, anything else (NON_INSCRIPTION included) a birth.
const Mode& modeOfTypeActe(const QString& typeActe);
const Mode& modeOf(const QString& value);

// The form holds the event's date and place under these keys whatever the mode.
extern const QString kDateField;  // "date_evenement"
extern const QString kPlaceField; // "lieu_evenement"

// save_non_inscription.php: the event's date sent as typed.
BodyTable saveBody(const Mode& mode);
// update_non_inscription.php: the marks after the domiciles, the event's date trimmed.
BodyTable updateBody(const Mode& mode);
// apercu_non_inscription_pdf.php from the creation screen (sixteen dots for no officer) and the correction.
BodyTable previewBody(const Mode& mode);
BodyTable correctionPreviewBody(const Mode& mode);
// The radar's body: the holder's and parents' names, trimmed, no town hall.
const BodyTable& radarBody();
// regionMairie, provinceMairie and codeRegistre; commune the mairie_nom value.
PdfEnteteFallbacks fallbacks();
} // namespace NonInscription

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

// ---- the collective life certificate: the head of family, then the children; a correction reads them back

namespace VieCollectif {
// The form's values hold each JSON text of the children under its own key, read by the body that sends it.
extern const QString kStep2Children;   // "nom", "nais" as yyyy-mm-dd, "lieu", "sexe", "acte"
extern const QString kPreviewChildren; // the document's names: "nom_complet", "date_naissance" as typed, ...
extern const QString kUpdateChildren;  // "nom", "nais", "lieu", "sexe", "acte" as shown
// Members of one child's object for each of those texts (the row's fields are nom, nais, lieu, acte, sexe).
const ListMembers& step2Children();
const ListMembers& previewChildren();
const ListMembers& updateChildren();
// save_vie_collectifE1.php: the head of family; the dates as yyyy-mm-dd, the birth date trimmed first.
const BodyTable& step1Body();
// save_vie_collectifE2.php: the id as held, the officer as nom_officier and qualite_officier, the children.
const BodyTable& step2Body();
// update_vie_collectif.php: the whole act, dates as shown, the children after the domicile.
const BodyTable& updateBody();
// apercu_vie_collectif_pdf.php from either screen: 19 keys, the head's fields as typed.
const BodyTable& previewBody();

// get_enfants.php: the children of a stored act, in the rows' fields.
struct Enfants {
    bool ok = false;
    QList<Values> rows; // nom, nais (through _formatDateSQLtoFR), lieu, acte, sexe ("M" when absent)
    QString error;      // why the children could not be read
};
// Read only from an answer 200 whose status is "success" and whose data is a list of objects of scalars; anything
// else (no data included) is a failure, so that no update sends children that were not read.
Enfants readEnfants(const HttpResult& result);
} // namespace VieCollectif

// ---- the family-booklet extract and its correction (three steps: head of family, wives, children)

namespace Livret {
// The keys of a wife's and a child's card on both screens: the members each row is sent under.
const QStringList& wifeKeys();  // nom_complet, date_naissance, lieu_naissance, acte_mariage, date_mariage
const QStringList& childKeys(); // nom_complet, date_naissance, lieu_naissance, acte_naissance, date_acte_naissance
// The values under which the screens hand the lists' JSON texts to the bodies.
extern const QString kConjoints; // "conjoints"
extern const QString kEnfants;   // "enfants"
// Each row's object, its members trimmed.
const ListMembers& wifeMembers();
const ListMembers& childMembers();

// save_extrait_livretE1.php: 15 keys, id_acte "0" while none, date_delivrance untrimmed, the officer as
// nom_officier and qualite_officier.
const BodyTable& step1Body();
// The correction's step 1: the same keys, id_acte as held (even "").
const BodyTable& correctionStep1Body();
// save_extrait_livretE2.php: id_acte as held and the wives (no mairie_id).
const BodyTable& step2Body();
// save_extrait_livretE3.php: id_acte as held, mairie_id and the children.
const BodyTable& step3Body();
// apercu_livret_pdf.php from the extract: 23 keys with mairie_id and logo_base64, the head's values as typed.
const BodyTable& previewBody();
// The same from the correction: 21 keys, without mairie_id and logo_base64.
const BodyTable& correctionPreviewBody();
// mairie_nom falls back to nomMairieEntete; every other letterhead key is "" when the row lacks it.
PdfEnteteFallbacks fallbacks();

// The correction's own reading of a stored date, by text alone: none, "", "0000-00-00" and "null" give "";
// three parts split at "-" give third/second/first as written; anything else is kept.
QString _formatSQLtoFR(const std::optional<QString>& value);

// get_details_livret.php: the wives and children of the act, as card values (dates through _formatSQLtoFR).
struct Details {
    bool ok = false;
    QList<Values> wives;
    QList<Values> children;
    QString error; // why they could not be read
};
Details readDetails(const HttpResult& result);
} // namespace Livret

} // namespace CertificateRules
