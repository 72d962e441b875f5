/*
 * Declares what each certificate screen posts and reads back: the bodies for saving, correcting
 * and previewing, the letterhead fallbacks, and the readers of the server's answers. Each
 * certificate has its own namespace, whose tables are assembled from shared blocks such as the
 * holder, the identity paper and the signatory. A table is only a description; values enter when
 * it is built against a form. The readers work the other way, turning an answer into form values
 * under the names the tables read, or into an error text. In certificates saved in steps, the
 * first step sends "0" while no act id is held, and later steps send the held id.
 */
#include "services/certificate_rules.h"

#include "services/answer.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/form_load.h"
#include "services/french_dates.h"
#include "services/json_read.h"
#include "services/json_writer.h"

#include <QJsonArray>

#include <cmath>

namespace CertificateRules {

BodyKey frToSql(const QString& key, const QString& field) {
    return Body::isoDate(key, field);
}

BodyKey trimmedFrToSql(const QString& key, const QString& field) {
    return Body::trimmedIsoDate(key, field);
}

// The ticks of this kind go out as "1" or "0" rather than as "true" or "false".
BodyKey tick10(const QString& key, const QString& field) {
    return Body::tick(key, Source::TickOneZero, field);
}

// Starts with a comma because phraseIntro appends it directly after the commune's name.
const QString kCertifionsQue = QStringLiteral(", certifions que :");
const QString kCertifionsApresRegistres =
    QStringLiteral(", certifions après consultation de nos registres de l'État Civil, que :");
// Written in the opening sentence in place of an officer or a quality that is still empty.
const QString kSixteenDots = QStringLiteral("................");

// The place keys come first and code_registre last; the previews that use this list post their
// letterhead in that order.
const QStringList& certificateLetterheadKeys() {
    static const QStringList keys = PdfEntetes::lieux() + QStringList{QStringLiteral("code_registre")};
    return keys;
}

// Sets four fallbacks and leaves the other members at their defaults. NonInscription and the
// VieIndividuel correction start from this set and replace the commune.
PdfEnteteFallbacks celibatFallbacks() {
    PdfEnteteFallbacks f;
    f.region = Params::regionMairie;
    f.province = Params::provinceMairie;
    f.codeRegistre = Params::codeRegistre;
    f.commune = Params::nomMairieInfo;
    return f;
}

// Gives one name per row in the same order, without skipping or merging, so position i in the list
// is still row i of signataires.
QStringList officerNames(const QList<Row>& signataires) {
    QStringList names;
    for (const Row& row : signataires)
        names << row.value(QStringLiteral("nom")).toString();
    return names;
}

// Reduces the shared answer reader's three tones to an Outcome. The parsed answer is kept whatever
// the tone, so a caller can still look into it after a refusal. refusalFallback is handed to the
// rule as its refusal text.
Outcome readAnswer(const HttpResult& result, const QString& refusalFallback, bool http200Only) {
    Answer::Rule rule;
    rule.refusalText = refusalFallback;
    rule.http200Only = http200Only;
    rule.blankMessageIsNone = false;
    rule.unreadableMessageFails = false;
    const Answer::Outcome read = Answer::read(result, rule);
    Outcome o;
    o.answer = read.answer;
    switch (read.tone) {
    case Answer::Tone::Success:
        o.kind = Outcome::Kind::Success;
        break;
    case Answer::Tone::Refusal:
        o.kind = Outcome::Kind::Refused;
        o.error = read.text;
        break;
    case Answer::Tone::Failure:
        // Only the text is set here: kind keeps the value a new Outcome starts with.
        o.error = read.text;
        break;
    }
    return o;
}

// Gives the act id as text when the value really names an act, otherwise nothing. The number 12
// gives "12" and the text "007" stays "007" with its zeros; 0, 1.5, -3, null, "" and "12a" give
// nothing.
std::optional<QString> namedActe(const QJsonValue& id) {
    if (id.isDouble()) {
        const double d = id.toDouble();
        // Beyond 2^53 a double no longer tells one whole number from the next.
        constexpr double kExactUpTo = 9007199254740992.0;
        // The range is tested before the conversion to qint64, so the cast never meets a value it
        // can't hold. Written as a negated "inside the range", the test also turns away a NaN, for
        // which every comparison is false.
        if (!(d >= 1 && d <= kExactUpTo) || d != std::floor(d)) return std::nullopt;
        return QString::number(qint64(d));
    }
    if (!id.isString()) return std::nullopt;
    const QString text = id.toString();
    if (text.isEmpty()) return std::nullopt;
    bool nonZero = false;
    for (const QChar c : text) {
        // Compares with the plain digits 0 to 9, so signs, blanks, decimal points and the digits
        // of other scripts are refused.
        if (c < u'0' || c > u'9') return std::nullopt;
        nonZero = nonZero || c != u'0';
    }
    // Text such as "0" or "000" passes the digit test but names no act.
    if (!nonZero) return std::nullopt;
    return text;
}

// Parses the body and hands it to the overload below, which a caller can use directly when it has
// already read the rows.
ActesList readActesList(const HttpResult& result) {
    return readActesList(result, ListRows::readRepairing(result.utf8Body()));
}

// Sorts the answer into three results: ok with rows, an error with failed set when there was no
// answer or it could not be read as a list, and an error without failed when the server answered
// with another status or a refusal.
ActesList readActesList(const HttpResult& result, ListRows::ListAnswer answer) {
    ActesList list;
    if (!result.http200()) {
        list.error = result.describe();
        list.failed = !result.answered();
        return list;
    }
    // A body that had to be repaired is refused even though rows were recovered from it, since the
    // list could be incomplete.
    if (!answer.isObject || answer.repaired) {
        list.error = result.describe();
        list.failed = true;
        return list;
    }
    // The success flag is checked before the shape of the data, so a refusal that carries no list
    // shows the server's message and not the invalid-answer text.
    if (!Json::isSuccess(answer.envelope)) {
        list.error = Json::message(answer.envelope, QStringLiteral("Erreur serveur"));
        return list;
    }
    if (answer.data == ListRows::ListAnswer::Data::NotList) {
        list.error = QStringLiteral("Réponse invalide du serveur");
        list.failed = true;
        return list;
    }
    // answer was taken by value, so its rows can be moved out without a copy; they must not be
    // read from answer after this.
    list.actes = std::move(answer.rows);
    list.ok = true;
    return list;
}

QString member(const QJsonObject& row, const QString& key) {
    return Json::textOr(row.value(key));
}

RegisterList::Filter actesSearch() {
    RegisterList::Filter f;
    f.objectName = QStringLiteral("searchField");
    f.icon = QStringLiteral("🔍");
    f.keys = {QStringLiteral("nom_complet"), QStringLiteral("numero_identifiant"), QStringLiteral("type_acte")};
    return f;
}

// Runs the search through a temporary RegisterList model, so the matching rules are the model's
// own and are not written a second time here. The result holds copies of the rows the model still
// shows, in the model's order.
QList<QJsonObject> filterActes(const QList<QJsonObject>& actes, const QString& search) {
    ListRows::RowStore rows;
    for (const QJsonObject& a : actes)
        rows.append(a);
    RegisterList::Model model({}, {actesSearch()}, QStringLiteral("id_acte"));
    model.setRows(std::move(rows));
    // Index 0 is actesSearch(), the one filter given to the model above.
    model.setFilter(0, search);
    QList<QJsonObject> shown;
    for (int i = 0; i < model.rowCount(); ++i)
        shown.append(model.rowAt(i));
    return shown;
}

namespace {
// The two names under which the form holds the chosen signatory. Posted names may differ, as
// officerAsSent shows, but the field read is the same.
const QString kOfficer = QStringLiteral("officier_signataire");
const QString kQuality = QStringLiteral("qualite_signataire");

// A creation sends "0" for the act it makes; a correction and the steps after the first the act's id as held.
BodyTable newAct(const BodyTable& keys) {
    // idOrZero writes "0" only while id_acte is empty; if the form already holds an id, that id is
    // sent.
    return BodyTable{idOrZero()} + keys;
}
BodyTable heldAct(const BodyTable& keys) {
    return BodyTable{typed(QStringLiteral("id_acte"))} + keys;
}

// The holder as the saves send it, from the identifier to the domicile.
BodyTable holderKeys() {
    // mairie_id is left out, so each caller decides whether to put it in front: the NonDivorce
    // update does, the NonRemariage update does not.
    return BodyTable{trimmed(QStringLiteral("numero_identifiant")), typed(QStringLiteral("date_delivrance")),
                     typed(QStringLiteral("civilite"))} +
           Body::trimmedKeys({QStringLiteral("nom_complet"), QStringLiteral("date_naissance"),
                              QStringLiteral("lieu_naissance"), QStringLiteral("profession"),
                              QStringLiteral("domicile")});
}

// The holder of a certificate that names an identity paper, up to the name and from the place of birth on; the
// birth date between them is written differently by each certificate.
BodyTable paperHolderHead() {
    // Starts with mairie_id, unlike holderKeys, so a caller must not add it again. The caller
    // places the birth date between this block and paperHolderTail.
    return {mairieId(), trimmed(QStringLiteral("numero_identifiant")), typed(QStringLiteral("date_delivrance")),
            typed(QStringLiteral("civilite")), trimmed(QStringLiteral("nom_complet"))};
}
BodyTable paperHolderTail() {
    return {trimmed(QStringLiteral("lieu_naissance")), typed(QStringLiteral("type_piece")),
            trimmed(QStringLiteral("piece_num")),      typed(QStringLiteral("piece_date")),
            trimmed(QStringLiteral("profession")),     trimmed(QStringLiteral("domicile"))};
}

// The chosen signatory as held, and under the names the step and correction scripts read.
BodyTable signatoryAsHeld() {
    return {typed(kOfficer), typed(kQuality)};
}
BodyTable officerAsSent() {
    // The first name is the posted key and the second the form field: nom_officier carries what is
    // held in officier_signataire.
    return {typed(QStringLiteral("nom_officier"), kOfficer), typed(QStringLiteral("qualite_officier"), kQuality)};
}

// A document's identifier and date of issue.
BodyTable documentIdentity() {
    return {typed(QStringLiteral("identifiant"), QStringLiteral("numero_identifiant")),
            typed(QStringLiteral("date_delivrance"))};
}
// The holder's fields of a document, as they stand.
BodyTable holderDocumentFields() {
    // Values go as held, without trimming, so a preview shows what is in the form; the save tables
    // trim most of the same fields.
    return documentIdentity() + Body::typedKeys({QStringLiteral("nom_complet"), QStringLiteral("date_naissance"),
                                                 QStringLiteral("lieu_naissance"), QStringLiteral("profession"),
                                                 QStringLiteral("domicile")});
}
BodyTable paperDocumentFields() {
    return {typed(QStringLiteral("type_piece")), typed(QStringLiteral("piece_num")),
            typed(QStringLiteral("piece_date"))};
}
// The head of family on the collective documents, under the documents' own names.
BodyTable headOfFamily() {
    return {typed(QStringLiteral("chef_nom"), QStringLiteral("nom_complet")),
            typed(QStringLiteral("chef_nais"), QStringLiteral("date_naissance")),
            typed(QStringLiteral("chef_lieu"), QStringLiteral("lieu_naissance")),
            typed(QStringLiteral("chef_prof"), QStringLiteral("profession")),
            typed(QStringLiteral("chef_domicile"), QStringLiteral("domicile"))};
}
// The signatory on a document: as chosen, and the function from the letterhead.
BodyTable signatureDocumentFields() {
    return signatoryAsHeld() + BodyTable{entete(QStringLiteral("fonction_signataire"))};
}

// The creation screen's preview: the letterhead, the town hall's id, the document and the logo; the
// correction's: the letterhead and the document.
BodyTable creationPreview(const QStringList& letterhead, const BodyKey& mairie, const BodyTable& document) {
    // The source of the town hall's id is a parameter because it differs: NonRemariage and
    // NonDivorce take it from the letterhead, Livret from the workstation's configuration.
    return entetes(letterhead) + BodyTable{mairie} + document + BodyTable{entete(QStringLiteral("logo_base64"))};
}
BodyTable correctionPreview(const QStringList& letterhead, const BodyTable& document) {
    return entetes(letterhead) + document;
}

// commune falls back to the mairie_nom value instead of a fixed one.
PdfEnteteFallbacks communeFromMairieNom(PdfEnteteFallbacks f = {}) {
    // Replaces only the commune rule and keeps the rest of f, so
    // communeFromMairieNom(celibatFallbacks()) still has the region, province and codeRegistre
    // fallbacks. The fixed commune is emptied so that it does not stand beside the flag.
    f.commune.clear();
    f.communeIsMairieNom = true;
    return f;
}
} // namespace

namespace Celibat {
namespace {
// The save keys after id_acte: the form's fields are named after them.
BodyTable saveTail() {
    // Shared by the save and the update, which therefore differ in their id_acte entry alone. Here
    // the birth date between head and tail is trimmed.
    return paperHolderHead() + BodyTable{trimmed(QStringLiteral("date_naissance"))} + paperHolderTail() +
           Body::trimmedKeys({QStringLiteral("nom_pere"), QStringLiteral("nom_mere"), QStringLiteral("temoin1_nom"),
                              QStringLiteral("temoin2_nom")}) +
           signatoryAsHeld();
}
} // namespace

const BodyTable& saveBody() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The table names sources and holds no form values, so it does not go stale when the
    // form changes. The other static tables below work the same way.
    static const BodyTable table = newAct(saveTail());
    return table;
}

const BodyTable& updateBody() {
    static const BodyTable table = heldAct(saveTail());
    return table;
}

const BodyTable& previewBody() {
    // Written out instead of using creationPreview because the order differs: mairie_id comes
    // before the letterhead, the identity paper closes the list, and no logo is sent.
    static const BodyTable table = BodyTable{entete(QStringLiteral("mairie_id"))} +
                                   entetes(certificateLetterheadKeys()) + holderDocumentFields() +
                                   Body::typedKeys({QStringLiteral("nom_pere"), QStringLiteral("nom_mere"),
                                                    QStringLiteral("temoin1_nom"), QStringLiteral("temoin2_nom")}) +
                                   signatureDocumentFields() + paperDocumentFields();
    return table;
}
} // namespace Celibat

