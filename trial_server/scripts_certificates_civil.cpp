// Certificates of non-remarriage, non-divorce (two steps, the spouse kept apart) and non-registration (with
// the searches of every town hall's birth and death registers).

#include "acts.h"
#include "misc_acts.h"
#include "scripts.h"

#include <QJsonDocument>

namespace trial {

namespace {

// Written on the row by step 1 and demanded by every later read or update of the certificate, so
// the value must stay the same for acts already stored.
const QString kNonDivorce = QStringLiteral("NON_DIVORCE");

// The spouse of a non-divorce certificate, one row per act, gone with its act.
void createSpouseTable(Store& store) {
    // The primary key on acte_id is what lets storeSpouse replace a spouse instead of adding a
    // second one.
    store.exec("CREATE TABLE IF NOT EXISTS conjoints (acte_id INTEGER PRIMARY KEY, data TEXT NOT NULL)");
    // With a trigger, the scripts that delete acts need not know of this table. It fires for acts
    // of any register and simply finds no row for those without a spouse.
    store.exec("CREATE TRIGGER IF NOT EXISTS conjoints_suivent_actes AFTER DELETE ON actes "
               "BEGIN DELETE FROM conjoints WHERE acte_id = old.id; END");
}

// The spouse as get_conjoint.php answers it: its birth date and place members carry the marriage's.
void storeSpouse(Store& store, qint64 acteId, const ScriptRequest& req) {
    // Nothing is merged with an earlier spouse: a field sent blank is stored blank.
    const auto received = [&req](const char* key) { return req.value(QLatin1String(key)).trimmed(); };
    // The key passed to storedDate starts with "date_", which is what triggers the conversion:
    // "12/08/1990" is stored as "1990-08-12".
    const QJsonObject spouse{{"nom_conjoint", received("nom_conjoint")},
                             {"profession", received("profession_conjoint")},
                             {"domicile", received("domicile_conjoint")},
                             {"date_naissance", storedDate(QStringLiteral("date_mariage"), received("date_mariage"))},
                             {"lieu_naissance", received("lieu_mariage")}};
    // Sending the same act again swaps the whole row, so a repeated step 2 leaves one spouse.
    store.exec("INSERT OR REPLACE INTO conjoints (acte_id, data) VALUES (?, ?)",
               {acteId, QString::fromUtf8(QJsonDocument(spouse).toJson(QJsonDocument::Compact))});
}

// The keys storeSpouse reads. A correction leaves them off the act's row through
// MiscActSave::apart, so a key added there must be added here too, or it would be stored in both
// places.
const QSet<QString> kSpouseKeys{QStringLiteral("nom_conjoint"), QStringLiteral("profession_conjoint"),
                                QStringLiteral("domicile_conjoint"), QStringLiteral("date_mariage"),
                                QStringLiteral("lieu_mariage")};
// Received key to row key, applied by writeMiscAct in a correction and by the loop of step 2, so
// both write the officer under the same names.
const QHash<QString, QString> kOfficerRenames{
    {QStringLiteral("nom_officier"), QStringLiteral("officier_signataire")},
    {QStringLiteral("qualite_officier"), QStringLiteral("qualite_signataire")}};

// Step 2 and the correction carry the spouse: it is stored apart once the act holds the rest.
void saveNonDivorce(Store& store, const ScriptRequest& req, httplib::Response& res, bool isUpdate) {
    const MiscActSave how{.typeActe = kNonDivorce, .renames = kOfficerRenames, .apart = kSpouseKeys};
    // Throws for an unknown id or an act of another type, so the spouse below is stored only for
    // an existing non-divorce certificate.
    saveMiscAct(store, req, res, how, isUpdate);
    if (isUpdate) storeSpouse(store, req.requiredInt(QStringLiteral("id_acte")), req);
}

void saveNonDivorceStep2(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_acte"));
    // Step 2 never creates an act: the id must be one that step 1 returned, or the request ends in
    // a 404.
    const Row act = requireMiscAct(store, id, {kNonDivorce});
    // The officer goes onto the act's row; the spouse apart.
    QJsonObject data = QJsonDocument::fromJson(act.value("data").toString().toUtf8()).object();
    // Starts from the stored data, so what step 1 saved stays. Only the two officer keys are
    // copied; one that was not sent leaves the stored value alone.
    for (const auto& [from, to] : kOfficerRenames.asKeyValueRange())
        if (req.has(from)) data.insert(to, req.value(from).trimmed());
    // Taken from the stored act, so step 2 need not send mairie_id.
    const qint64 mairieId = act.value("mairie_id").toLongLong();
    updateAct(store, kMiscAct, id, mairieId, kNonDivorce, data);
    storeSpouse(store, id, req);
    QJsonObject answer = success(QStringLiteral("Mariage enregistré avec succès"));
    answer.insert("id_acte", id);
    sendJson(res, answer);
}

void getConjoint(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_acte"));
    // Checked first so that an unknown act gives a 404, while a known one without a spouse gives a
    // success without data.
    requireMiscAct(store, id, {kNonDivorce});
    const auto row = store.selectOne("SELECT data FROM conjoints WHERE acte_id = ?", {id});
    if (!row) {
        // A certificate without a spouse yet: success without data.
        sendJson(res, success(QStringLiteral("Aucun conjoint enregistré")));
        return;
    }
    QJsonObject answer = success(QStringLiteral("Conjoint trouvé"));
    // The stored text is parsed so that the answer nests an object rather than a quoted string.
    answer.insert("data", QJsonDocument::fromJson(row->value("data").toString().toUtf8()).object());
    sendJson(res, answer);
}

// Which members of a register's acts a registry search compares and answers.
struct Registry {
    // A reference to the shared description of the register, which gives its name and its name and
    // date keys.
    const ActKind& kind;
    // Requests send nom_pere and nom_mere for both registers; these two say where the acts keep
    // them, for example pere_nom_prenoms for births.
    const char* fatherKey;
    const char* motherKey;
    const char* placeKey;
};
const Registry kBirths{kBirthAct, "pere_nom_prenoms", "mere_nom_prenoms", "lieu_naissance"};
const Registry kDeaths{kDeathAct, "nom_pere", "nom_mere", "lieu_deces"};

// Every town hall's acts of the register whose holder bears the name and whose parents, where both sides
// name them, bear the same names (case and repeated blanks ignored).
void searchRegistry(Store& store, const Registry& registry, const ScriptRequest& req, httplib::Response& res) {
    // The three names take the same normal form as the stored side; this one is compared directly
    // with the nom_cle column.
    const QString name = nameLookupKey(req.value(QStringLiteral("nom_prenoms")));
    const QString father = nameLookupKey(req.value(QStringLiteral("nom_pere")));
    const QString mother = nameLookupKey(req.value(QStringLiteral("nom_mere")));
    QJsonArray records;
    // Without a name there is no query: the answer is "Aucun acte trouvé", not a list of unnamed
    // acts.
    if (!name.isEmpty()) {
        // The name is matched in SQL and the parents in code, since they lie inside the JSON. The
        // left join keeps an act whose town hall has no row; its nom_mairie and commune then come
        // out empty. The 200 limit applies before the parents are compared, in order of id.
        for (const Row& r : store.select("SELECT a.id, a.data, m.nom_mairie, m.commune FROM actes a "
                                         "LEFT JOIN mairies m ON m.id = a.mairie_id "
                                         "WHERE a.registre = ? AND a.nom_cle = ? ORDER BY a.id LIMIT 200",
                                         {QString::fromLatin1(registry.kind.registre), name})) {
            const QJsonObject data = QJsonDocument::fromJson(r.value("data").toString().toUtf8()).object();
            // A blank on either side is not a difference: a request naming a father still keeps an
            // act that records none, but drops one that records another.
            const auto differs = [&data](const QString& wanted, const char* key) {
                const QString stored = nameLookupKey(data.value(QLatin1String(key)).toString());
                return !wanted.isEmpty() && !stored.isEmpty() && wanted != stored;
            };
            if (differs(father, registry.fatherKey) || differs(mother, registry.motherKey)) continue;
            QJsonObject record{{"nom_prenoms", data.value(QLatin1String(registry.kind.nameKey)).toString()}};
            // The members keep the act's own key names, so a birth answers lieu_naissance and a
            // death lieu_deces.
            for (const char* key :
                 {registry.kind.dayKey, registry.kind.monthKey, registry.kind.yearKey, registry.placeKey})
                record.insert(QLatin1String(key), data.value(QLatin1String(key)).toString());
            record.insert("nom_mairie", r.value("nom_mairie").toString());
            record.insert("commune", r.value("commune").toString());
            record.insert("identifiant_acte", data.value(QStringLiteral("identifiant_acte")).toString());
            records.append(record);
            // Caps the answer, and with it the count in the message: if 30 acts match, the first
            // 20 by id are sent and the message says 20.
            if (records.size() >= 20) break;
        }
    }
    // Callers tell the two outcomes apart by status: success without records here, "found" with
    // records below.
    if (records.isEmpty()) {
        sendJson(res, success(QStringLiteral("Aucun acte trouvé")));
        return;
    }
    sendJson(res, QJsonObject{{"status", "found"},
                              {"message", QStringLiteral("%1 acte(s) trouvé(s)").arg(records.size())},
                              {"records", records}});
}

} // namespace

void registerCivilCertificateScripts(ScriptRegistry& registry, ServerContext& ctx) {
    Store& s = ctx.store;
    // The trigger is created on actes, so that table must already exist in the store. The spouse
    // scripts below need conjoints from their first request.
    createSpouseTable(s);

    // The row names the deceased spouse conjoint_decede.
    const MiscActSave remariage{.typeActe = QStringLiteral("NON_REMARIAGE"),
                                .renames = {{QStringLiteral("conjoint_nom"), QStringLiteral("conjoint_decede")}}};
    // The settings are local to this function, so each script keeps its own copy; save and update
    // then rename the spouse's key alike.
    registry.add("save_non_remariage.php", [&s, remariage](const ScriptRequest& req, httplib::Response& res) {
        saveMiscAct(s, req, res, remariage, false);
    });
    registry.add("update_non_remariage.php", [&s, remariage](const ScriptRequest& req, httplib::Response& res) {
        saveMiscAct(s, req, res, remariage, true);
    });

    // Step 1 stores no spouse row, so get_conjoint.php answers without data until step 2 or a
    // correction has run.
    registry.add("save_non_divorceE1.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        saveMiscAct(s, req, res, MiscActSave{.typeActe = kNonDivorce}, false);
    });
    registry.add("save_non_divorceE2.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { saveNonDivorceStep2(s, req, res); });
    // A correction sends the act and the spouse in one request, unlike the two steps of the
    // creation.
    registry.add("update_non_divorce.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { saveNonDivorce(s, req, res, true); });
    registry.add("get_conjoint.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { getConjoint(s, req, res); });

    const MiscActSave inscription{.typeFromRequest = true,
                                  .allowedTypes = {QStringLiteral("NON_INS_NAISSANCE"), QStringLiteral("NON_INS_DECES"),
                                                   QStringLiteral("NON_INSCRIPTION")}};
    // The request picks the type among the three allowed, so one pair of scripts serves every kind
    // of non-registration certificate.
    registry.add("save_non_inscription.php", [&s, inscription](const ScriptRequest& req, httplib::Response& res) {
        saveMiscAct(s, req, res, inscription, false);
    });
    registry.add("update_non_inscription.php", [&s, inscription](const ScriptRequest& req, httplib::Response& res) {
        saveMiscAct(s, req, res, inscription, true);
    });
    // Both searches run the same code; the Registry passed in decides the register and the keys
    // that are compared and answered.
    registry.add("radar_naissance.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { searchRegistry(s, kBirths, req, res); });
    registry.add("radar_deces.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { searchRegistry(s, kDeaths, req, res); });
}

} // namespace trial
