/*
 * Keeps the acts of four registers in the table actes, each as the JSON of its received fields
 * beside columns derived from that JSON. On a save, the request's fields become JSON, actColumns
 * derives the lookup columns and the statistics period from it, and the register's listRow writer
 * prepares the row its list will show. Every statement here that writes data writes liste with it,
 * so answerRegisterList can send stored rows without decoding an act. The ActKind tables carry the
 * differences between registers, so one set of functions serves them. Reads followed by dependent
 * writes, such as corrections and mentions, run in one transaction.
 */
#include "acts.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace trial {

// The values follow the member order of ActKind. The registered handlers hold references to these
// objects, which therefore have to live as long as the program.
const ActKind kBirthAct{"naissance",      "nom_prenoms",     "sexe",      "jour_naissance",
                        "mois_naissance", "annee_naissance", "date_acte", birthListRow};
// The period comes from the registration, not from the death: a death of 31 December 2023 with
// date_acte "02/01/2024" counts in January 2024.
const ActKind kDeathAct{"deces",      "nom_prenoms", "sexe",      "jour_deces",
                        "mois_deces", "annee_deces", "date_acte", deathListRow};
// The marriage's own date decides its period.
const ActKind kMarriageAct{"mariage",      "epoux_nom_prenoms", "", "jour_mariage", "mois_mariage", "annee_mariage",
                           "date_mariage", marriageListRow};
// The empty day, month and year keys leave those columns empty, so the period comes from
// date_delivrance or, failing that, from today. With no listRow, liste stays NULL and fillListRows
// leaves this register out.
const ActKind kMiscAct{"divers", "nom_complet", "sexe", "", "", "", "date_delivrance"};