namespace NonRemariage {
namespace {
// The keys after id_acte and mairie_id: the form's fields are named after them.
BodyTable actKeys() {
    // Adds to the holder the spouse's death and the two witnesses with their papers, each trimmed,
    // then the signatory. mairie_id is absent because only the save sends it.
    BodyTable t = holderKeys();
    for (const char* k : {"conjoint_nom", "date_deces", "lieu_deces", "temoin1_nom", "temoin1_piece_num",
                          "temoin1_piece_date", "temoin2_nom", "temoin2_piece_num", "temoin2_piece_date"})
        t.append(trimmed(QLatin1String(k)));
    return t + signatoryAsHeld();
}
BodyTable documentKeys() {
    // The opening sentence comes first. The date and place of death are posted as conjoint_date
    // and conjoint_lieu, while the form holds them as date_deces and lieu_deces.
    return BodyTable{phraseIntro(kCertifionsQue)} + holderDocumentFields() +
           BodyTable{typed(QStringLiteral("conjoint_nom")),
                     typed(QStringLiteral("conjoint_date"), QStringLiteral("date_deces")),
                     typed(QStringLiteral("conjoint_lieu"), QStringLiteral("lieu_deces")),
                     typed(QStringLiteral("temoin1_nom")), typed(QStringLiteral("temoin2_nom"))} +
           signatureDocumentFields();
}
} // namespace

const BodyTable& saveBody() {
    // mairie_id goes between id_acte and the act's keys; updateBody goes straight from id_acte to
    // those keys.
    static const BodyTable table = newAct(BodyTable{mairieId()} + actKeys());
    return table;
}

const BodyTable& updateBody() {
    static const BodyTable table = heldAct(actKeys());
    return table;
}

const BodyTable& previewBody() {
    static const BodyTable table =
        creationPreview(certificateLetterheadKeys(), entete(QStringLiteral("mairie_id")), documentKeys());
    return table;
}

const BodyTable& correctionPreviewBody() {
    // Same document as the creation preview, without mairie_id and the logo.
    static const BodyTable table = correctionPreview(certificateLetterheadKeys(), documentKeys());
    return table;
}

// The creation screen has a fixed commune to fall back on, while correctionFallbacks takes the
// mairie_nom value.
PdfEnteteFallbacks fallbacks() {
    PdfEnteteFallbacks f;
    f.commune = Params::nomMairieEntete;
    return f;
}

PdfEnteteFallbacks correctionFallbacks() {
    return communeFromMairieNom();
}
} // namespace NonRemariage

