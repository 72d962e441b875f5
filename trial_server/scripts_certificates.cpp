// Miscellaneous acts (certificates and booklet extracts): save, update, list and delete.

#include "acts.h"
#include "list_answer.h"
#include "misc_acts.h"
#include "scripts.h"

#include <QJsonDocument>

namespace trial {

namespace {

// Matches names such as date_acte and jugement_date; a key that is just "date" does not match.
bool isDateKey(const QString& key) {
    return key.startsWith(QLatin1String("date_")) || key.endsWith(QLatin1String("_date"));
}

} // namespace

QString storedDate(const QString& key, const QString& value) {
    // Only a value with a slash is parsed, so a date already in ISO form passes through.
    // "05/03/2024" becomes "2024-03-05"; a text that does not parse is kept trimmed, not refused.
    const auto date = isDateKey(key) && value.contains('/') ? parseDate(value) : std::nullopt;
    return date ? date->toString(Qt::ISODate) : value.trimmed();
}

std::optional<Row> findMiscAct(Store& store, qint64 id) {
    // The table holds the other registers as well, so the id of a birth act finds nothing here.
    // Callers can read only the columns named in this query.
    return store.selectOne("SELECT id, mairie_id, type_acte, data FROM actes WHERE id = ? AND registre = 'divers'",
                           {id});
}

Row requireMiscAct(Store& store, qint64 id, const QSet<QString>& types) {
    // Zero and negative ids skip the query and end in the same 404 as an unknown id.
    const std::optional<Row> act = id > 0 ? findMiscAct(store, id) : std::nullopt;
    if (!act) throw ScriptError(404, QStringLiteral("Acte introuvable : %1").arg(id));
    if (!types.contains(act->value("type_acte").toString())) {
        // A QSet has no fixed order; sorting gives the same message each time, such as "CELIBAT"
        // alone or several types joined by "ou".
        QStringList names = types.values();
        names.sort();
        throw ScriptError(404, QStringLiteral("L'acte %1 n'est pas un acte %2").arg(id).arg(names.join(" ou ")));
    }
    return *act;
}

// Checks the request and the stored act, merges the received fields into the row's data, then
// inserts or updates. The name check looks up which received key is renamed to nom_complet, or
// takes nom_complet itself. It opens no transaction, so the caller must wrap it.
qint64 writeMiscAct(Store& store, const ScriptRequest& req, const MiscActSave& how, bool isUpdate) {
    // The holder's name, under the key the screen sends it.
    if (how.nameInRequest) req.required(how.renames.key(QStringLiteral("nom_complet"), QStringLiteral("nom_complet")));
    // An update must send an id; for a save, no id means 0, which leads to an insert at the end.
    const qint64 id =
        isUpdate ? req.requiredInt(QStringLiteral("id_acte")) : req.optionalInt(QStringLiteral("id_acte")).value_or(0);
    QString typeActe = how.typeActe;
    // With a type from the request, how.typeActe is not used; a type outside the allowed set is
    // refused before the store is read.
    if (how.typeFromRequest) {
        typeActe = req.value(QStringLiteral("type_acte")).trimmed();
        if (!how.allowedTypes.contains(typeActe))
            throw ScriptError(400, QStringLiteral("Type d'acte invalide : %1").arg(typeActe));
    }
    // An act sent back with its id is found by that id alone (a correction may omit the town hall), and only
    // among this script's type: an update always names one.
    std::optional<Row> stored;
    // A save that carries an id passes the same check as an update. Scripts with several types
    // accept any of them here, so a correction may turn NON_INS_NAISSANCE into NON_INS_DECES.
    if (id > 0 || isUpdate)
        stored = requireMiscAct(store, id, how.typeFromRequest ? how.allowedTypes : QSet<QString>{how.typeActe});
    // A received town hall wins over the stored one; a new act has none stored and must name it.
    const qint64 mairieId = req.has(QStringLiteral("mairie_id")) || !stored
                                ? req.requiredInt(QStringLiteral("mairie_id"))
                                : stored->value("mairie_id").toLongLong();
    requireMairie(store, mairieId);

    // The row keeps what earlier steps stored; the received keys, renamed to the row's, replace theirs.
    QJsonObject data =
        stored ? QJsonDocument::fromJson(stored->value("data").toString().toUtf8()).object() : QJsonObject();
    // Keys not received keep their stored value, but a key received blank overwrites it. The
    // renaming comes first because storedDate judges by the row's key.
    for (const auto& [key, value] : req.fields.items()) {
        if (key == QLatin1String("id_acte") || how.apart.contains(key)) continue;
        const QString rowKey = how.renames.value(key, key);
        data.insert(rowKey, storedDate(rowKey, value));
    }
    // Set after the loop so that the checked town hall and type replace whatever text the request
    // sent under these keys.
    data.insert("mairie_id", QString::number(mairieId));
    data.insert("type_acte", typeActe);
    // Tests the merged data, so a name stored by an earlier step is enough when nameInRequest is
    // false.
    if (data.value(QStringLiteral("nom_complet")).toString().isEmpty())
        throw ScriptError(400, QStringLiteral("Champ manquant : nom_complet"));
    // The id decides, not isUpdate; any id that gets here was found by requireMiscAct above.
    if (id > 0) {
        // A creation screen sends its id back once saved: that updates the same act.
        updateAct(store, kMiscAct, id, mairieId, typeActe, data);
        return id;
    }
    return insertAct(store, kMiscAct, mairieId, typeActe, data);
}

void answerMiscActSaved(httplib::Response& res, qint64 id, bool isUpdate) {
    QJsonObject answer = success(isUpdate ? QStringLiteral("Certificat mis à jour avec succès")
                                          : QStringLiteral("Certificat enregistré avec succès"));
    answer.insert("id_acte", id);
    sendJson(res, answer);
}

void saveMiscAct(Store& store, const ScriptRequest& req, httplib::Response& res, const MiscActSave& how,
                 bool isUpdate) {
    // The answer is written after the transaction returns, so an exception inside it leaves no
    // success message behind.
    answerMiscActSaved(res, store.transaction([&] { return writeMiscAct(store, req, how, isUpdate); }), isUpdate);
}

namespace {

void registerMiscAct(ScriptRegistry& registry, Store& s, const QString& typeActe, const QString& saveScript,
                     const QString& updateScript) {
    // The scripts run long after this function returns, so they copy these settings; the store is
    // held by reference and must outlive the registry.
    const MiscActSave how{.typeActe = typeActe};
    registry.add(saveScript,
                 [&s, how](const ScriptRequest& req, httplib::Response& res) { saveMiscAct(s, req, res, how, false); });
    registry.add(updateScript,
                 [&s, how](const ScriptRequest& req, httplib::Response& res) { saveMiscAct(s, req, res, how, true); });
}

void getActesDivers(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // The stored fields are already JSON (type_acte among them): each row is spliced in with its id, which keeps
    // lists of 100 000 acts quick.
    ListAnswer answer;
    store.each("SELECT id, data FROM actes WHERE registre = 'divers' AND mairie_id = ? ORDER BY id DESC", {mairieId},
               [&answer](const Cursor& c) {
                   const std::string_view fields = trimmedView(c.text(1));
                   JsonMembers row = answer.beginRow();
                   row.number("id_acte", c.integer(0));
                   // The outer braces are removed so that the members join the row already begun:
                   // {"a":"b"} adds "a":"b" after id_acte. A bare {} is skipped, as it has no
                   // members to add.
                   if (fields.size() > 2 && fields.front() == '{' && fields.back() == '}')
                       row.members(fields.substr(1, fields.size() - 2));
                   answer.endRow();
               });
    answer.send(res, " acte(s)");
}

void deleteActeDivers(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_acte"));
    // Limited to this register, so the id of a birth or death act gives the 404. A spouse row goes
    // with its act through the trigger on actes.
    if (!deleteAct(store, kMiscAct.registre, id))
        throw ScriptError(404, QStringLiteral("Acte introuvable : %1").arg(id));
    sendJson(res, success(QStringLiteral("Acte supprimé avec succès")));
}

} // namespace

void registerCertificateScripts(ScriptRegistry& registry, ServerContext& ctx) {
    Store& s = ctx.store;
    registerMiscAct(registry, s, QStringLiteral("CELIBAT"), QStringLiteral("save_certificat_celibat.php"),
                    QStringLiteral("update_celibat.php"));
    registry.add("get_actes_divers.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { getActesDivers(s, req, res); });
    registry.add("delete_acte_divers.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { deleteActeDivers(s, req, res); });
    // This call also creates the conjoints table, so the store must be ready for use by now.
    registerCivilCertificateScripts(registry, ctx);
}

} // namespace trial
