/*
 * Turns administration forms and local rows into request fields, and server answers into either
 * usable values or a notice to show. The list and save readers check the transport first, then the
 * status and the JSON, so that a broken answer is told apart from a refusal. The coroutines join
 * these pieces with the local database: they send, judge the answer, and write locally once the
 * server has accepted. The is_synced column links the steps: an extract form's row carries 0, and
 * an accepted push sets 1 if the row still holds what was sent. The last part relays the
 * platform's network state as one signal from a shared object.
 */
#include "services/admin_rules.h"

#include "services/app_config.h"
#include "services/extrait_template.h"
#include "services/json_read.h"
#include "services/startup.h"
#include "services/text_utils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QLocale>
#include <QNetworkInformation>
#include <QPointer>
#include <cmath>

namespace AdminRules {

namespace {

// The server's message, the fallback when it has none or only blanks.
QString messageOr(const QJsonObject& o, const QString& fallback) {
    const QString m = Json::message(o, QString());
    // Trimming serves the blank test alone: a message with text in it is returned with its outer
    // blanks as received.
    return m.trimmed().isEmpty() ? fallback : m;
}

QList<QJsonObject> objectsOf(const QJsonArray& list) {
    QList<QJsonObject> rows;
    // Elements that are not objects are dropped without an error, so [{"id":1}, null, 3] gives one
    // row.
    for (const QJsonValue& v : list)
        if (v.isObject()) rows << v.toObject();
    return rows;
}

// A refusal whose message is an object or a list cannot say why: the answer is broken, not a refusal.
bool unreadableMessage(const QJsonObject& o) {
    const QJsonValue message = o.value(u"message");
    return message.isObject() || message.isArray();
}

ListAnswer notice(Tone tone, const QString& text) {
    return ListAnswer{std::nullopt, Outcome{tone, text}};
}

// A text member: scalars as text, none for null or absent; false when it holds an object or a list.
bool readText(const QJsonObject& o, const char* key, std::optional<QString>& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    // On false, out keeps its former value, so the caller has to give up the whole record instead
    // of using it.
    if (v.isObject() || v.isArray()) return false;
    out = Json::text(v);
    return true;
}

// An absent text becomes an invalid QVariant, which stays distinct from an empty string when it is
// written to the database.
QVariant noneOr(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}

QString storedText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    // A real goes through numberText because QVariant's own toString() would turn 20.0 into "20"
    // and lose the decimal that the form shows and the push sends.
    if (v.typeId() == QMetaType::Double) return numberText(v);
    return v.toString();
}

} // namespace

// ---------------------------------------------------------------- users and centres

QStringList roles() {
    return {QStringLiteral("Utilisateur"), QStringLiteral("Super-Utilisateur"), QStringLiteral("Administrateur")};
}

QStringList centreTypes() {
    return {QStringLiteral("Mairie"), QStringLiteral("Hôpital"), QStringLiteral("CMA/CM"), QStringLiteral("CSPS"),
            QStringLiteral("Village/Secteur")};
}

ListAnswer readUsersList(const HttpResult& r) {
    const QString unreachable = QStringLiteral("Erreur : Serveur inaccessible ou délai dépassé");
    if (!r.answered()) return notice(Tone::Failure, unreachable);
    // The status is judged before the body: a 404 shows "Erreur HTTP: 404" even if its body holds
    // a JSON message.
    if (r.status != 200) return notice(Tone::Failure, QStringLiteral("Erreur HTTP: %1").arg(r.status));
    const auto o = r.jsonObject();
    if (!o) return notice(Tone::Failure, unreachable);
    if (!Json::isSuccess(*o)) {
        if (unreadableMessage(*o)) return notice(Tone::Failure, unreachable);
        return notice(Tone::Refusal, messageOr(*o, QStringLiteral("Erreur serveur")));
    }
    const QJsonValue users = o->value(u"users");
    // A success without a users array is a failure, so the caller's list is not replaced by an
    // empty one. An empty array is valid and does replace it.
    if (!users.isArray()) return notice(Tone::Failure, unreachable);
    return ListAnswer{objectsOf(users.toArray()), std::nullopt};
}