namespace {
// The applicant of a first step (non-divorce, collective life): the dates as yyyy-mm-dd, the birth date trimmed
// first.
BodyTable applicantStep1() {
    // Shared by NonDivorce, which adds the two witnesses after it, and VieCollectif, which uses it
    // unchanged. No signatory is included: both send it with their second step.
    return newAct({mairieId(), trimmed(QStringLiteral("numero_identifiant")),
                   frToSql(QStringLiteral("date_delivrance")), typed(QStringLiteral("civilite")),
                   trimmed(QStringLiteral("nom_complet")), trimmedFrToSql(QStringLiteral("date_naissance")),
                   trimmed(QStringLiteral("lieu_naissance")), trimmed(QStringLiteral("profession")),
                   trimmed(QStringLiteral("domicile"))});
}
} // namespace

namespace NonDivorce {
namespace {
// A list of its own, with mairie_nom first, used by both NonDivorce previews in place of
// certificateLetterheadKeys().
const QStringList kDocumentLetterhead{QStringLiteral("mairie_nom"), QStringLiteral("region"),
                                      QStringLiteral("province"), QStringLiteral("commune"),
                                      QStringLiteral("code_registre")};
BodyTable documentKeys() {
    return holderDocumentFields() +
           Body::typedKeys({QStringLiteral("nom_conjoint"), QStringLiteral("date_mariage"),
                            QStringLiteral("lieu_mariage"), QStringLiteral("temoin1_nom"),
                            QStringLiteral("temoin2_nom")}) +
           signatureDocumentFields();
}
} // namespace

const BodyTable& step1Body() {
    // Creates the act with the applicant and the witnesses. The spouse, the marriage and the
    // officer follow in step2Body, which needs the id_acte obtained by then.
    static const BodyTable table =
        applicantStep1() + Body::trimmedKeys({QStringLiteral("temoin1_nom"), QStringLiteral("temoin2_nom")});
    return table;
}

const BodyTable& step2Body() {
    // The marriage date is trimmed and then converted: " 05/03/2020 " is sent as "2020-03-05".
    // updateBody sends the same field trimmed but otherwise as typed.
    static const BodyTable table =
        heldAct({mairieId(), trimmed(QStringLiteral("nom_conjoint")), trimmed(QStringLiteral("profession_conjoint")),
                 trimmed(QStringLiteral("domicile_conjoint")), trimmedFrToSql(QStringLiteral("date_mariage")),
                 trimmed(QStringLiteral("lieu_mariage"))}) +
        officerAsSent();
    return table;
}

const BodyTable& updateBody() {
    // A correction sends in one body what the creation splits over two steps. Its dates keep the
    // form's writing, so the step tables can't simply be joined to replace it.
    static const BodyTable table =
        heldAct(BodyTable{mairieId()} + holderKeys() +
                Body::trimmedKeys({QStringLiteral("nom_conjoint"), QStringLiteral("profession_conjoint"),
                                   QStringLiteral("domicile_conjoint"), QStringLiteral("date_mariage"),
                                   QStringLiteral("lieu_mariage"), QStringLiteral("temoin1_nom"),
                                   QStringLiteral("temoin2_nom")}) +
                officerAsSent());
    return table;
}

const BodyTable& previewBody() {
    static const BodyTable table =
        creationPreview(kDocumentLetterhead, entete(QStringLiteral("mairie_id")), documentKeys());
    return table;
}

const BodyTable& correctionPreviewBody() {
    static const BodyTable table = correctionPreview(kDocumentLetterhead, documentKeys());
    return table;
}

PdfEnteteFallbacks fallbacks() {
    return {};
}

// Reads the spouse into values named like the form's fields, ready for step2Body to read. kind
// becomes Found only once data has proved to be an object; each earlier return leaves it at its
// default and gives an error text.
Conjoint readConjoint(const HttpResult& result) {
    Conjoint c;
    const Outcome o = readAnswer(result, QStringLiteral("Erreur serveur"), true);
    if (!o.ok()) {
        c.error = o.error;
        return c;
    }
    const QJsonValue data = o.answer.value(QStringLiteral("data"));
    // An absent member reads as undefined and an explicit null as null; both mean that no spouse
    // came, and get a different text from data of the wrong type.
    if (data.isUndefined() || data.isNull()) {
        c.error = QStringLiteral("réponse du serveur sans conjoint");
        return c;
    }
    if (!data.isObject()) {
        c.error = QStringLiteral("Réponse invalide du serveur");
        return c;
    }
    const QJsonObject spouse = data.toObject();
    c.kind = Conjoint::Kind::Found;
    // The server's member names are mapped one by one: profession becomes profession_conjoint and
    // domicile becomes domicile_conjoint, because the plain names already belong to the applicant
    // on the form.
    c.values.insert(QStringLiteral("nom_conjoint"), member(spouse, QStringLiteral("nom_conjoint")));
    c.values.insert(QStringLiteral("profession_conjoint"), member(spouse, QStringLiteral("profession")));
    c.values.insert(QStringLiteral("domicile_conjoint"), member(spouse, QStringLiteral("domicile")));
    // The spouse's date and place of birth members carry the marriage's.
    c.values.insert(QStringLiteral("date_mariage"),
                    FrenchDates::_formatDateSQLtoFR(member(spouse, QStringLiteral("date_naissance"))));
    c.values.insert(QStringLiteral("lieu_mariage"), member(spouse, QStringLiteral("lieu_naissance")));
    return c;
}
} // namespace NonDivorce

