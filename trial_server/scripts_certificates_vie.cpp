// Residence and life certificates and family-booklet extracts: their saves and updates onto the list's row,
// the next act number, and the lists of children and wives, kept apart from the row.

#include "acts.h"
#include "misc_acts.h"
#include "pdf_render.h"
#include "scripts.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <initializer_list>
#include <utility>

namespace trial {

namespace {

using KeyMap = std::initializer_list<std::pair<const char*, const char*>>;

// The screens' keys that differ from the list row's members.
const QHash<QString, QString> kOfficerKeys{{"nom_officier", "officier_signataire"},
                                           {"qualite_officier", "qualite_signataire"}};
// The two officer pairs repeat kOfficerKeys because a save takes a single rename map; a change to
// one of them has to be made in both tables.
const QHash<QString, QString> kResidenceKeys{{"identifiant_complet", "numero_identifiant"},
                                             {"civilite_titulaire", "civilite"},
                                             {"nom_complet_titulaire", "nom_complet"},
                                             {"profession_titulaire", "profession"},
                                             {"domicile_titulaire", "domicile"},
                                             {"num_piece", "piece_num"},
                                             {"date_etablissement_piece", "piece_date"},
                                             {"nom_officier", "officier_signataire"},
                                             {"qualite_officier", "qualite_signataire"}};
// The lists travel beside the row.
const QSet<QString> kLists{"enfants", "conjoints"};

// A list's members as received, in order, with the member each is stored and answered under.
struct ListSpec {
    // Both refusals of readList quote this name to the caller.
    const char* field; // the request field carrying the JSON text
    // Together with acte_id it selects the rows of one list, so renaming it would leave rows
    // already stored under the old name unread.
    const char* liste; // the stored list's name
    // An initializer_list only refers to its array. The namespace-scope constants below keep
    // theirs alive, but a ListSpec copied from a temporary one would be left dangling.
    KeyMap members;    // received member -> stored member
};
// The collective form sends short member names: a child received with "nais" is stored, and later
// answered, with "date_naissance".
const ListSpec kCollectiveChildren{"enfants",
                                   "vie_enfants",
                                   {{"nom", "nom_complet"},
                                    {"nais", "date_naissance"},
                                    {"lieu", "lieu_naissance"},
                                    {"sexe", "sexe"},
                                    {"acte", "numero_acte_etat_civil"}}};
// Received as "conjoints" but answered by getDetailsLivret as "conjointes"; inside each wife,
// "nom_complet" becomes "nom_conjoint".
const ListSpec kBookletWives{"conjoints",
                             "livret_conjointes",
                             {{"nom_complet", "nom_conjoint"},
                              {"date_naissance", "date_naissance"},
                              {"lieu_naissance", "lieu_naissance"},
                              {"acte_mariage", "numero_acte_mariage"},
                              {"date_mariage", "date_mariage"}}};
// Same request field as the collective children, but with other member names and its own stored
// list, so the two specifications are not interchangeable.
const ListSpec kBookletChildren{"enfants",
                                "livret_enfants",
                                {{"nom_complet", "nom_complet"},
                                 {"date_naissance", "date_naissance"},
                                 {"lieu_naissance", "lieu_naissance"},
                                 {"acte_naissance", "numero_acte_etat_civil"},
                                 {"date_acte_naissance", "date_acte"}}};

// The received list: an array of objects whose members are all texts; anything else is refused.
QList<QJsonObject> readList(const ScriptRequest& req, const ListSpec& spec) {
    const QString field = QString::fromLatin1(spec.field);
    // A missing field is refused instead of being read as an empty list, because the callers
    // replace what is stored. Sending "[]" is the way to empty a list.
    if (!req.has(field)) throw ScriptError(400, QStringLiteral("Champ manquant : %1").arg(field));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(req.value(field).toUtf8(), &error);
    const QString invalid = QStringLiteral("Liste invalide : %1").arg(field);
    // A text that parses but holds a single object is refused too, as the loop below needs an
    // array.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) throw ScriptError(400, invalid);
    QList<QJsonObject> rows;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject()) throw ScriptError(400, invalid);
        const QJsonObject sent = v.toObject();
        // The check covers members the specification does not know as well: {"nom":"Awa","age":7}
        // is refused for its number, although "age" would not be stored.
        for (auto it = sent.begin(); it != sent.end(); ++it)
            if (!it.value().isString()) throw ScriptError(400, invalid);
        QJsonObject row;
        // Walking the specification and not the received object drops unknown members, and gives
        // each stored row the same set of members; one that was not sent starts as an empty text.
        for (const auto& [member, stored] : spec.members) {
            const QString storedKey = QString::fromLatin1(stored);
            // storedDate is given the stored name, not the received one: "nais" reaches it as
            // "date_naissance".
            row.insert(storedKey, storedDate(storedKey, sent.value(QLatin1String(member)).toString()));
        }
        rows.append(row);
    }
    return rows;
}