ListAnswer readCentresList(const HttpResult& r) {
    const QString failure = QStringLiteral("Erreur de connexion");
    if (!r.answered()) return notice(Tone::Failure, failure);
    // Another status is toned as a refusal here, while readUsersList tones it as a failure.
    if (r.status != 200) return notice(Tone::Refusal, QStringLiteral("Erreur serveur : %1").arg(r.status));
    // An empty body with HTTP 200 means no centres. This test has to come before the JSON parsing,
    // since blank text is not JSON and would end as a connection failure.
    if (r.text().trimmed().isEmpty()) return ListAnswer{QList<QJsonObject>{}, std::nullopt};
    const auto v = r.json();
    if (!v) return notice(Tone::Failure, failure);
    // The list comes as a bare array, not inside an object as for the users. An object reaching
    // the lines below is therefore never a list, whatever its status says.
    if (v->isArray()) return ListAnswer{objectsOf(v->toArray()), std::nullopt};
    // An error answer is said, not shown as an empty list; null, a scalar or a "success" without the list
    // tells nothing of the centres, and the list stays.
    const QJsonObject o = v->toObject();
    // toObject() gives an empty object for null or a scalar, so isObject() is what keeps those out
    // of the refusal branch. {"status":"error"} passes all three tests and is shown as a refusal.
    if (!v->isObject() || Json::isSuccess(o) || unreadableMessage(o)) return notice(Tone::Failure, failure);
    return notice(Tone::Refusal, messageOr(o, QStringLiteral("Erreur serveur")));
}

// Each of the four rules is a function-local static, built at its first call and returned by
// reference, so callers may keep the reference. The leading true is the HTTP 200 requirement,
// which the other three rules leave off.
const MutationRule& userSaveRule() {
    static const MutationRule rule{true, QStringLiteral("Opération réussie"), false, QStringLiteral("Erreur serveur"),
                                   QStringLiteral("Erreur de connexion")};
    return rule;
}

const MutationRule& userDeleteRule() {
    static const MutationRule rule{false, QStringLiteral("Agent supprimé"), false, QStringLiteral("Erreur suppression"),
                                   QStringLiteral("Erreur de connexion")};
    return rule;
}

const MutationRule& centreSaveRule() {
    static const MutationRule rule{false, QStringLiteral("Opération réussie"), true, QStringLiteral("Erreur"),
                                   QStringLiteral("Erreur lors de l'enregistrement")};
    return rule;
}

const MutationRule& centreDeleteRule() {
    static const MutationRule rule{false, QStringLiteral("Centre supprimé"), false, QStringLiteral("Erreur"),
                                   QStringLiteral("Erreur de connexion")};
    return rule;
}

QString idText(const QJsonObject& row, const QString& key) {
    return Json::textOr(row.value(key));
}

Fields userFields(int mairieId, const UserForm& form, const std::optional<QString>& userId) {
    // The password is trimmed before it is hashed, so " abc " and "abc" give the same digest. One
    // made of blanks counts as empty and is sent as "", not as the digest of an empty text.
    const QString password = form.password.trimmed();
    Fields f{{QStringLiteral("mairie_id"), QString::number(mairieId)},
             {QStringLiteral("nom"), form.nom.trimmed()},
             {QStringLiteral("identifiant"), form.identifiant.trimmed()},
             {QStringLiteral("role"), form.role},
             {QStringLiteral("code_user"), form.codeUser.trimmed()},
             {QStringLiteral("password"), password.isEmpty() ? QString() : TextUtils::sha256Hex(password)}};
    if (userId) f.append({QStringLiteral("user_id"), *userId});
    return f;
}

Fields centreFields(int mairieId, const CentreForm& form, const std::optional<QString>& id) {
    Fields f{{QStringLiteral("mairie_id"), QString::number(mairieId)},
             {QStringLiteral("nom_centre"), form.nom.trimmed()},
             {QStringLiteral("type_centre"), form.type},
             {QStringLiteral("code_centre"), form.code.trimmed()},
             {QStringLiteral("localisation"), form.localisation.trimmed()}};
    // The id is added for an edited centre alone; a new one is sent without the key.
    if (id) f.append({QStringLiteral("id"), *id});
    return f;
}

// ---------------------------------------------------------------- town hall