namespace NonInscription {

// The form has a single date field and a single place field for both modes. The mode's dateKey and
// placeKey decide the posted name, so date_evenement goes out as date_naissance or as date_deces.
const QString kDateField = QStringLiteral("date_evenement");
const QString kPlaceField = QStringLiteral("lieu_evenement");

// The members are filled by position, so their order must follow the declaration of Mode. They are
// all plain texts, and two swapped entries would still compile.
const Mode& naissance() {
    static const Mode m{
        QStringLiteral("NAISSANCE"),         QStringLiteral("NAISSANCE"),           QStringLiteral("Né(e) le"),
        QStringLiteral("Lieu de naissance"), QStringLiteral("date_naissance"),      QStringLiteral("lieu_naissance"),
        QStringLiteral("NON_INS_NAISSANCE"), QStringLiteral("radar_naissance.php"), QStringLiteral("naissance")};
    return m;
}

// The first text, without accents, is the value that modeOf compares and the previews post; the
// accented one beside it is a separate member.
const Mode& deces() {
    static const Mode m{
        QStringLiteral("DECES"),         QStringLiteral("DÉCÈS"),           QStringLiteral("Décédé(e) le"),
        QStringLiteral("Lieu du décès"), QStringLiteral("date_deces"),      QStringLiteral("lieu_deces"),
        QStringLiteral("NON_INS_DECES"), QStringLiteral("radar_deces.php"), QStringLiteral("décès")};
    return m;
}

// Anything other than NON_INS_DECES, an empty text included, counts as a birth.
const Mode& modeOfTypeActe(const QString& typeActe) {
    return typeActe == QLatin1String("NON_INS_DECES") ? deces() : naissance();
}

// The comparison is exact: "DECES" gives deces(), while "DÉCÈS" or an unknown text gives
// naissance().
const Mode& modeOf(const QString& value) {
    return value == deces().value ? deces() : naissance();
}

namespace {
// type_acte comes from the mode and not from the form, so a birth is sent as NON_INS_NAISSANCE;
// modeOfTypeActe finds the mode again from that same text.
BodyTable head(const Mode& mode) {
    return {fixed(QStringLiteral("type_acte"), mode.typeActe), trimmed(QStringLiteral("numero_identifiant")),
            typed(QStringLiteral("date_delivrance")), trimmed(QStringLiteral("nom_complet"))};
}
BodyTable tail() {
    return Body::trimmedKeys({QStringLiteral("temoin1_nom"), QStringLiteral("temoin2_nom")}) + signatoryAsHeld();
}
BodyTable documentHead() {
    return documentIdentity() + BodyTable{typed(QStringLiteral("nom_complet"))};
}
// Each parent's tick comes before the name and domicile. The update and the correction preview put
// it after them, so they write out their own lists.
BodyTable parentsTyped() {
    return {tick10(QStringLiteral("pere_decede")),  typed(QStringLiteral("nom_pere")),
            typed(QStringLiteral("domicile_pere")), tick10(QStringLiteral("mere_decedee")),
            typed(QStringLiteral("nom_mere")),      typed(QStringLiteral("domicile_mere"))};
}
BodyTable documentTail() {
    return Body::typedKeys({QStringLiteral("temoin1_nom"), QStringLiteral("temoin2_nom")}) + signatureDocumentFields();
}
} // namespace

// Returned by value and built at each call, because the posted keys depend on the mode; a single
// static table would keep the first mode asked for. The event's date goes exactly as held, while
// the place is trimmed.
BodyTable saveBody(const Mode& mode) {
    return newAct(BodyTable{mairieId()} + head(mode) +
                  BodyTable{typed(mode.dateKey, kDateField), trimmed(mode.placeKey, kPlaceField),
                            typed(QStringLiteral("sexe")), tick10(QStringLiteral("pere_decede")),
                            trimmed(QStringLiteral("nom_pere")), trimmed(QStringLiteral("domicile_pere")),
                            tick10(QStringLiteral("mere_decedee")), trimmed(QStringLiteral("nom_mere")),
                            trimmed(QStringLiteral("domicile_mere"))} +
                  tail());
}

// Differs from saveBody in three ways: id_acte is sent as held, the event's date is trimmed, and
// each parent's tick follows the name and domicile.
BodyTable updateBody(const Mode& mode) {
    return heldAct(BodyTable{mairieId()} + head(mode) +
                   BodyTable{trimmed(mode.dateKey, kDateField), trimmed(mode.placeKey, kPlaceField),
                             typed(QStringLiteral("sexe")), trimmed(QStringLiteral("nom_pere")),
                             trimmed(QStringLiteral("domicile_pere")), tick10(QStringLiteral("pere_decede")),
                             trimmed(QStringLiteral("nom_mere")), trimmed(QStringLiteral("domicile_mere")),
                             tick10(QStringLiteral("mere_decedee"))} +
                   tail());
}

// An officer or quality not yet chosen shows as dots in the opening sentence. The logo and the
// mode's value close the body.
BodyTable previewBody(const Mode& mode) {
    return entetes(certificateLetterheadKeys()) + BodyTable{entete(QStringLiteral("mairie_id"))} + documentHead() +
           BodyTable{phraseIntro(kCertifionsApresRegistres, kSixteenDots), typed(mode.dateKey, kDateField),
                     typed(mode.placeKey, kPlaceField), typed(QStringLiteral("sexe"))} +
           parentsTyped() + documentTail() +
           BodyTable{entete(QStringLiteral("logo_base64")), fixed(QStringLiteral("type_non_inscription"), mode.value)};
}

// Has no mairie_id and no logo, puts the opening sentence before the document's identity, and
// gives the sentence no text for an empty officer or quality.
BodyTable correctionPreviewBody(const Mode& mode) {
    return entetes(certificateLetterheadKeys()) + BodyTable{phraseIntro(kCertifionsApresRegistres)} + documentHead() +
           BodyTable{typed(mode.dateKey, kDateField),        typed(mode.placeKey, kPlaceField),
                     typed(QStringLiteral("sexe")),          typed(QStringLiteral("nom_pere")),
                     typed(QStringLiteral("domicile_pere")), tick10(QStringLiteral("pere_decede")),
                     typed(QStringLiteral("nom_mere")),      typed(QStringLiteral("domicile_mere")),
                     tick10(QStringLiteral("mere_decedee"))} +
           documentTail() + BodyTable{fixed(QStringLiteral("type_non_inscription"), mode.value)};
}

const BodyTable& radarBody() {
    // The holder's name is held as nom_complet but posted as nom_prenoms; the parents keep their
    // names.
    static const BodyTable table{trimmed(QStringLiteral("nom_prenoms"), QStringLiteral("nom_complet")),
                                 trimmed(QStringLiteral("nom_pere")), trimmed(QStringLiteral("nom_mere"))};
    return table;
}

// Keeps the celibat texts for region, province and codeRegistre, and lets the commune follow
// mairie_nom.
PdfEnteteFallbacks fallbacks() {
    return communeFromMairieNom(celibatFallbacks());
}
} // namespace NonInscription