// Deletes the old rows and then inserts the new ones, so it must run inside the caller's
// transaction; otherwise a failed insert would leave the act with a shortened list.
void replaceList(Store& store, qint64 acteId, const ListSpec& spec, const QList<QJsonObject>& rows) {
    const QString liste = QString::fromLatin1(spec.liste);
    // Filtering on liste keeps the wives of a booklet in place when its children are replaced, and
    // the reverse.
    store.exec("DELETE FROM membres_actes WHERE acte_id = ? AND liste = ?", {acteId, liste});
    // Positions restart at 0 on each replacement and carry the received order, which storedList
    // sorts by.
    for (qsizetype i = 0; i < rows.size(); ++i)
        store.exec("INSERT INTO membres_actes (acte_id, liste, position, data) VALUES (?, ?, ?, ?)",
                   {acteId, liste, static_cast<qint64>(i),
                    QString::fromUtf8(QJsonDocument(rows.at(i)).toJson(QJsonDocument::Compact))});
}

// Gives back the objects as replaceList wrote them, already under their stored names; an act with
// no rows yields an empty array, not an error.
QJsonArray storedList(Store& store, qint64 acteId, const ListSpec& spec) {
    QJsonArray out;
    for (const Row& r : store.select("SELECT data FROM membres_actes WHERE acte_id = ? AND liste = ? ORDER BY position",
                                     {acteId, QString::fromLatin1(spec.liste)}))
        out.append(QJsonDocument::fromJson(r.value("data").toString().toUtf8()).object());
    return out;
}

// ---- the scripts

void nextActeId(Store& store, httplib::Response& res) {
    // Every register shares the acts table: its next key is the next miscellaneous act's identifier.
    const auto row = store.selectOne("SELECT seq FROM sqlite_sequence WHERE name = 'actes'");
    QJsonObject answer = success(QStringLiteral("Prochain identifiant"));
    // SQLite keeps in seq the highest key handed out, so deleted acts do not lower it: seq 41
    // gives 42. Before the first insert there is no row and the answer is 1. Reading reserves
    // nothing.
    answer.insert("next_id", (row ? row->value("seq").toLongLong() : 0) + 1);
    sendJson(res, answer);
}

// These two texts are the act types given to the saves and then demanded by requireMiscAct on
// reading, so both sides must use the same constant.
const QString kCollective = QStringLiteral("VIE_COLLECTIF");
const QString kBooklet = QStringLiteral("LIVRET_FAMILLE");