std::optional<MairieRecord> readMairieRecord(const QJsonObject& o) {
    MairieRecord rec;
    const QJsonValue id = o.value(u"mairie_id");
    if (id.isObject() || id.isArray()) return std::nullopt;
    // An id that cannot be read as an integer leaves mairieId unset without refusing the record;
    // only an object or a list does that.
    if (const auto n = Json::integer(id)) rec.mairieId = *n;
    std::optional<QString> dep, com, nom, code, orange, moov, telecel, logo;
    // The first member holding an object or a list ends the reading, and nothing of the record is
    // returned. "commune": {} refuses the record, while "commune": null goes on and becomes an
    // empty text.
    if (!readText(o, "region", rec.region) || !readText(o, "province", rec.province) ||
        !readText(o, "departement", dep) || !readText(o, "commune", com) || !readText(o, "nom_mairie", nom) ||
        !readText(o, "code_registre", code) || !readText(o, "contact_orange", orange) ||
        !readText(o, "contact_moov", moov) || !readText(o, "contact_telecel", telecel) ||
        !readText(o, "logo_path", logo))
        return std::nullopt;
    // These seven texts lose the difference between null and empty. region and province were read
    // straight into the record and keep it, which saveMairieRow relies on to write them as null.
    rec.departement = dep.value_or(QString());
    rec.commune = com.value_or(QString());
    rec.nomMairie = nom.value_or(QString());
    rec.codeRegistre = code.value_or(QString());
    rec.contactOrange = orange.value_or(QString());
    rec.contactMoov = moov.value_or(QString());
    rec.contactTelecel = telecel.value_or(QString());
    // An empty path is stored as none, so code that tests logoPath has a single "no logo" state to
    // handle.
    if (logo && !logo->isEmpty()) rec.logoPath = logo;
    return rec;
}

std::optional<MairieRecord> readMairieRecord(const Row& row) {
    // Going through JSON puts a local row under the same rules as a server answer: a null column
    // becomes a JSON null and follows the same path.
    return readMairieRecord(QJsonObject::fromVariantMap(row));
}

QString logoAddress(const QString& logoPath) {
    if (logoPath.startsWith(u"http")) return logoPath;
    return Api::url(logoPath);
}

Fields mairieSaveFields(const MairieRecord& form) {
    // The ten keys are sent in each case: an unset id, region or province goes as an empty text
    // instead of being left out. region and province are not trimmed, unlike the texts after them.
    return {{QStringLiteral("mairie_id"), form.mairieId ? QString::number(*form.mairieId) : QString()},
            {QStringLiteral("region"), form.region.value_or(QString())},
            {QStringLiteral("province"), form.province.value_or(QString())},
            {QStringLiteral("departement"), form.departement.trimmed()},
            {QStringLiteral("commune"), form.commune.trimmed()},
            {QStringLiteral("nom_mairie"), form.nomMairie.trimmed()},
            {QStringLiteral("code_registre"), form.codeRegistre.trimmed()},
            {QStringLiteral("contact_orange"), form.contactOrange.trimmed()},
            {QStringLiteral("contact_moov"), form.contactMoov.trimmed()},
            {QStringLiteral("contact_telecel"), form.contactTelecel.trimmed()}};
}

void saveMairieRow(Database* db, qint64 mairieId, const MairieRecord& record) {
    // This list drives the whole statement, so a column added here is inserted and updated alike.
    // is_synced is written as 1 unconditionally, which suits only a record the server already has.
    const QList<QPair<QString, QVariant>> columns{
        {QStringLiteral("region"), noneOr(record.region)},
        {QStringLiteral("province"), noneOr(record.province)},
        {QStringLiteral("departement"), record.departement},
        {QStringLiteral("commune"), record.commune},
        {QStringLiteral("nom_mairie"), record.nomMairie},
        {QStringLiteral("code_registre"), record.codeRegistre},
        {QStringLiteral("contact_orange"), record.contactOrange},
        {QStringLiteral("contact_moov"), record.contactMoov},
        {QStringLiteral("contact_telecel"), record.contactTelecel},
        {QStringLiteral("is_synced"), 1},
        {QStringLiteral("logo_path"), record.logoPath.value_or(QString())},
    };
    // Names, marks and values grow in step and must keep the same order, with mairie_id first. It
    // is missing from the updates because it is the conflict key. With region as the sole column
    // the result would be: INSERT INTO mairie_config (mairie_id,region) VALUES (?,?) ON
    // CONFLICT(mairie_id) DO UPDATE SET region = excluded.region.
    QStringList names{QStringLiteral("mairie_id")}, marks{QStringLiteral("?")}, updates;
    QVariantList values{mairieId};
    for (const auto& [name, value] : columns) {
        names << name;
        marks << QStringLiteral("?");
        updates << name + QStringLiteral(" = excluded.") + name;
        values << value;
    }
    // An upsert rather than a replace: logo_data, the logo the menu and the documents use, stays.
    db->exec(QStringLiteral("INSERT INTO mairie_config (%1) VALUES (%2) ON CONFLICT(mairie_id) DO UPDATE SET %3")
                 .arg(names.join(u','), marks.join(u','), updates.join(QStringLiteral(", "))),
             values);
}