// Builds each row with the same table mechanism as a whole body and writes the results as one JSON
// array, in row order. Letterhead and settings are left empty here, so members should draw on the
// row's own values. The array is a text, which a body can then carry as one typed value.
QString listJson(const ListMembers& members, const QList<Values>& rows) {
    QList<JsonWriter::Object> objects;
    for (const Values& row : rows)
        objects.append(buildBody(members, {row, {}}));
    return JsonWriter::array(objects);
}

namespace Residence {
namespace {
// The document's fields after the letterhead.
BodyTable previewFields() {
    // Goes by the form's own field names, unlike saveBody, which renames several of them.
    return holderDocumentFields() + BodyTable{typed(QStringLiteral("date_residence"))} + paperDocumentFields() +
           BodyTable{typed(QStringLiteral("quittance_num")), typed(QStringLiteral("quittance_date"))} +
           signatureDocumentFields();
}
} // namespace

const BodyTable& saveBody() {
    // Where two names are given, the first is posted and the second is read: num_piece carries
    // piece_num, and domicile_titulaire carries domicile.
    static const BodyTable table =
        newAct({mairieId(), trimmed(QStringLiteral("identifiant_complet"), QStringLiteral("numero_identifiant")),
                typed(QStringLiteral("date_delivrance")),
                typed(QStringLiteral("civilite_titulaire"), QStringLiteral("civilite")),
                trimmed(QStringLiteral("nom_complet_titulaire"), QStringLiteral("nom_complet")),
                trimmed(QStringLiteral("date_naissance")), trimmed(QStringLiteral("lieu_naissance")),
                trimmed(QStringLiteral("domicile_titulaire"), QStringLiteral("domicile")),
                trimmed(QStringLiteral("date_residence")),
                trimmed(QStringLiteral("profession_titulaire"), QStringLiteral("profession")),
                typed(QStringLiteral("type_piece")), trimmed(QStringLiteral("num_piece"), QStringLiteral("piece_num")),
                typed(QStringLiteral("date_etablissement_piece"), QStringLiteral("piece_date")),
                trimmed(QStringLiteral("quittance_num")), typed(QStringLiteral("quittance_date"))}) +
        officerAsSent();
    return table;
}

const BodyTable& updateBody() {
    // The save's keys in the update's order, id_acte as held.
    static const BodyTable table = [] {
        // Declared apart because the save's entry would turn an empty id into "0"; this one sends
        // the field as it is.
        BodyTable t{typed(QStringLiteral("id_acte"))};
        // Picks each entry out of saveBody() by its posted key, so trimming and renaming are
        // defined once. A name that saveBody() lacks adds nothing, without any error, and a key
        // newly added to the save reaches the update only when it is also listed here.
        for (const char* key :
             {"mairie_id", "identifiant_complet", "date_delivrance", "civilite_titulaire", "nom_complet_titulaire",
              "date_naissance", "lieu_naissance", "type_piece", "num_piece", "date_etablissement_piece",
              "profession_titulaire", "domicile_titulaire", "date_residence", "quittance_num", "quittance_date",
              "nom_officier", "qualite_officier"})
            for (const BodyKey& k : saveBody())
                if (k.key == QLatin1String(key)) t.append(k);
        return t;
    }();
    return table;
}

const BodyTable& previewBody() {
    // id_acte and mairie_id come before the letterhead, and no logo is sent; the correction
    // preview leaves out id_acte and ends with the logo.
    static const BodyTable table =
        heldAct(BodyTable{mairieId()} + entetes(certificateLetterheadKeys()) + previewFields());
    return table;
}

const BodyTable& correctionPreviewBody() {
    // numero_identifiant goes out twice, as identifiant within the document's fields and again as
    // id near the end.
    static const BodyTable table = BodyTable{mairieId()} + entetes(certificateLetterheadKeys()) + previewFields() +
                                   BodyTable{typed(QStringLiteral("id"), QStringLiteral("numero_identifiant")),
                                             entete(QStringLiteral("logo_base64"))};
    return table;
}
} // namespace Residence

