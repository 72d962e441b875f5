// Marriage register: a new act, the register list, one act, its correction, its deletion and its mentions.

#include "acts.h"
#include "scripts.h"

#include <QJsonDocument>

namespace trial {

namespace {

// Serves the marriage register: six handlers create, list, read, correct, delete and annotate acts
// whose full content is a JSON text in the data column of a shared table. Work on an existing act
// goes through requireMarriage, which turns an unknown id into a 404. The handlers that change a
// stored act read it, check it and write it inside one transaction, and send their answer only
// after that transaction has returned. The same act members are used by the row builder of the
// list and by the generator of sample acts, so a renamed member has to change in all of them.
const char* const kRegistre = "mariage";

QString notFound() {
    return QStringLiteral("Acte de mariage introuvable");
}

// Empty or malformed JSON gives an empty object instead of an error, so callers then find each
// member absent and read it as an empty text.
QJsonObject parseData(const Row& row) {
    return QJsonDocument::fromJson(row.value("data").toString().toUtf8()).object();
}

QString jsonText(const QJsonObject& data) {
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

// The stored act; a ScriptError 404 when the id names no marriage.
Row requireMarriage(Store& store, qint64 id) {
    // The registers share the table actes, so the id alone is not enough: the id of a death or
    // birth act must be answered as not found here.
    const auto row = store.selectOne("SELECT id, mairie_id, type_acte, is_archive, data FROM actes "
                                     "WHERE id = ? AND registre = ?",
                                     {id, QString::fromLatin1(kRegistre)});
    if (!row) throw ScriptError(404, notFound());
    return *row;
}

// A town hall acts only on its own acts.
void requireOwnTownHall(const Row& act, qint64 mairieId) {
    // The refusal is an exception, so a caller that checks before writing leaves the act
    // untouched.
    if (act.value("mairie_id").toLongLong() != mairieId)
        throw ScriptError(403, QStringLiteral("Cet acte appartient à une autre mairie"));
}

// The new row's id is returned as id_mariage, the same name under which the scripts on a single
// act expect it back.
void saveNouveauMariage(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = saveRegisterAct(store, kMarriageAct, req);
    QJsonObject answer = success(QStringLiteral("Acte de mariage enregistré avec succès"));
    answer.insert("id_mariage", id);
    sendJson(res, answer);
}

void getListeMariages(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // Runs before the list is built, so a refusal of the town hall is not mixed with a partly
    // written list.
    requireMairie(store, mairieId);
    answerRegisterList(store, kMarriageAct, mairieId, "id_sql", true, " acte(s) de mariage", res);
}

void getMariage(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_mariage"));
    const Row row = requireMarriage(store, id);
    QJsonObject data = parseData(row);
    // Written over whatever the stored JSON may hold under this name, so the client gets the row's
    // real id. When it sends the member back with a correction, updateMariage leaves it out of the
    // stored data.
    data.insert("id_mariage", id);
    QJsonObject answer = success(QStringLiteral("Acte de mariage trouvé"));
    answer.insert("data", data);
    sendJson(res, answer);
}

// A correction is a merge, not a replacement: members that are sent overwrite the stored ones and
// members that are not sent keep their value. Sending only officier_nom, for example, changes that
// name and leaves the spouses and the date as they were.
void updateMariage(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_mariage"));
    store.transaction([&] {
        const Row row = requireMarriage(store, id);
        QJsonObject data = parseData(row);
        // The correction sends the act's texts; the town hall, the archive flag and the mentions stay the
        // stored ones whatever it sends.
        static const QStringList kept{QStringLiteral("id_mariage"), QStringLiteral("mairie_id"),
                                      QStringLiteral("is_archive"), QStringLiteral("mentions")};
        // A new field needs no change here: whatever is not in the kept list is stored under the
        // name it was sent with, and an empty value that is sent does replace the old one.
        for (const auto& [key, value] : req.fields.items())
            if (!kept.contains(key)) data.insert(key, value);
        // The town hall and the type passed on come from the row just read, not from the request.
        // A false result is answered like an unknown id, and the exception keeps the success
        // message below from being sent.
        if (!updateAct(store, kMarriageAct, id, row.value("mairie_id").toLongLong(), row.value("type_acte").toString(),
                       data))
            throw ScriptError(404, notFound());
    });
    sendJson(res, success(QStringLiteral("Acte de mariage modifié avec succès")));
}

void deleteMariage(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_mariage"));
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // Reading, checking and deleting share the transaction, so the town hall that was checked is
    // the one of the row that is deleted.
    store.transaction([&] {
        requireOwnTownHall(requireMarriage(store, id), mairieId);
        deleteAct(store, kRegistre, id);
    });
    sendJson(res, success(QStringLiteral("Acte supprimé")));
}

void saveMentionMariage(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_mariage"));
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // The type must be sent, but what enters the act is texte alone, so the wording has to be
    // complete in itself.
    req.required(QStringLiteral("type"));
    const QString texte = req.required(QStringLiteral("texte"));
    // Declared outside the transaction because the answer returns the whole text, earlier mentions
    // included, once the write is done.
    QString mentions;
    store.transaction([&] {
        const Row row = requireMarriage(store, id);
        requireOwnTownHall(row, mairieId);
        QJsonObject data = parseData(row);
        const QString before = data.value("mentions").toString();
        // Mentions accumulate in one text, oldest first, separated by an empty line: "A" followed
        // by "B" is stored as "A\n\nB". The first mention gets no separator, so the text never
        // begins with blank lines.
        mentions = before.isEmpty() ? texte : before + QStringLiteral("\n\n") + texte;
        data.insert("mentions", mentions);
        // The whole data object is written back, which is why the mention is added to the parsed
        // act and not sent on its own.
        updateActData(store, kMarriageAct, id, row.value("type_acte").toString(), data);
    });
    QJsonObject answer = success(QStringLiteral("Mention enregistrée"));
    answer.insert("mentions", mentions);
    sendJson(res, answer);
}

} // namespace

// Only the id comes from the act's columns; the other members are read from its JSON. The date is
// the stored date_mariage as it stands, not rebuilt from day, month and year.
void marriageListRow(JsonMembers& row, const ActColumns& c, const QJsonObject& data) {
    row.text("id", c.identifiant);
    row.text("date", data.value("date_mariage").toString());
    row.text("epoux_nom_prenoms", data.value("epoux_nom_prenoms").toString());
    row.text("epouse_nom_prenoms", data.value("epouse_nom_prenoms").toString());
    // Acts saved without a regime or a mention carry none, as the real register does.
    if (const QString regime = data.value("regime_matrimonial").toString(); !regime.isEmpty())
        row.text("regime", regime);
    // The member is left out rather than sent empty, so a reader of the list must accept rows
    // without it.
    if (const QString mentions = data.value("mentions").toString(); !mentions.isEmpty()) row.text("mentions", mentions);
}

// Builds a sample act that depends only on its arguments, so the same index gives the same act
// again. The index must not be negative, since its remainders select array entries. For i = 17 the
// husband takes surname 7 and first name 1, the wife surname (17 + 5) % 10 = 2 and first name 1,
// and both names end in 17, which keeps acts distinct when the name pairs repeat.
QJsonObject seededMarriage(qint64 mairieId, int i, const QDate& date, const QString& number) {
    static const char* const husbands[] = {"Issa", "Boukary", "Moussa", "Adama", "Souleymane"};
    static const char* const wives[] = {"Aminata", "Mariam", "Salimata", "Awa", "Rasmata"};
    static const char* const surnames[] = {"OUÉDRAOGO", "KABORÉ",  "SAWADOGO", "COMPAORÉ", "TRAORÉ",
                                           "ZONGO",     "ILBOUDO", "NIKIEMA",  "SANOU",    "KONÉ"};
    // The date is stored twice, once in this form and once split into day, French month name and
    // year, and both must come from the same QDate.
    const QString iso = date.toString(QStringLiteral("yyyy-MM-dd"));
    // One act in four has no regime; one in seven carries a mention.
    const QString regime = i % 4 == 3 ? QString()
                                      : QString::fromUtf8(i % 3 == 2 ? "Polygamie biens séparés"
                                                          : i % 2    ? "Monogamie biens séparés"
                                                                     : "Monogamie biens communs");
    // The missing regime is decided first: i = 11 has remainder 3 by 4 and stays without one,
    // although its remainder 2 by 3 would make it polygamous. The register number grows by one
    // every 500 acts: 0 to 499 are in register 1, and 500 opens register 2.
    QJsonObject act{{"mairie_id", QString::number(mairieId)},
                    {"identifiant_acte", number},
                    {"num_registre", QString::number(1 + i / 500)},
                    {"jour_mariage", QString::number(date.day())},
                    {"mois_mariage", frenchMonthName(date.month())},
                    {"annee_mariage", QString::number(date.year())},
                    {"date_mariage", iso},
                    {"heure_mariage", "10:00"},
                    {"regime_matrimonial", regime},
                    {"epoux_nom_prenoms", QString::fromUtf8(surnames[i % 10]) + ' ' +
                                              QString::fromUtf8(husbands[(i / 10) % 5]) + QStringLiteral(" %1").arg(i)},
                    {"epoux_date_naissance", QStringLiteral("%1-05-17").arg(date.year() - 28)},
                    {"epoux_lieu_naissance", "Ziniaré"},
                    {"epouse_nom_prenoms", QString::fromUtf8(surnames[(i + 5) % 10]) + ' ' +
                                               QString::fromUtf8(wives[(i / 10) % 5]) + QStringLiteral(" %1").arg(i)},
                    {"epouse_date_naissance", QStringLiteral("%1-11-02").arg(date.year() - 25)},
                    {"epouse_lieu_naissance", "Ziniaré"},
                    {"temoin_epoux_nom", "ZONGO Paul"},
                    {"temoin_epoux_sexe", "M"},
                    {"temoin_epouse_nom", "SANOU Awa"},
                    {"temoin_epouse_sexe", "F"},
                    {"officier_nom", "KABORÉ Issa"},
                    {"officier_qualite", "Officier d'Etat Civil"},
                    {"is_archive", "false"}};
    // Index 0 is included. The divorce is dated one year after the marriage, with day and month
    // unpadded, as in 5/3/2021 for a marriage of 5 March 2020. The member is absent from the other
    // acts, which lets the list be tried with and without mentions.
    if (i % 7 == 0)
        act.insert("mentions", QStringLiteral("[%1/%2/%3 - Divorce] : Divorce prononcé par jugement n° %4")
                                   .arg(date.day())
                                   .arg(date.month())
                                   .arg(date.year() + 1)
                                   .arg(i + 1));
    return act;
}

void registerMarriageScripts(ScriptRegistry& registry, ServerContext& ctx) {
    Store& store = ctx.store;
    // Binds a plain handler function to the store. The registered handler keeps a reference to the
    // store and a copy of the function pointer, so the store must outlive the registry, while this
    // helper itself is needed only during registration.
    const auto on = [&](const char* script, void (*handler)(Store&, const ScriptRequest&, httplib::Response&)) {
        registry.add(QString::fromLatin1(script),
                     [&store, handler](const ScriptRequest& req, httplib::Response& res) { handler(store, req, res); });
    };
    on("save_nouveau_mariage.php", saveNouveauMariage);
    on("get_liste_mariages.php", getListeMariages);
    on("get_mariage.php", getMariage);
    on("update_mariage.php", updateMariage);
    on("delete_mariage.php", deleteMariage);
    on("save_mention_mariage.php", saveMentionMariage);
}

} // namespace trial