MairieSaveAnswer readMairieSave(const HttpResult& r) {
    MairieSaveAnswer a;
    if (!r.answered()) {
        a.notice = {Tone::Failure, QStringLiteral("❌ ") + r.describe()};
        return a;
    }
    const auto v = r.json();
    // With HTTP 200 a body that is not JSON is a failure. With another status it goes on to the
    // refusal below.
    if (r.status == 200 && !v) {
        a.notice = {Tone::Failure, QStringLiteral("❌ ") + r.describe()};
        return a;
    }
    // Without JSON the empty object leads to the default text "Erreur". An error status with a
    // JSON body still shows the message found in that body.
    const QJsonObject o = v ? v->toObject() : QJsonObject();
    if (r.status == 200 && Json::isSuccess(o)) {
        // The logo's address goes into the local row: one that is no text is an answer the row cannot take.
        const QJsonValue logoUrl = o.value(u"logo_url");
        if (logoUrl.isObject() || logoUrl.isArray()) {
            a.notice = {Tone::Failure, QStringLiteral("❌ ") + r.describe()};
            return a;
        }
        a.ok = true;
        a.logoUrl = Json::textOr(logoUrl);
        a.notice = {Tone::Success, QStringLiteral("✅ Synchronisation réussie")};
        return a;
    }
    a.notice = {Tone::Refusal, messageOr(o, QStringLiteral("Erreur"))};
    return a;
}

// The parameters are taken by value because they are used after a co_await, when the caller's own
// objects may be gone.
QCoro::Task<MairieSaveAnswer> sendMairieRecord(MairieRecord held, qint64 id, std::optional<FilePart> logo) {
    const HttpResult r = co_await Api::postMultipart(Api::url(QStringLiteral("update_mairie_infos.php")),
                                                     mairieSaveFields(held), logo, 20000);
    MairieSaveAnswer answer = readMairieSave(r);
    // A refusal or failure leaves here, before the database is touched, so the local row keeps its
    // former content.
    if (!answer.ok) co_return answer;
    MairieRecord stored = held;
    // Trims the same seven texts as mairieSaveFields, so the local row equals what was sent. A
    // text trimmed in one place and not in the other would make the two differ.
    for (QString* text : {&stored.departement, &stored.commune, &stored.nomMairie, &stored.codeRegistre,
                          &stored.contactOrange, &stored.contactMoov, &stored.contactTelecel})
        *text = text->trimmed();
    stored.logoPath = answer.logoUrl;
    try {
        saveMairieRow(co_await DatabaseHelper::instance().database(), id, stored);
    } catch (const DatabaseError& e) {
        // The server has already taken the record at this point, so only the notice changes: ok
        // stays true and logoUrl is kept. A caller has to show the notice and not deduce the local
        // result from ok.
        answer.notice = {Tone::Failure, QStringLiteral("❌ Erreur : ") + e.message()};
    }
    co_return answer;
}

// ---------------------------------------------------------------- signatories

std::optional<Fields> signatairePushFields(int mairieId, const Row& row) {
    for (const char* key : {"nom", "sexe", "fonction"}) {
        const QVariant v = row.value(QLatin1String(key));
        // Only null or absent values refuse the row; an empty text passes. distinction and
        // is_active are not tested, and a null there is sent as an empty text.
        if (!v.isValid() || v.isNull()) return std::nullopt;
    }
    return Fields{{QStringLiteral("mairie_id"), QString::number(mairieId)},
                  {QStringLiteral("nom"), storedText(row.value(QStringLiteral("nom")))},
                  {QStringLiteral("sexe"), storedText(row.value(QStringLiteral("sexe")))},
                  {QStringLiteral("fonction"), storedText(row.value(QStringLiteral("fonction")))},
                  {QStringLiteral("distinction"), storedText(row.value(QStringLiteral("distinction")))},
                  {QStringLiteral("is_active"), storedText(row.value(QStringLiteral("is_active")))}};
}

bool pushAccepted(const HttpResult& r) {
    // A script's error page comes with HTTP 200 too: only a JSON answer says the row was stored.
    const auto o = r.jsonObject();
    // On HTTP 200, {"id":5} is accepted because it has no status, while {"status":"error"} is not.
    return r.http200() && o && (!o->contains(u"status") || Json::isSuccess(*o));
}