// Step 2 of the collective certificate and its update: the row's members (the officer at least) and the
// children, replaced together.
void saveCollectiveWithChildren(Store& store, const ScriptRequest& req, httplib::Response& res, bool isUpdate) {
    // Parsed before the transaction opens, so an invalid list is refused before the row is
    // touched.
    const QList<QJsonObject> children = readList(req, kCollectiveChildren);
    // Step 2 carries no name: the head of family was stored by step 1.
    const MiscActSave how{.typeActe = kCollective, .renames = kOfficerKeys, .apart = kLists, .nameInRequest = isUpdate};
    // The row and its children are written together: a failure in either undoes both. The act's
    // identifier comes out of the row's write, which therefore has to precede the list.
    const qint64 id = store.transaction([&] {
        const qint64 acteId = writeMiscAct(store, req, how, true);
        replaceList(store, acteId, kCollectiveChildren, children);
        return acteId;
    });
    // Reached only when the transaction has returned; an exception inside it leaves without
    // announcing a success.
    answerMiscActSaved(res, id, isUpdate);
}

// The act must be a collective certificate, so the identifier of a booklet is not answered with an
// empty list of children. A certificate without children answers "0 enfant(s)" and an empty array.
void getEnfants(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_acte"));
    requireMiscAct(store, id, {kCollective});
    const QJsonArray children = storedList(store, id, kCollectiveChildren);
    QJsonObject answer = success(QStringLiteral("%1 enfant(s)").arg(children.size()));
    answer.insert("data", children);
    sendJson(res, answer);
}

// Steps 2 and 3 of the booklet: the wives or the children of an existing extract, replaced.
void saveBookletList(Store& store, const ScriptRequest& req, httplib::Response& res, const ListSpec& spec) {
    const QList<QJsonObject> rows = readList(req, spec);
    const qint64 id = req.requiredInt(QStringLiteral("id_acte"));
    // The act's type is checked in the same transaction as the write, since membres_actes declares
    // no foreign key that would reject an unknown acte_id.
    store.transaction([&] {
        requireMiscAct(store, id, {kBooklet});
        replaceList(store, id, spec, rows);
    });
    QJsonObject answer = success(QStringLiteral("Liste enregistrée"));
    answer.insert("id_acte", id);
    sendJson(res, answer);
}

void getDetailsLivret(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_acte"));
    requireMiscAct(store, id, {kBooklet});
    QJsonObject answer = success(QStringLiteral("Détails du livret"));
    // Both lists are present even when empty, under the names that apercu_livret_pdf.php looks for
    // among its fields.
    answer.insert("conjointes", storedList(store, id, kBookletWives));
    answer.insert("enfants", storedList(store, id, kBookletChildren));
    sendJson(res, answer);
}

// A document whose lists (JSON texts) are drawn one row per line under their heading.
void answerListDocument(const ScriptRequest& req, httplib::Response& res, const QString& title,
                        const QList<QPair<QString, QString>>& lists) {
    // Called for its check alone; the returned value is not used here.
    req.required(QStringLiteral("mairie_nom"));
    DocumentSpec spec = documentFromFields(title, req.fields, false);
    std::vector<DocumentLine> lines;
    // The lines are rebuilt in a second vector because one field may become several lines; the
    // order of the fields is kept.
    for (const DocumentLine& line : spec.lines) {
        QString heading;
        for (const auto& [field, caption] : lists)
            if (line.key == field) heading = caption;
        // A line is expanded only if its key is one of the lists and its value is a JSON array.
        // Anything else is drawn as it came, including a list field holding plain text.
        const QJsonDocument doc = QJsonDocument::fromJson(line.value.toUtf8());
        if (heading.isEmpty() || !doc.isArray()) {
            lines.push_back(line);
            continue;
        }
        lines.push_back({heading, {}, true});
        int position = 0;
        for (const QJsonValue& v : doc.array()) {
            QStringList parts;
            const QJsonObject o = v.toObject();
            // QJsonObject iterates in key order, so {"nom":"Awa","lieu":"Kaya"} is drawn as "Kaya
            // — Awa". Blank members are skipped, and so are numbers, for which toString() gives an
            // empty text.
            for (auto it = o.begin(); it != o.end(); ++it)
                if (!it.value().toString().trimmed().isEmpty()) parts << it.value().toString();
            lines.push_back({QString::number(++position), parts.join(QStringLiteral(" — "))});
        }
        // No element was numbered, so the array was empty; the heading then gets one line saying
        // so.
        if (position == 0) lines.push_back({QStringLiteral("—"), QStringLiteral("aucun")});
    }
    spec.lines = std::move(lines);
    sendBytes(res, renderPdf(spec), "application/pdf");
}

} // namespace