namespace VieIndividuel {
namespace {
// The save's keys after the birth date, shared by the save and the update.
BodyTable saveTail() {
    return paperHolderTail() + signatoryAsHeld();
}
BodyTable previewFields() {
    return holderDocumentFields() + paperDocumentFields() + signatureDocumentFields();
}
} // namespace

const BodyTable& saveBody() {
    // The birth date goes as typed, blanks included.
    static const BodyTable table =
        newAct(paperHolderHead() + BodyTable{typed(QStringLiteral("date_naissance"))} + saveTail());
    return table;
}

const BodyTable& updateBody() {
    // Same keys and order as the save, except that id_acte is sent as held and the birth date is
    // trimmed.
    static const BodyTable table =
        heldAct(paperHolderHead() + BodyTable{trimmed(QStringLiteral("date_naissance"))} + saveTail());
    return table;
}

const BodyTable& previewBody() {
    // No opening sentence is sent here; correctionPreviewBody adds one just before the document's
    // fields.
    static const BodyTable table =
        heldAct(BodyTable{mairieId()} + entetes(certificateLetterheadKeys()) + previewFields());
    return table;
}

PdfEnteteFallbacks previewFallbacks() {
    return communeFromMairieNom();
}

const BodyTable& correctionPreviewBody() {
    static const BodyTable table = BodyTable{mairieId()} + entetes(certificateLetterheadKeys()) +
                                   BodyTable{phraseIntro(kCertifionsQue)} + previewFields() +
                                   BodyTable{entete(QStringLiteral("logo_base64"))};
    return table;
}

// Unlike previewFallbacks, this keeps the fixed texts for region, province and codeRegistre; in
// both, the commune follows mairie_nom.
PdfEnteteFallbacks correctionPreviewFallbacks() {
    return communeFromMairieNom(celibatFallbacks());
}

// Gives the id the server expects to assign next, or nothing if the answer is not a status 200
// with a JSON object. A next_id of 42 gives "42".
std::optional<QString> nextId(const HttpResult& result) {
    if (!result.http200()) return std::nullopt;
    const std::optional<QJsonObject> answer = result.jsonObject();
    if (!answer) return std::nullopt;
    // Only a whole number names an act: absent, null, "null" or any other text predicts nothing.
    const std::optional<qint64> n = Json::integer(answer->value(QStringLiteral("next_id")));
    // Zero and negative numbers are whole but name no act, so they count as no prediction.
    if (!n || *n <= 0) return std::nullopt;
    return QString::number(*n);
}
} // namespace VieIndividuel