namespace {
// The row as it was sent is the one the server has: an edit saved while its push ran stays unsynced.
void markSignataireSynced(Database& db, const Row& sent) {
    // The id fills the first "?" of the statement, so it has to be the first parameter, before
    // those of the comparisons.
    QVariantList params{sent.value(QStringLiteral("id"))};
    QStringList same;
    // These are the row's columns that signatairePushFields sends. A column sent but missing here
    // could be edited during the push and the row would still be marked as synced.
    for (const char* key : {"nom", "sexe", "fonction", "distinction", "is_active"}) {
        // IS is used and not "=", because in SQL a comparison of NULL with NULL by "=" is not
        // true: a row with a null distinction would never be marked.
        same << QStringLiteral("%1 IS ?").arg(QLatin1StringView(key));
        params << sent.value(QLatin1StringView(key));
    }
    db.exec(QStringLiteral("UPDATE signataires SET is_synced = 1 WHERE id = ? AND ") +
                same.join(QStringLiteral(" AND ")),
            params);
}
} // namespace

QCoro::Task<SyncResult> pushSignataires(int mairieId, PushScope scope) {
    SyncResult result;
    QList<Row> rows;
    try {
        // The rows are read once, before the first request. An edit made during the loop is not
        // sent by this push, and the comparison in markSignataireSynced keeps it from being
        // marked.
        rows = co_await DatabaseHelper::instance().readAll(QStringLiteral("signataires"));
    } catch (const DatabaseError& e) {
        result = {false, e.message()};
    }
    for (const Row& row : std::as_const(rows)) {
        // Ends the push after a database error, whether it came from the first read or from
        // marking the previous row.
        if (!result.ok) break;
        // A null is_synced converts to 0, so such a row counts as not yet sent.
        if (scope == PushScope::Unsynced && row.value(QStringLiteral("is_synced")).toInt() != 0) continue;
        const auto fields = signatairePushFields(mairieId, row);
        // An incomplete row ends the push with an error instead of being skipped, so the rows
        // after it are not sent. Those before it keep their mark.
        if (!fields) {
            result = {false, QStringLiteral("signataire sans nom, sexe ou fonction")};
            break;
        }
        const HttpResult r = co_await Api::postForm(Api::url(QStringLiteral("sync_signataires.php")), *fields, 10000);
        if (!pushAccepted(r)) {
            const auto o = r.jsonObject();
            // A JSON object with HTTP 200 is a refusal and gives the server's own message; for
            // anything else the error describes the HTTP result.
            result = {false, o && r.http200() ? messageOr(*o, QStringLiteral("refusé par le serveur")) : r.describe()};
            break;
        }
        // Each row is marked right after its own answer. If the third of five rows fails, the
        // first two are already marked and a later Unsynced push starts again from the third.
        try {
            Database* db = co_await DatabaseHelper::instance().database();
            markSignataireSynced(*db, row);
        } catch (const DatabaseError& e) {
            result = {false, e.message()};
        }
    }
    if (!result.ok) qWarning().noquote() << QStringLiteral("Erreur upload signataires: ") + result.error;
    co_return result;
}

QCoro::Task<SyncResult> downloadSignataires(int mairieId) {
    SyncResult result;
    const HttpResult r =
        co_await Api::get(Api::url(QStringLiteral("get_signataires.php?mairie_id=%1").arg(mairieId)), 10000);
    // Parsed ahead of the status test, but used only once HTTP 200 is confirmed.
    const auto v = r.json();
    if (!r.http200())
        result = {false, r.describe()};
    else if (!v || !v->isArray())
        result = {false, QStringLiteral("Réponse invalide du serveur")};
    else {
        try {
            Database* db = co_await DatabaseHelper::instance().database();
            for (const QJsonValue& element : v->toArray()) {
                // An invalid element is thrown as a DatabaseError to share the catch below. It
                // ends the loop, and added still counts the rows inserted before it.
                if (!element.isObject()) throw DatabaseError(QStringLiteral("élément de liste invalide"));
                const QJsonObject o = element.toObject();
                // is_active is set to 1 without reading it from the answer. is_synced is 1 because
                // the row comes from the server, so an Unsynced push passes over it.
                const Row row{{QStringLiteral("nom"), Json::toVariant(o.value(u"nom"))},
                              {QStringLiteral("sexe"), Json::toVariant(o.value(u"sexe"))},
                              {QStringLiteral("fonction"), Json::toVariant(o.value(u"fonction"))},
                              {QStringLiteral("distinction"), Json::toVariant(o.value(u"distinction"))},
                              {QStringLiteral("is_active"), 1},
                              {QStringLiteral("is_synced"), 1}};
                // The exact name and function: a row that differs by case or blanks is another signatory.
                const bool known =
                    !db->select(QStringLiteral("SELECT id FROM signataires WHERE nom = ? AND fonction = ?"),
                                {row.value(QStringLiteral("nom")), row.value(QStringLiteral("fonction"))})
                         .isEmpty();
                // A known signatory is left as it is, even when the server has another sexe or
                // distinction for it. An entry repeated in the same answer with the same texts is
                // skipped too, since the query finds the row just inserted.
                if (known) continue;
                db->insertOrReplace(QStringLiteral("signataires"), row);
                ++result.added;
            }
        } catch (const DatabaseError& e) {
            result.ok = false;
            result.error = e.message();
        }
    }
    if (!result.ok) qWarning().noquote() << QStringLiteral("Erreur download signataires: ") + result.error;
    co_return result;
}