// The table has to exist before a script can run, hence its creation ahead of the registrations.
// The handlers keep a reference to the store, which must outlive the registry.
void registerCertificateVieScripts(ScriptRegistry& registry, ServerContext& ctx) {
    Store& s = ctx.store;
    // The children and wives of an act, in their screen order.
    s.exec("CREATE TABLE IF NOT EXISTS membres_actes (id INTEGER PRIMARY KEY AUTOINCREMENT, acte_id INTEGER NOT "
           "NULL, liste TEXT NOT NULL, position INTEGER NOT NULL, data TEXT NOT NULL)");
    // The columns follow storedList's query: its two filters first, then its sort.
    s.exec("CREATE INDEX IF NOT EXISTS idx_membres_acte ON membres_actes (acte_id, liste, position)");

    auto oneForm = [&registry, &s](const char* script, const QString& typeActe, const QHash<QString, QString>& renames,
                                   bool isUpdate) {
        const MiscActSave how{.typeActe = typeActe, .renames = renames, .apart = kLists};
        // The handler runs long after oneForm has returned, so it holds its own copy of how and
        // isUpdate.
        registry.add(QString::fromLatin1(script),
                     [&s, how, isUpdate](const ScriptRequest& req, httplib::Response& res) {
                         saveMiscAct(s, req, res, how, isUpdate);
                     });
    };
    oneForm("save_certificat_residence.php", QStringLiteral("RESIDENCE"), kResidenceKeys, false);
    oneForm("update_residence.php", QStringLiteral("RESIDENCE"), kResidenceKeys, true);
    oneForm("save_certificat_vie_individuel.php", QStringLiteral("VIE_INDIVIDUEL"), {}, false);
    oneForm("update_vie_individuel.php", QStringLiteral("VIE_INDIVIDUEL"), {}, true);
    // The collective's first step needs no officer names because they arrive with step 2; the
    // booklet's first step takes them, as its later steps write lists only.
    oneForm("save_vie_collectifE1.php", kCollective, {}, false);
    oneForm("save_extrait_livretE1.php", kBooklet, kOfficerKeys, false);

    registry.add("get_next_acte_id.php", [&s](const ScriptRequest&, httplib::Response& res) { nextActeId(s, res); });
    registry.add("save_vie_collectifE2.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        saveCollectiveWithChildren(s, req, res, false);
    });
    // The update sends the whole certificate at once, name included, where step 2 relies on the
    // name already stored.
    registry.add("update_vie_collectif.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        saveCollectiveWithChildren(s, req, res, true);
    });
    registry.add("get_enfants.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { getEnfants(s, req, res); });
    registry.add("save_extrait_livretE2.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        saveBookletList(s, req, res, kBookletWives);
    });
    registry.add("save_extrait_livretE3.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        saveBookletList(s, req, res, kBookletChildren);
    });
    registry.add("get_details_livret.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { getDetailsLivret(s, req, res); });
    // The preview draws what the request holds and captures no store, so nothing has to be saved
    // first.
    registry.add("apercu_vie_collectif_pdf.php", [](const ScriptRequest& req, httplib::Response& res) {
        answerListDocument(req, res, QStringLiteral("CERTIFICAT DE VIE COLLECTIF"),
                           {{QStringLiteral("enfants"), QStringLiteral("Enfants")}});
    });
    registry.add("apercu_livret_pdf.php", [](const ScriptRequest& req, httplib::Response& res) {
        answerListDocument(req, res, QStringLiteral("EXTRAIT DU LIVRET DE FAMILLE"),
                           {{QStringLiteral("conjointes"), QStringLiteral("Épouses")},
                            {QStringLiteral("enfants"), QStringLiteral("Enfants")}});
    });
}

} // namespace trial