namespace VieCollectif {
// Three separate form values hold the children because each use writes them differently: step 2
// converts the birth date, the preview renames members, and the update only trims. The three
// bodies post their own one under the same key, enfants.
const QString kStep2Children = QStringLiteral("enfants_etape2");
const QString kPreviewChildren = QStringLiteral("enfants_apercu");
const QString kUpdateChildren = QStringLiteral("enfants_modification");

namespace {
// A child's object under the row's own names; only the birth date's writing differs.
ListMembers childMembers(const BodyKey& nais) {
    return {trimmed(QStringLiteral("nom")), nais, trimmed(QStringLiteral("lieu")), typed(QStringLiteral("sexe")),
            trimmed(QStringLiteral("acte"))};
}
} // namespace

const ListMembers& step2Children() {
    // The birth date is sent as yyyy-mm-dd: "05/03/2020" becomes "2020-03-05".
    static const ListMembers members = childMembers(Body::trimmedIsoDate(QStringLiteral("nais")));
    return members;
}

const ListMembers& previewChildren() {
    // The preview wants the longer names, so nom, nais and lieu of the row are posted as
    // nom_complet, date_naissance and lieu_naissance.
    static const ListMembers members{trimmed(QStringLiteral("nom_complet"), QStringLiteral("nom")),
                                     trimmed(QStringLiteral("date_naissance"), QStringLiteral("nais")),
                                     trimmed(QStringLiteral("lieu_naissance"), QStringLiteral("lieu")),
                                     typed(QStringLiteral("sexe")), trimmed(QStringLiteral("acte"))};
    return members;
}

const ListMembers& updateChildren() {
    // The birth date keeps the writing it has in the row, apart from surrounding blanks.
    static const ListMembers members = childMembers(trimmed(QStringLiteral("nais")));
    return members;
}

const BodyTable& step1Body() {
    static const BodyTable table = applicantStep1();
    return table;
}

const BodyTable& step2Body() {
    // The officer goes before the children here, whereas updateBody sends the children first. The
    // list must already be held under enfants_etape2, since the table only copies that text.
    static const BodyTable table =
        heldAct(BodyTable{mairieId()} + officerAsSent() + BodyTable{typed(QStringLiteral("enfants"), kStep2Children)});
    return table;
}

const BodyTable& updateBody() {
    // Covers both creation steps in one body. The holder's dates are sent in the form's writing,
    // where applicantStep1 converts them.
    static const BodyTable table =
        heldAct(BodyTable{mairieId()} + holderKeys() + BodyTable{typed(QStringLiteral("enfants"), kUpdateChildren)}) +
        officerAsSent();
    return table;
}

const BodyTable& previewBody() {
    // The head of family goes out under the chef_ names, so the plain names such as nom_complet
    // appear only inside the children's list.
    static const BodyTable table = BodyTable{mairieId()} + entetes(certificateLetterheadKeys()) + documentIdentity() +
                                   headOfFamily() + BodyTable{typed(QStringLiteral("enfants"), kPreviewChildren)} +
                                   signatureDocumentFields() + BodyTable{entete(QStringLiteral("logo_base64"))};
    return table;
}

// Reads the stored children into rows named nom, nais, lieu, acte and sexe, the names the
// children's member tables read. ok is set only after the last child, so an empty array is a
// success with no rows.
Enfants readEnfants(const HttpResult& result) {
    Enfants out;
    const Outcome o = readAnswer(result, QStringLiteral("Erreur lors du chargement des enfants"), true);
    if (!o.ok()) {
        out.error = o.error;
        return out;
    }
    const QJsonValue data = o.answer.value(QStringLiteral("data"));
    // An act stored without children answers an empty list; no list at all is no read.
    if (data.isUndefined() || data.isNull()) {
        out.error = QStringLiteral("réponse du serveur sans liste des enfants");
        return out;
    }
    if (!data.isArray()) {
        out.error = QStringLiteral("liste des enfants illisible");
        return out;
    }
    // In each pair the first name is the row's and the second the server's: numero_acte_etat_civil
    // is read into acte.
    const QList<FormLoad::Reading> readings{
        FormLoad::text(QStringLiteral("nom"), QStringLiteral("nom_complet")),
        FormLoad::date(QStringLiteral("nais"), QStringLiteral("date_naissance")),
        FormLoad::text(QStringLiteral("lieu"), QStringLiteral("lieu_naissance")),
        FormLoad::text(QStringLiteral("acte"), QStringLiteral("numero_acte_etat_civil")),
        FormLoad::text(QStringLiteral("sexe"), QStringLiteral("sexe"), QStringLiteral("M"))};
    for (const QJsonValue& child : data.toArray()) {
        // A list read in part is not read: its rows go with the failure.
        if (!child.isObject()) return Enfants{.error = QStringLiteral("liste des enfants illisible")};
        const FormLoad::Loaded loaded = FormLoad::load(child.toObject(), readings);
        if (!loaded.ok()) return Enfants{.error = loaded.error()};
        out.rows.append(loaded.values);
    }
    out.ok = true;
    return out;
}
} // namespace VieCollectif