// ---------------------------------------------------------------- extract layout

QStringList extractModels() {
    // The first entry is the fallback of extractFormFromRow, and the picture names are derived
    // from these texts, so renaming one changes the file that is looked for.
    return {QStringLiteral("Modèle 1"), QStringLiteral("Modèle 2"), QStringLiteral("Modèle 3"),
            QStringLiteral("Modèle 4")};
}

QString _getImagePath(const QString& model) {
    QString name = model.toLower();
    // Runs after toLower(), so one replacement also covers a capital "È". "Modèle 1" becomes
    // "modèle 1", then "modele 1", then "modele1". Other accented letters would stay in the path.
    name.replace(u'è', u'e');
    name.remove(u' ');
    return QStringLiteral("assets/modeles/") + name + QStringLiteral(".png");
}

QString previewResource(const QString& model) {
    // Cuts the leading "assets/" and puts the resource prefix in its place:
    // "assets/modeles/modele1.png" gives ":/modeles/modele1.png".
    return QStringLiteral(":/") + _getImagePath(model).mid(QStringLiteral("assets/").size());
}

QStringList extractNumberKeys() {
    // Keys, labels and defaults are matched by position: index 2 is marge_gauche, "Gauche" and
    // 15.0. The form functions read the other lists with at(i) up to the number of keys, so the
    // three must keep the same length and order.
    return {QStringLiteral("marge_haut"),   QStringLiteral("marge_bas"),    QStringLiteral("marge_gauche"),
            QStringLiteral("marge_droite"), QStringLiteral("taille_titre"), QStringLiteral("taille_corps")};
}

QStringList extractNumberLabels() {
    return {QStringLiteral("Haut"),
            QStringLiteral("Bas"),
            QStringLiteral("Gauche"),
            QStringLiteral("Droite"),
            QStringLiteral("Taille Police Titres"),
            QStringLiteral("Taille Police Corps")};
}

QList<double> extractNumberDefaults() {
    return {20.0, 20.0, 15.0, 15.0, 16.0, 12.0};
}

QString numberText(const QVariant& v) {
    return ExtraitTemplates::settingText(v, QString());
}

bool variantFlag(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    // Reals are compared as reals, so 1.4 is off; a conversion to an integer could turn it into 1.
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble() == 1.0;
    case QMetaType::QString: {
        // Blanks and case are ignored, so " TRUE " is on, while "1.0" and "oui" are off.
        const QString s = v.toString().trimmed().toLower();
        return s == u"1" || s == u"true";
    }
    default:
        // Only the exact value 1 is on. 2 and -1 are off, unlike with toBool().
        return v.canConvert<qlonglong>() && v.toLongLong() == 1;
    }
}

// The defaults are formatted like stored reals, so a null column shows "20.0", the same text as a
// stored 20.0.
QStringList defaultNumberTexts() {
    QStringList texts;
    for (double d : extractNumberDefaults())
        texts << numberText(d);
    return texts;
}

