#pragma once

// Miscellaneous acts (certificates and booklet extracts) as one row each: what every certificate's save and
// update scripts share.

#include "acts.h"
#include "scripts.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace trial {

struct MiscActSave {
    QString typeActe;
    bool typeFromRequest = false; // the request's type_acte, one of allowedTypes
    QSet<QString> allowedTypes;
    QHash<QString, QString> renames; // received key -> the row's key (conjoint_nom -> conjoint_decede)
    QSet<QString> apart;             // received keys stored elsewhere, not on the row
    bool nameInRequest = true;       // else a later step may leave the name to what an earlier one stored
};

// Saves (id_acte absent or "0") or updates (found by id_acte alone, of the script's type) a miscellaneous act;
// answers its id_acte. An update keeps the stored members it does not receive.
void saveMiscAct(Store& store, const ScriptRequest& req, httplib::Response& res, const MiscActSave& how, bool isUpdate);
// The same without the answer, for scripts that store more beside the row in one transaction; the act's id.
qint64 writeMiscAct(Store& store, const ScriptRequest& req, const MiscActSave& how, bool isUpdate);
// The answer of a save or an update.
void answerMiscActSaved(httplib::Response& res, qint64 id, bool isUpdate);
// The stored act of that id, when it is a miscellaneous act.
std::optional<Row> findMiscAct(Store& store, qint64 id);
// The stored miscellaneous act of that id when it is of one of these types; otherwise a ScriptError 404 with a
// French message, so that a workstation sending an act to another type's script is refused, not obeyed.
Row requireMiscAct(Store& store, qint64 id, const QSet<QString>& types);
// A received value as the row stores it: a date key's dd/MM/yyyy becomes yyyy-mm-dd, other texts are trimmed.
QString storedDate(const QString& key, const QString& value);

// The certificates of non-remarriage, non-divorce and non-registration, the spouse and the registry searches.
void registerCivilCertificateScripts(ScriptRegistry& registry, ServerContext& ctx);

} // namespace trial