namespace {

// The position gives the month number less one, so the order matters. The accented names are UTF-8
// and have to be read with fromUtf8.
const char* const kMonths[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                               "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};

// An absent key, and a member that is not a JSON string, both read as an empty text: a stored
// number 5 gives "", not "5".
QString text(const QJsonObject& data, const char* key) {
    if (!key || !*key) return QString();
    return data.value(QLatin1String(key)).toString();
}

QJsonDocument::JsonFormat compact() {
    return QJsonDocument::Compact;
}

QString jsonText(const QJsonObject& data) {
    return QString::fromUtf8(QJsonDocument(data).toJson(compact()));
}

// The act's list row as stored; NULL for a register without a list.
QVariant listRowText(const ActKind& kind, const ActColumns& c, const QJsonObject& data) {
    if (!kind.listRow) return QVariant();
    std::string members;
    // The writer's output lands in members, which has to outlive row and is read only once the
    // writer has returned.
    JsonMembers row(members);
    kind.listRow(row, c, data);
    return QString::fromUtf8(members.data(), static_cast<qsizetype>(members.size()));
}

// The values are bound by position and must stay in the column order of kInsertSql. A new column
// needs a name and a placeholder there, a value here, and its own place in the UPDATE of
// updateAct.
Params insertParams(const ActKind& kind, qint64 mairieId, const ActColumns& c, const QJsonObject& data) {
    return {QString::fromLatin1(kind.registre),
            mairieId,
            c.typeActe,
            c.nom,
            c.nomCle,
            c.identifiant,
            c.sexe,
            c.jour,
            c.mois,
            c.annee,
            c.periodeAnnee,
            c.periodeMois,
            c.isArchive ? 1 : 0,
            jsonText(data),
            listRowText(kind, c, data)};
}

// Shared by insertAct and the batches of seedActs, so seeded acts get the same columns as received
// ones. The id is left to the database.
const char* const kInsertSql =
    "INSERT INTO actes (registre, mairie_id, type_acte, nom, nom_cle, identifiant, sexe, jour, mois, annee, "
    "periode_annee, periode_mois, is_archive, data, liste) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

} // namespace

// Case is ignored but accents count: "FÉVRIER" gives 2, "Fevrier" gives 0. Callers take 0 as an
// unknown month, not as an error.
int frenchMonthNumber(const QString& name) {
    const QString n = name.trimmed();
    for (int i = 0; i < 12; ++i)
        if (n.compare(QString::fromUtf8(kMonths[i]), Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

// Gives a null string outside 1 to 12, which also keeps the index inside the table.
QString frenchMonthName(int month) {
    if (month < 1 || month > 12) return QString();
    return QString::fromUtf8(kMonths[month - 1]);
}

std::optional<QDate> parseDate(const QString& value) {
    static const QRegularExpression fr(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    // There is no end anchor, so a time may follow the date: "2024-03-05 10:30" reads as 5 March
    // 2024. The French form has to match whole.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const QString t = value.trimmed();
    QDate d;
    if (const auto m = fr.match(t); m.hasMatch())
        d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (const auto m2 = iso.match(t); m2.hasMatch())
        d = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
    // Catches both a text that matched neither form, since a default QDate is invalid, and an
    // impossible date such as "31/02/2024".
    if (!d.isValid()) return std::nullopt;
    return d;
}

// "  KABORÉ   Issa " becomes "kaboré issa"; accents are kept. The result is stored in nom_cle and
// compared as it is by findSimilarActs, so a change of this rule requires the stored keys to be
// computed again.
QString nameLookupKey(const QString& name) {
    return name.simplified().toLower();
}

QJsonObject fieldsAsJson(const FormData& fields) {
    QJsonObject out;
    // Insert replaces, so if a name comes twice the later value stays.
    for (const auto& [k, v] : fields.items())
        out.insert(k, v);
    return out;
}

// Works from the JSON alone, so the columns can be derived again from a stored act. The one
// exception is an act with neither a readable date nor a year, whose period depends on the day of
// the call.
ActColumns actColumns(const ActKind& kind, const QString& typeActe, const QJsonObject& data) {
    ActColumns c;
    c.typeActe = typeActe;
    c.nom = text(data, kind.nameKey).trimmed();
    c.nomCle = nameLookupKey(c.nom);
    c.identifiant = data.value(QStringLiteral("identifiant_acte")).toString().trimmed();
    // Certificates of the "divers" register carry their number under this second name; it is read
    // only when the first is missing or blank.
    if (c.identifiant.isEmpty()) c.identifiant = data.value(QStringLiteral("numero_identifiant")).toString().trimmed();
    c.sexe = text(data, kind.sexKey).trimmed();
    c.jour = text(data, kind.dayKey).trimmed();
    c.mois = text(data, kind.monthKey).trimmed();
    c.annee = text(data, kind.yearKey).trimmed();
    // Only the exact text "true" counts; "1" or a JSON boolean gives false. Code that sets the
    // flag in the JSON has to write it as this text.
    c.isArchive = data.value(QStringLiteral("is_archive")).toString() == QLatin1String("true");

    // The registration date decides the period; else the event's month and year; else today.
    if (const auto d = parseDate(text(data, kind.periodDateKey))) {
        // parseDate takes either form here, so "05/03/2024" and "2024-03-05" both give 2024 and 3.
        c.periodeAnnee = d->year();
        c.periodeMois = d->month();
    } else if (const int year = c.annee.toInt(); year > 0) {
        // Reached when toInt finds a positive number. The month may still be unknown: "2023" with
        // "Inconnu" gives the period 2023 and 0.
        c.periodeAnnee = year;
        c.periodeMois = frenchMonthNumber(c.mois);
    } else {
        // A year that is empty, not a number or not positive ends here, so the act still falls in
        // a real month.
        const QDate today = QDate::currentDate();
        c.periodeAnnee = today.year();
        c.periodeMois = today.month();
    }
    return c;
}

// Does not check that the town hall exists; saveRegisterAct calls requireMairie before it.
qint64 insertAct(Store& store, const ActKind& kind, qint64 mairieId, const QString& typeActe, const QJsonObject& data) {
    const ActColumns c = actColumns(kind, typeActe, data);
    return store.exec(kInsertSql, insertParams(kind, mairieId, c, data)).lastId;
}

// The town hall is among the values written, not among the conditions, so a caller that must stay
// within one town hall checks it first, as syncUpdate does through requireAct. The act is matched
// by id and register together, so an id of another register changes nothing.
bool updateAct(Store& store, const ActKind& kind, qint64 id, qint64 mairieId, const QString& typeActe,
               const QJsonObject& data) {
    const ActColumns c = actColumns(kind, typeActe, data);
    const auto r = store.exec("UPDATE actes SET mairie_id = ?, type_acte = ?, nom = ?, nom_cle = ?, identifiant = ?, "
                              "sexe = ?, jour = ?, mois = ?, annee = ?, periode_annee = ?, periode_mois = ?, "
                              "is_archive = ?, data = ?, liste = ?, updated_at = CURRENT_TIMESTAMP "
                              "WHERE id = ? AND registre = ?",
                              {mairieId, c.typeActe, c.nom, c.nomCle, c.identifiant, c.sexe, c.jour, c.mois, c.annee,
                               c.periodeAnnee, c.periodeMois, c.isArchive ? 1 : 0, jsonText(data),
                               listRowText(kind, c, data), id, QString::fromLatin1(kind.registre)});
    return r.changes > 0;
}

// The columns are derived only to feed the list row and are not stored. The WHERE names the id
// alone, and kind picks the list row writer, so the caller must already have found the act in that
// register.
void updateActData(Store& store, const ActKind& kind, qint64 id, const QString& typeActe, const QJsonObject& data) {
    store.exec("UPDATE actes SET data = ?, liste = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?",
               {jsonText(data), listRowText(kind, actColumns(kind, typeActe, data), data), id});
}

void fillListRows(Store& store) {
    for (const ActKind* kind : {&kBirthAct, &kDeathAct, &kMarriageAct}) {
        // The new rows are gathered while the cursor reads and written once it has finished, so
        // the table is not changed under the open query.
        std::vector<Params> rows;
        store.each("SELECT id, type_acte, data FROM actes WHERE registre = ? AND liste IS NULL",
                   {QString::fromLatin1(kind->registre)}, [&](const Cursor& c) {
                       const QJsonObject data = QJsonDocument::fromJson(c.string(2).toUtf8()).object();
                       // The order is that of the UPDATE below: the list text first, then the id.
                       rows.push_back({listRowText(*kind, actColumns(*kind, c.string(1), data), data), c.integer(0)});
                   });
        if (rows.empty()) continue;
        // Each register has its own transaction. Rows still NULL are picked up by the next call,
        // and a call with nothing left to fill writes nothing.
        store.transaction([&] { store.execMany("UPDATE actes SET liste = ? WHERE id = ?", rows); });
    }
}

void answerRegisterList(Store& store, const ActKind& kind, qint64 mairieId, std::string_view idMember, bool idAsText,
                        std::string_view messageSuffix, httplib::Response& res) {
    ListAnswer answer;
    store.each("SELECT id, liste FROM actes WHERE registre = ? AND mairie_id = ? ORDER BY id DESC",
               {QString::fromLatin1(kind.registre), mairieId}, [&](const Cursor& c) {
                   // Each row must be closed with endRow before the next begins. The id is written
                   // here because the list row is prepared before the insert, when the act has no
                   // id yet.
                   JsonMembers row = answer.beginRow();
                   if (idAsText)
                       row.text(idMember, std::to_string(c.integer(0)));
                   else
                       row.number(idMember, c.integer(0));
                   // The stored text goes in as it stands, without being parsed, which keeps long
                   // lists cheap.
                   row.members(c.text(1));
                   answer.endRow();
               });
    answer.send(res, messageSuffix);
}

// Matches by register and id only; deleteRegisterAct is the form that also matches the town hall.
// False means that nothing was deleted.
bool deleteAct(Store& store, const char* registre, qint64 id) {
    return store.exec("DELETE FROM actes WHERE id = ? AND registre = ?", {id, QString::fromLatin1(registre)}).changes >
           0;
}

// It throws rather than returning an empty row, so code after the call can count on the town hall.
// saveRegisterAct calls it for this check alone and drops the row.
Row requireMairie(Store& store, qint64 mairieId) {
    auto row = store.selectOne("SELECT * FROM mairies WHERE id = ?", {mairieId});
    if (!row) throw ScriptError(404, QStringLiteral("Mairie inconnue : %1").arg(mairieId));
    return *row;
}

QJsonArray findSimilarActs(Store& store, const ActKind& kind, qint64 mairieId, const QString& name, const QString& day,
                           const QString& month, const QString& year, const QStringList& recordKeys) {
    QJsonArray records;
    const QString key = nameLookupKey(name);
    // A blank name would otherwise match the acts stored without a name.
    if (key.isEmpty()) return records;
    // Day and month are compared as numbers, so "05" equals "5". Zero stands for a missing or
    // unreadable value.
    const int wantedDay = day.trimmed().toInt();
    const int wantedMonth = frenchMonthNumber(month);
    // The year is compared as text in the query, so an empty year finds only acts stored with an
    // empty one. The limit bounds the candidates, oldest first, before the day and month are
    // looked at.
    for (const Row& r : store.select("SELECT id, jour, mois, data FROM actes WHERE registre = ? AND mairie_id = ? "
                                     "AND nom_cle = ? AND annee = ? ORDER BY id LIMIT 200",
                                     {QString::fromLatin1(kind.registre), mairieId, key, year.trimmed()})) {
        const int storedDay = r.value("jour").toString().toInt();
        const int storedMonth = frenchMonthNumber(r.value("mois").toString());
        // A value unknown on either side rules nothing out: a search for day 5 keeps an act with
        // no day and skips one of day 12.
        if (wantedDay && storedDay && wantedDay != storedDay) continue;
        if (wantedMonth && storedMonth && wantedMonth != storedMonth) continue;
        const QJsonObject data = QJsonDocument::fromJson(r.value("data").toString().toUtf8()).object();
        QJsonObject record{{"id", QString::number(r.value("id").toLongLong())}};
        // A field the act lacks comes back as "", so each record has all the requested keys.
        for (const QString& k : recordKeys)
            record.insert(k, data.value(k).toString());
        records.append(record);
        // The answer stops at 20 records, which is also the highest count the duplicate message
        // can give.
        if (records.size() >= 20) break;
    }
    return records;
}

void answerDuplicateCheck(Store& store, const ActKind& kind, const ScriptRequest& req, httplib::Response& res,
                          const QStringList& recordKeys) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const auto field = [&](const char* k) { return req.value(QLatin1String(k)); };
    const QJsonArray records = findSimilarActs(store, kind, mairieId, field(kind.nameKey), field(kind.dayKey),
                                               field(kind.monthKey), field(kind.yearKey), recordKeys);
    // The status tells the two outcomes apart; a blank name finds no records and so also answers
    // "success".
    QJsonObject answer{{"status", records.isEmpty() ? "success" : "found"},
                       {"message", records.isEmpty() ? QStringLiteral("Aucun acte similaire")
                                                     : QStringLiteral("%1 acte(s) similaire(s)").arg(records.size())},
                       {"records", records}};
    sendJson(res, answer);
}

qint64 saveRegisterAct(Store& store, const ActKind& kind, const ScriptRequest& req) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // The checks come before the insert: a request without a name, or for an unknown town hall,
    // leaves nothing in the table.
    req.required(QLatin1String(kind.nameKey));
    requireMairie(store, mairieId);
    const QJsonObject data = fieldsAsJson(req.fields);
    // The default goes to the column and the list row, not to the JSON, which keeps type_acte as
    // received. Code that needs the type in force has to read the column.
    QString type = req.value(QStringLiteral("type_acte")).trimmed();
    if (type.isEmpty()) type = QStringLiteral("Déclaration");
    return insertAct(store, kind, mairieId, type, data);
}

// The handlers keep references to the store and the kind, which must outlive the registry, but
// copy the script names and keys, so the RegisterScripts passed in may be a temporary.
void registerActScripts(ScriptRegistry& registry, Store& store, const ActKind& kind, const RegisterScripts& scripts) {
    registry.add(scripts.duplicateCheck,
                 [&store, &kind, keys = scripts.recordKeys](const ScriptRequest& req, httplib::Response& res) {
                     answerDuplicateCheck(store, kind, req, res, keys);
                 });
    registry.add(scripts.save, [&store, &kind, scripts](const ScriptRequest& req, httplib::Response& res) {
        const qint64 id = saveRegisterAct(store, kind, req);
        QJsonObject answer = success(scripts.savedMessage);
        // The new id is given twice, under "id" and under the register's own member name.
        answer.insert("id", id);
        answer.insert(scripts.idMember, id);
        sendJson(res, answer);
    });
}

QStringList mentionMembers(const std::vector<MentionMember>& kinds) {
    QStringList out;
    for (const MentionMember& k : kinds)
        out << QString::fromLatin1(k.member);
    return out;
}

// A text that is not a JSON object gives an empty object, so the reads that follow yield empty
// values instead of failing.
QJsonObject storedData(const Row& row) {
    return QJsonDocument::fromJson(row.value("data").toString().toUtf8()).object();
}

// An act of another town hall gives the same 404 as an id that does not exist. The selected
// columns are those storedRecord reads, so the two change together.
Row requireAct(Store& store, const ActKind& kind, qint64 id, std::optional<qint64> mairieId, const QString& notFound) {
    const QString registre = QString::fromLatin1(kind.registre);
    std::optional<Row> row =
        mairieId ? store.selectOne("SELECT id, mairie_id, is_archive, data FROM actes WHERE id = ? AND registre = ? "
                                   "AND mairie_id = ?",
                                   {id, registre, *mairieId})
                 : store.selectOne("SELECT id, mairie_id, is_archive, data FROM actes WHERE id = ? AND registre = ?",
                                   {id, registre});
    if (!row) throw ScriptError(404, notFound.arg(id));
    return *row;
}

QJsonObject storedRecord(const Row& row, const StoredRecord& form) {
    QJsonObject data = storedData(row);
    // The id and the town hall come from the columns and replace any members of the same name
    // received with the form.
    data.insert(form.idMember, row.value("id").toLongLong());
    data.insert("mairie_id", row.value("mairie_id").toLongLong());
    for (const QString& key : form.numbers) {
        bool ok = false;
        // Only a text that is a whole number is converted: "12" becomes 12, while "" and "12 bis"
        // stay as they were.
        const int n = data.value(key).toString().trimmed().toInt(&ok);
        if (ok) data.insert(key, n);
    }
    // Both ticks are always set: "true" and "1" give 1, anything else gives 0, a missing field
    // included.
    for (const char* key : {"pere_decede", "mere_decedee"}) {
        const QString v = data.value(QLatin1String(key)).toString();
        data.insert(QLatin1String(key), v == QLatin1String("true") || v == QLatin1String("1") ? 1 : 0);
    }
    // "5/3/2024" becomes "2024-03-05". A date that cannot be read is left as typed, so its text is
    // not lost.
    for (const QString& key : form.dates) {
        const QString v = data.value(key).toString().trimmed();
        if (v.isEmpty())
            data.insert(key, QStringLiteral("0000-00-00"));
        else if (const auto d = parseDate(v))
            data.insert(key, d->toString(Qt::ISODate));
    }
    for (const QString& member : form.mentions)
        if (!data.contains(member)) data.insert(member, QString());
    // These two steer the sync request and are not fields of the act; an act saved from all
    // received fields may hold them.
    data.remove(QStringLiteral("action"));
    data.remove(QStringLiteral("id_sql"));
    // The column decides, not the stored field. Without archiveFlag, an is_archive member already
    // in the data is left alone.
    if (form.archiveFlag) data.insert("is_archive", row.value("is_archive").toInt() == 1 ? "true" : "false");
    return data;
}

namespace {

void syncGet(Store& store, const ActKind& kind, const SyncScript& sync, const ScriptRequest& req,
             httplib::Response& res) {
    const qint64 id = req.requiredInt(sync.form.idMember);
    QJsonObject answer = success(QStringLiteral("Acte trouvé"));
    // No town hall is given here, so the id is looked up in the register alone; the answer carries
    // the act's mairie_id.
    answer.insert("data", storedRecord(requireAct(store, kind, id, std::nullopt, sync.notFound), sync.form));
    sendJson(res, answer);
}

void syncUpdate(Store& store, const ActKind& kind, const SyncScript& sync, const ScriptRequest& req,
                httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_sql"));
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    req.required(QStringLiteral("nom_prenoms"));
    // The old mentions are read and written back in one transaction; a mention saved between the
    // two steps would otherwise be overwritten.
    store.transaction([&] {
        const Row row = requireAct(store, kind, id, mairieId, sync.notFound);
        const QJsonObject old = storedData(row);
        // The new fields replace the old ones as a whole: a field the request leaves out is gone
        // from the act, except for what is put back below.
        QJsonObject data = fieldsAsJson(req.fields);
        data.remove(QStringLiteral("action"));
        data.remove(QStringLiteral("id_sql"));
        // Mentions come from the stored act whatever the request sent, and one it never had
        // becomes "".
        for (const QString& member : sync.form.mentions)
            data.insert(member, old.value(member).toString());
        // This must precede updateAct, which derives the is_archive column from this member and
        // would otherwise take the flag from the request.
        data.insert("is_archive", row.value("is_archive").toInt() == 1 ? "true" : "false");
        QString type = data.value(QStringLiteral("type_acte")).toString().trimmed();
        if (type.isEmpty()) type = QStringLiteral("Déclaration");
        // The result needs no test, since requireAct found this act within the same transaction.
        updateAct(store, kind, id, mairieId, type, data);
    });
    sendJson(res, success(sync.updated));
}

} // namespace

void registerSyncScript(ScriptRegistry& registry, Store& store, const ActKind& kind, const SyncScript& sync) {
    registry.add(sync.script, [&store, &kind, sync](const ScriptRequest& req, httplib::Response& res) {
        // An update not sent by POST ends in the same 400 as an empty or unknown action.
        const QString action = req.value(QStringLiteral("action")).trimmed();
        if (action == QLatin1String("get"))
            syncGet(store, kind, sync, req, res);
        else if (action == QLatin1String("update") && req.method == "POST")
            syncUpdate(store, kind, sync, req, res);
        else
            throw ScriptError(400, QStringLiteral("Action inconnue : ") + action);
    });
}

void deleteRegisterAct(Store& store, const ActKind& kind, const ScriptRequest& req, httplib::Response& res,
                       const QString& idField, const QString& notFound, const QString& deleted) {
    const qint64 id = req.requiredInt(idField);
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // One statement both checks and deletes, so nothing can come between. No change means that the
    // id, the register or the town hall did not match.
    if (store
            .exec("DELETE FROM actes WHERE id = ? AND registre = ? AND mairie_id = ?",
                  {id, QString::fromLatin1(kind.registre), mairieId})
            .changes == 0)
        throw ScriptError(404, notFound.arg(id));
    sendJson(res, success(deleted));
}

void saveRegisterMention(Store& store, const ActKind& kind, const ScriptRequest& req, httplib::Response& res,
                         const QString& idField, const std::vector<MentionMember>& kinds, const QString& notFound) {
    const qint64 id = req.requiredInt(idField);
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const QString type = req.required(QStringLiteral("type"));
    const QString texte = req.required(QStringLiteral("texte"));
    // Points into kinds, which outlives its use here. An unknown type is refused before the
    // database is touched.
    const MentionMember* chosen = nullptr;
    for (const MentionMember& k : kinds)
        if (type == QString::fromUtf8(k.type)) chosen = &k;
    if (!chosen) throw ScriptError(400, QStringLiteral("Type de mention inconnu : ") + type);
    const QString member = QString::fromLatin1(chosen->member);
    // The lambda reports a missing act by its result, and the 404 is thrown once the transaction
    // has ended.
    const bool found = store.transaction([&] {
        const std::optional<Row> row =
            store.selectOne("SELECT data, type_acte FROM actes WHERE id = ? AND registre = ? AND mairie_id = ?",
                            {id, QString::fromLatin1(kind.registre), mairieId});
        if (!row) return false;
        QJsonObject data = QJsonDocument::fromJson(row->value("data").toString().toUtf8()).object();
        const QString old = data.value(member).toString();
        // The first mention is stored alone; "A" followed by "B" gives "A\n\nB".
        data.insert(member, old.isEmpty() ? texte : old + QStringLiteral("\n\n") + texte);
        // The type is taken from the column because the JSON may lack the default given at the
        // save, and the list row needs it.
        updateActData(store, kind, id, row->value("type_acte").toString(), data);
        return true;
    });
    if (!found) throw ScriptError(404, notFound.arg(id));
    sendJson(res, success(QStringLiteral("Mention enregistrée")));
}

void seedActs(Store& store, qint64 mairieId, int perRegister) {
    if (perRegister <= 0) return;
    static const char* const surnames[] = {"OUÉDRAOGO", "KABORÉ",  "SAWADOGO", "COMPAORÉ", "TRAORÉ",
                                           "ZONGO",     "ILBOUDO", "NIKIEMA",  "SANOU",    "KONÉ"};
    static const char* const firstNames[] = {"Aminata", "Issa", "Mariam", "Boukary", "Salimata",
                                             "Moussa",  "Awa",  "Adama",  "Rasmata", "Souleymane"};
    static const char* const miscTypes[] = {"CELIBAT",       "RESIDENCE",   "VIE_INDIVIDUEL",  "VIE_COLLECTIF",
                                            "NON_REMARIAGE", "NON_DIVORCE", "NON_INSCRIPTION", "LIVRET_FAMILLE"};
    const int thisYear = QDate::currentDate().year();
    // The years run from 2020 to the current one, both included: in 2025 there are 6. The count
    // divides below, so the clock must stand at 2020 or later.
    const int years = thisYear - 2020 + 1;

    // Chunks keep memory flat for large counts; one transaction keeps it fast.
    constexpr int kChunk = 2000;
    std::vector<Params> rows;
    // Each pass adds four rows, one per register.
    rows.reserve(kChunk * 4);
    store.transaction([&] {
        for (int i = 0; i < perRegister; ++i) {
            // i = 23 gives "COMPAORÉ Mariam 23". The trailing number keeps names distinct within a
            // run, so seeded acts of one register are not duplicates of each other.
            const QString name = QString::fromUtf8(surnames[i % 10]) + ' ' +
                                 QString::fromUtf8(firstNames[(i / 10) % 10]) + QStringLiteral(" %1").arg(i);
            const QString father = QString::fromUtf8(surnames[i % 10]) + QStringLiteral(" Paul");
            const QString mother = QString::fromUtf8(surnames[(i + 3) % 10]) + QStringLiteral(" Awa");
            const QString sexe = i % 2 ? QStringLiteral("Féminin") : QStringLiteral("Masculin");
            // The year moves at each step and the month after each full round of years. With 6
            // years, i = 23 gives 2025, month 1 + 3 = 4 and day 24. Days stop at 28, so the date
            // is valid in every month.
            const int year = 2020 + i % years;
            const int month = 1 + (i / years) % 12;
            const int day = 1 + i % 28;
            const QString date =
                QStringLiteral("%1/%2/%3").arg(day, 2, 10, QChar('0')).arg(month, 2, 10, QChar('0')).arg(year);
            const QString number = QStringLiteral("%1/%2").arg(i + 1, 4, 10, QChar('0')).arg(year);
            const QString type = i % 5 == 0 ? QStringLiteral("Jugement") : QStringLiteral("Déclaration");

            // Birth and death acts share their references, officer and parents' names.
            QJsonObject common{{"mairie_id", QString::number(mairieId)},
                               {"type_acte", type},
                               {"identifiant_acte", number},
                               {"date_acte", date},
                               {"num_registre", QString::number(1 + i / 500)},
                               {"centre_etat_civil", "Mairie centrale"},
                               {"nom_prenoms", name},
                               {"sexe", sexe},
                               {"officier_nom", "KABORÉ Issa"},
                               {"officier_qualite", "Officier de l'Etat Civil"},
                               {"is_archive", "false"}};
            // A copy, so the birth members do not reach the death act built from the same common
            // fields.
            QJsonObject birth = common;
            birth.insert("jour_naissance", QString::number(day));
            birth.insert("mois_naissance", frenchMonthName(month));
            birth.insert("annee_naissance", QString::number(year));
            birth.insert("date_naissance_texte",
                         QStringLiteral("%1 %2 %3").arg(day).arg(frenchMonthName(month)).arg(year));
            birth.insert("lieu_naissance", "Ziniaré");
            birth.insert("pere_nom_prenoms", father);
            birth.insert("mere_nom_prenoms", mother);
            // One birth in ten carries a marginal mention.
            if (i % 10 == 0)
                birth.insert("mention_mariage",
                             QStringLiteral("[3/2/%1] : Marié(e) à Ziniaré avec %2").arg(year + 25).arg(mother));
            rows.push_back(insertParams(kBirthAct, mairieId, actColumns(kBirthAct, type, birth), birth));

            QJsonObject death = common;
            death.insert("jour_deces", QString::number(day));
            death.insert("mois_deces", frenchMonthName(month));
            death.insert("annee_deces", QString::number(year));
            death.insert("lieu_deces", "Ziniaré");
            death.insert("nom_pere", father);
            death.insert("nom_mere", mother);
            // One death in ten carries a marginal mention, as real registers do.
            if (i % 10 == 0)
                death.insert(
                    "mention_rectification",
                    QStringLiteral("[2/1/%1] : Lire « %2 » au lieu de « %3 »").arg(year + 1).arg(name, father));
            rows.push_back(insertParams(kDeathAct, mairieId, actColumns(kDeathAct, type, death), death));

            // The "divers" register holds several kinds of certificate, told apart by this code in
            // type_acte.
            const QString miscType = QString::fromLatin1(miscTypes[i % 8]);
            const QString iso =
                QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QChar('0')).arg(day, 2, 10, QChar('0'));
            QJsonObject misc{{"mairie_id", QString::number(mairieId)},
                             {"type_acte", miscType},
                             {"numero_identifiant", number},
                             {"date_delivrance", iso},
                             {"civilite", i % 2 ? "Madame" : "Monsieur"},
                             {"nom_complet", name},
                             {"date_naissance", QString::number(year - 30)},
                             {"lieu_naissance", "Ziniaré"},
                             {"profession", "Cultivateur"},
                             {"domicile", "Secteur 1"},
                             {"nom_pere", father},
                             {"nom_mere", mother},
                             {"officier_signataire", "KABORÉ Issa"},
                             {"qualite_signataire", "Officier de l'Etat Civil"}};
            rows.push_back(insertParams(kMiscAct, mairieId, actColumns(kMiscAct, miscType, misc), misc));

            // The marriage gets the same date and number as the other acts of this pass.
            const QJsonObject marriage = seededMarriage(mairieId, i, QDate(year, month, day), number);
            rows.push_back(insertParams(kMarriageAct, mairieId,
                                        actColumns(kMarriageAct, QStringLiteral("Déclaration"), marriage), marriage));
            // The second condition writes the last, partly filled chunk: 5000 per register go out
            // as 8000, 8000 and 4000 rows.
            if (rows.size() >= kChunk * 4 || i + 1 == perRegister) {
                store.execMany(kInsertSql, rows);
                // Clearing keeps the reserved capacity, so the next chunk reuses the same memory.
                rows.clear();
            }
        }
    });
}

} // namespace trial