ExtractForm extractFormFromRow(const Row& row) {
    // The fallback replaces a null or absent value only; an empty text in the row is kept as
    // empty.
    const auto textOf = [&row](const QString& key, const QString& fallback) {
        const QVariant v = row.value(key);
        return !v.isValid() || v.isNull() ? fallback : storedText(v);
    };
    ExtractForm f;
    f.format = textOf(QStringLiteral("format_extrait"), QStringLiteral("A5"));
    f.sexe = variantFlag(row.value(QStringLiteral("afficher_sexe"))) ? QStringLiteral("Oui") : QStringLiteral("Non");
    f.modele = textOf(QStringLiteral("modele_selectionne"), QString());
    // Catches a null model, given as an empty text by the line above, as well as a name that is no
    // longer in the list.
    if (!extractModels().contains(f.modele)) f.modele = extractModels().first();
    const QStringList keys = extractNumberKeys();
    const QStringList defaults = defaultNumberTexts();
    for (int i = 0; i < keys.size(); ++i) {
        const QString t = numberText(row.value(keys.at(i)));
        // A missing key gives an invalid QVariant, for which isNull() is true, so absent and null
        // columns both take the default. One text is added per key, which keeps numbers aligned
        // with the keys.
        f.numbers << (row.value(keys.at(i)).isNull() ? defaults.at(i) : t);
    }
    // A null or absent flag reads as off here, although a new ExtractForm starts with logo and
    // timbre on.
    f.logo = variantFlag(row.value(QStringLiteral("afficher_logo")));
    f.timbre = variantFlag(row.value(QStringLiteral("afficher_timbre")));
    f.alignement = textOf(QStringLiteral("alignement_timbre"), QStringLiteral("Droite"));
    f.synced = variantFlag(row.value(QStringLiteral("is_synced")));
    return f;
}

QString extractNumberError(const QString& trimmed) {
    QString t = trimmed;
    // The C locale reads the dot as its decimal sign, so "12,5" becomes "12.5". With two commas,
    // "1,234,5" becomes "1.234.5" and is refused.
    t.replace(u',', u'.');
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(d) && d >= 0 ? QString() : QStringLiteral("Saisissez un nombre supérieur ou égal à 0");
}

std::variant<Row, QString> extractRowFromForm(const ExtractForm& form, int mairieId) {
    // The id is fixed at 1, the row that fetchExtractConfig reads back. is_synced starts at 0,
    // since these settings have not been sent yet.
    Row row{{QStringLiteral("id"), 1},
            {QStringLiteral("mairie_id"), mairieId},
            {QStringLiteral("format_extrait"), form.format},
            {QStringLiteral("afficher_sexe"), form.sexe == u"Oui" ? 1 : 0},
            {QStringLiteral("modele_selectionne"), form.modele},
            {QStringLiteral("afficher_logo"), form.logo ? 1 : 0},
            {QStringLiteral("afficher_timbre"), form.timbre ? 1 : 0},
            {QStringLiteral("alignement_timbre"), form.alignement},
            {QStringLiteral("is_synced"), 0}};
    const QStringList keys = extractNumberKeys();
    const QStringList labels = extractNumberLabels();
    for (int i = 0; i < keys.size(); ++i) {
        // value(i) gives an empty text when the list is too short, so a missing number is refused
        // below like an empty field.
        const QString typed = form.numbers.value(i);
        QString t = typed.trimmed();
        t.replace(u',', u'.');
        bool ok = false;
        const double d = QLocale::c().toDouble(t, &ok);
        // The first bad field ends the function with its label, and no partial row is returned.
        // The message quotes the text as typed, with its comma, and not the converted one.
        if (!ok || !std::isfinite(d))
            return QStringLiteral("Valeur non numérique pour « %1 » : « %2 »").arg(labels.at(i), typed.trimmed());
        // A margin or a font size below zero has no meaning on paper.
        if (d < 0) return QStringLiteral("Valeur négative pour « %1 » : « %2 »").arg(labels.at(i), typed.trimmed());
        // Stored as a real: a typed "20" becomes 20.0, which the push later sends as "20.0".
        row.insert(keys.at(i), d);
    }
    return row;
}

Fields extractPushFields(const Row& stored, int mairieId) {
    // mairie_id comes from the argument and not from the row. It must stay first, because
    // pushExtractConfig drops the first pair to get the columns it compares.
    Fields f{{QStringLiteral("mairie_id"), QString::number(mairieId)}};
    const QStringList before{QStringLiteral("format_extrait"), QStringLiteral("afficher_sexe"),
                             QStringLiteral("modele_selectionne")};
    const QStringList after{QStringLiteral("afficher_logo"), QStringLiteral("afficher_timbre"),
                            QStringLiteral("alignement_timbre")};
    // 1 key above, then 3, 6 and 3 here, make the 13 of the request. A null or absent column is
    // sent as an empty text, so the number of keys does not vary.
    for (const QStringList& keys : {before, extractNumberKeys(), after})
        for (const QString& key : keys)
            f.append({key, storedText(stored.value(key))});
    return f;
}