namespace Livret {

// Livret's lists are held under these two names. The wives are posted as conjoints in step 2 but
// as conjointes in the preview, from the same held text.
const QString kConjoints = QStringLiteral("conjoints");
const QString kEnfants = QStringLiteral("enfants");

// Serves as the list of card fields and, through wifeMembers, as the posted members in this order.
// readDetails fills the same five names from kWifeMembers, so a change here has to be made there
// too.
const QStringList& wifeKeys() {
    static const QStringList keys{QStringLiteral("nom_complet"), QStringLiteral("date_naissance"),
                                  QStringLiteral("lieu_naissance"), QStringLiteral("acte_mariage"),
                                  QStringLiteral("date_mariage")};
    return keys;
}

// Works like wifeKeys, with kChildMembers as the matching table on the reading side.
const QStringList& childKeys() {
    static const QStringList keys{QStringLiteral("nom_complet"), QStringLiteral("date_naissance"),
                                  QStringLiteral("lieu_naissance"), QStringLiteral("acte_naissance"),
                                  QStringLiteral("date_acte_naissance")};
    return keys;
}

const ListMembers& wifeMembers() {
    // Posted name and card name are the same for each member; dates are trimmed but not converted.
    static const ListMembers members = Body::trimmedKeys(wifeKeys());
    return members;
}

const ListMembers& childMembers() {
    static const ListMembers members = Body::trimmedKeys(childKeys());
    return members;
}

namespace {
// Step 1 after its identifier: the head of family, the booklet and the officer.
BodyTable step1Tail() {
    // Used by both the creation and the correction, which differ in how id_acte is written. The
    // booklet's date is trimmed, while date_delivrance goes exactly as held.
    return BodyTable{mairieId(),
                     trimmed(QStringLiteral("numero_identifiant")),
                     typed(QStringLiteral("date_delivrance")),
                     trimmed(QStringLiteral("numero_livret")),
                     trimmed(QStringLiteral("date_livret")),
                     trimmed(QStringLiteral("lieu_livret")),
                     typed(QStringLiteral("civilite")),
                     trimmed(QStringLiteral("nom_complet")),
                     trimmed(QStringLiteral("date_naissance")),
                     trimmed(QStringLiteral("lieu_naissance")),
                     trimmed(QStringLiteral("profession")),
                     trimmed(QStringLiteral("domicile"))} +
           officerAsSent();
}
// The document's fields after the letterhead, up to the signatory's function.
BodyTable previewFields() {
    // The signatory is posted here as signataire and qualite, so signatureDocumentFields, which
    // keeps the form's names, can't be reused. The booklet's number is likewise shortened to
    // num_livret.
    return documentIdentity() +
           BodyTable{typed(QStringLiteral("num_livret"), QStringLiteral("numero_livret")),
                     typed(QStringLiteral("date_livret")), typed(QStringLiteral("lieu_livret"))} +
           headOfFamily() +
           BodyTable{typed(QStringLiteral("conjointes"), kConjoints), typed(QStringLiteral("enfants"), kEnfants),
                     typed(QStringLiteral("signataire"), QStringLiteral("officier_signataire")),
                     typed(QStringLiteral("qualite"), QStringLiteral("qualite_signataire")),
                     entete(QStringLiteral("fonction_signataire"))};
}
} // namespace

const BodyTable& step1Body() {
    static const BodyTable table = newAct(step1Tail());
    return table;
}

const BodyTable& correctionStep1Body() {
    static const BodyTable table = heldAct(step1Tail());
    return table;
}

const BodyTable& step2Body() {
    // Sends just the act's id and the wives. step3Body also sends mairie_id, so the two steps are
    // not built alike.
    static const BodyTable table = heldAct({typed(QStringLiteral("conjoints"), kConjoints)});
    return table;
}

const BodyTable& step3Body() {
    static const BodyTable table = heldAct({mairieId(), typed(QStringLiteral("enfants"), kEnfants)});
    return table;
}

const BodyTable& previewBody() {
    // mairie_id comes from the workstation's configuration here, where NonRemariage and NonDivorce
    // read it from the letterhead.
    static const BodyTable table = creationPreview(certificateLetterheadKeys(), mairieId(), previewFields());
    return table;
}

const BodyTable& correctionPreviewBody() {
    static const BodyTable table = correctionPreview(certificateLetterheadKeys(), previewFields());
    return table;
}

PdfEnteteFallbacks fallbacks() {
    return {};
}

// Turns "2020-03-05" into "05/03/2020". No value, an empty text, "0000-00-00" and the text "null"
// give an empty field; a text without exactly two dashes, such as "2020", comes back unchanged.
QString _formatSQLtoFR(const std::optional<QString>& value) {
    if (!value) return {};
    const QString& v = *value;
    if (v.isEmpty() || v == QLatin1String("0000-00-00") || v == QLatin1String("null")) return {};
    const QStringList parts = v.split(u'-');
    // Written back part by part: no parsing, no zero added or removed.
    if (parts.size() != 3) return v;
    return parts.at(2) + u'/' + parts.at(1) + u'/' + parts.at(0);
}

namespace {
// Links one field of a card to one member of the server's row; date marks the values that
// _formatSQLtoFR rewrites.
struct Member {
    const char* card;   // the card's key
    const char* stored; // the member of the server's row
    bool date;
};
// Some names differ between the two sides: the card's nom_complet is stored as nom_conjoint, and
// acte_mariage as numero_acte_mariage.
const Member kWifeMembers[]{{"nom_complet", "nom_conjoint", false},
                            {"date_naissance", "date_naissance", true},
                            {"lieu_naissance", "lieu_naissance", false},
                            {"acte_mariage", "numero_acte_mariage", false},
                            {"date_mariage", "date_mariage", true}};
// A child's own name is stored as nom_complet, unlike a wife's, but the act's number and date have
// other names on the server.
const Member kChildMembers[]{{"nom_complet", "nom_complet", false},
                             {"date_naissance", "date_naissance", true},
                             {"lieu_naissance", "lieu_naissance", false},
                             {"acte_naissance", "numero_acte_etat_civil", false},
                             {"date_acte_naissance", "date_acte", true}};

// One list of the answer as card values; the error when it is not a list of objects of scalars.
template <std::size_t N>
std::optional<QString> readRows(const QJsonObject& answer, const QString& list, const Member (&members)[N],
                                QList<Values>& into) {
    const QJsonValue v = answer.value(list);
    // An absent list is an error, while an empty array passes and adds no rows.
    if (!v.isArray()) return QStringLiteral("liste « %1 » absente ou invalide").arg(list);
    for (const QJsonValue& element : v.toArray()) {
        if (!element.isObject()) return QStringLiteral("liste « %1 » invalide").arg(list);
        const QJsonObject o = element.toObject();
        Values row;
        for (const Member& m : members) {
            const QString stored = QString::fromLatin1(m.stored);
            const QJsonValue value = o.value(stored);
            // Nested data is refused before the conversion to text, so the error can name both the
            // list and the member.
            if (value.isObject() || value.isArray())
                return QStringLiteral("valeur illisible dans « %1 » (%2)").arg(list, stored);
            // A number is read as its text; null or absent gives an empty field.
            const std::optional<QString> text = Json::text(value);
            // The field is inserted even when the value is missing, so each row has the full set
            // of card keys.
            row.insert(QString::fromLatin1(m.card), m.date ? _formatSQLtoFR(text) : text.value_or(QString()));
        }
        // Rows added before a bad element stay in into, so the returned error, not the size of the
        // list, tells whether the read succeeded.
        into.append(row);
    }
    return std::nullopt;
}
} // namespace

// Reads the wives, then the children, and stops at the first error. ok is set only when both lists
// were read; without it, d may still hold the wives or some of the rows, which must not be taken
// as complete.
Details readDetails(const HttpResult& result) {
    Details d;
    const Outcome o = readAnswer(result, QStringLiteral("Erreur serveur"), true);
    if (!o.ok()) {
        d.error = o.error;
        return d;
    }
    // readRows returns a text only on failure, so this branch runs when the list could not be
    // read.
    if (auto e = readRows(o.answer, QStringLiteral("conjointes"), kWifeMembers, d.wives)) {
        d.error = *e;
        return d;
    }
    if (auto e = readRows(o.answer, QStringLiteral("enfants"), kChildMembers, d.children)) {
        d.error = *e;
        return d;
    }
    d.ok = true;
    return d;
}

} // namespace Livret

} // namespace CertificateRules