QCoro::Task<std::optional<Row>> fetchExtractConfig(int mairieId) {
    // The same storing as at start-up and in the menu: row 1, members the table lacks dropped, a row saved
    // here pushed first.
    const auto fetched = co_await Startup::fetchServerExtractConfig(mairieId, 5000);
    if (!fetched) co_return std::nullopt;
    try {
        // What the row now holds, in the column types (reals as reals), is what the form shows.
        Database* db = co_await DatabaseHelper::instance().database();
        const QList<Row> stored = db->select(QStringLiteral("SELECT * FROM extrait_config WHERE id = 1"));
        if (stored.isEmpty()) co_return std::nullopt;
        co_return stored.first();
    } catch (const DatabaseError&) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> pushExtractConfig(int mairieId, int timeoutMs) {
    QList<Row> rows;
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        // The search is by town hall and not by id 1, so settings saved for another town hall are
        // not sent under this one's id.
        rows = db->select(QStringLiteral("SELECT * FROM extrait_config WHERE mairie_id = ?"), {mairieId});
    } catch (const DatabaseError&) {
        qWarning().noquote() << QStringLiteral("Synchro serveur échouée");
        co_return false;
    }
    // Without a row for this town hall there is nothing to send; the result is false, with no
    // request and no warning.
    if (rows.isEmpty()) co_return false;
    const HttpResult r = co_await Api::postForm(Api::url(QStringLiteral("sync_extrait_config.php")),
                                                extractPushFields(rows.first(), mairieId), timeoutMs);
    if (!r.answered()) {
        qWarning().noquote() << QStringLiteral("Synchro serveur échouée");
        co_return false;
    }
    // A refusal returns false without a warning, unlike a missing answer, and is_synced keeps its
    // value.
    if (!pushAccepted(r)) co_return false;
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        // Only the settings as they were sent: a save made while the push ran stays to be pushed.
        const Row& sent = rows.first();
        QVariantList params{sent.value(QStringLiteral("id"))};
        QStringList same;
        // Taking the keys from extractPushFields keeps the comparison equal to what was sent, even
        // if a column is added there. mid(1) leaves out mairie_id, which did not come from the
        // row.
        for (const auto& [key, value] : extractPushFields(sent, mairieId).mid(1)) {
            Q_UNUSED(value);
            same << Database::quoteIdentifier(key) + QStringLiteral(" IS ?");
            // The raw stored value is bound, not the text form that was sent, so a real is
            // compared with a real. IS lets null columns match as well.
            params << sent.value(key);
        }
        db->exec(QStringLiteral("UPDATE extrait_config SET is_synced = 1 WHERE id = ? AND ") +
                     same.join(QStringLiteral(" AND ")),
                 params);
    } catch (const DatabaseError&) {
        // The server has accepted the settings by now, but the row was not marked, so the result
        // is false and its is_synced is unchanged.
        qWarning().noquote() << QStringLiteral("Synchro serveur échouée");
        co_return false;
    }
    co_return true;
}

} // namespace AdminRules

// ---------------------------------------------------------------- connectivity

ConnectivityEvents::ConnectivityEvents() : QObject(QCoreApplication::instance()) {
    // The order matters: QNetworkInformation::instance() stays null until a backend is loaded.
    m_backend = QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance();
    // Without a backend the object still exists and can be connected to, but changed() is then
    // emitted by simulate() alone.
    if (!m_backend) return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability r) {
                // Unknown and Disconnected both give false. Local gives true, so the signal tells
                // of a network connection and does not promise that the server can be reached.
                const bool any = r == QNetworkInformation::Reachability::Local ||
                                 r == QNetworkInformation::Reachability::Site ||
                                 r == QNetworkInformation::Reachability::Online;
                Q_EMIT changed(any);
            });
}

ConnectivityEvents* ConnectivityEvents::instance() {
    // The object belongs to the application and is deleted with it. QPointer then turns null, so a
    // later call builds a new object instead of returning a dangling pointer. The application must
    // exist before the first call, or the object has no parent.
    static QPointer<ConnectivityEvents> events;
    if (!events) events = new ConnectivityEvents;
    return events;
}
