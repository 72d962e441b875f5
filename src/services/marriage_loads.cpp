/*
 * Turns the server's answer for one marriage act into form values. Each screen passes read() its
 * own list of readings, built once from the key lists of MarriageRules, so a key added there is
 * read here too. read() goes through the possible failures from the transport down to the content
 * and sets complete only after a load without error that found something. fillQuality can then
 * complete the values from the local signatories.
 */
#include "services/marriage_loads.h"

#include "services/json_read.h"

namespace MarriageLoads {

namespace {

using FormLoad::Reading;

// spouseKeys() holds both spouses, so the prefix picks one: "epoux_" does not match "epouse_",
// which differs at its fifth letter. The suffix test catches the date of birth, which is read as a
// date only when wantsDates is set.
QList<Reading> spouseReadings(const QString& prefix, bool wantsDates) {
    QList<Reading> out;
    for (const QString& key : MarriageRules::spouseKeys()) {
        if (!key.startsWith(prefix)) continue;
        out << (wantsDates && key.endsWith(QLatin1String("date_naissance")) ? FormLoad::date(key)
                                                                            : FormLoad::text(key));
    }
    return out;
}

// Witness keys end in "_date_naiss", shorter than the spouses' "date_naissance", hence a suffix
// test of their own. The sex alone carries a fallback.
QList<Reading> witnessReadings(bool sexFirst, const QString& sexFallback) {
    QList<Reading> out;
    for (const QString& key : MarriageRules::witnessKeys(sexFirst)) {
        if (key.endsWith(QLatin1String("_sexe")))
            out << FormLoad::text(key, QString(), sexFallback);
        else if (key.endsWith(QLatin1String("_date_naiss")))
            out << FormLoad::date(key);
        else
            out << FormLoad::text(key);
    }
    return out;
}

const QList<Reading>& officerReadings() {
    static const QList<Reading> out{FormLoad::text(QStringLiteral("officier_nom")),
                                    FormLoad::text(QStringLiteral("officier_qualite"))};
    return out;
}

} // namespace

// The day, month and year are read as three separate members because the correction edits them
// separately; date_mariage is composed again from them by updateBody.
const QList<Reading>& correctionReadings() {
    static const QList<Reading> out = [] {
        QList<Reading> r = FormLoad::texts({"identifiant_acte", "num_registre", "jour_mariage", "annee_mariage",
                                            "heure_mariage", "mois_mariage", "regime_matrimonial"});
        r += spouseReadings(QStringLiteral("epoux_"), true);
        r += spouseReadings(QStringLiteral("epouse_"), true);
        r += witnessReadings(false, QStringLiteral("M"));
        r += officerReadings();
        return r;
    }();
    return out;
}

const QList<Reading>& consultationReadings() {
    static const QList<Reading> out = [] {
        QList<Reading> r{
            FormLoad::text(QStringLiteral("id_mariage")),    FormLoad::text(QStringLiteral("identifiant_acte")),
            FormLoad::text(QStringLiteral("num_registre")),  FormLoad::date(QStringLiteral("date_mariage")),
            FormLoad::text(QStringLiteral("heure_mariage")), FormLoad::text(QStringLiteral("regime_matrimonial"))};
        r += spouseReadings(QStringLiteral("epoux_"), true);
        r += spouseReadings(QStringLiteral("epouse_"), true);
        r += witnessReadings(true, QStringLiteral("M"));
        r += officerReadings();
        // Not shown: the documents wait for a month of the list.
        r << FormLoad::text(QStringLiteral("mois_mariage"));
        return r;
    }();
    return out;
}

Outcome read(const HttpResult& answer, const QList<Reading>& readings) {
    Outcome out;
    // Parsed before the status is examined, so that an error page with a JSON body can still
    // supply its message below.
    const std::optional<QJsonObject> o = answer.answered() ? answer.jsonObject() : std::nullopt;
    if (!answer.http200()) {
        // A refusal the server explains in its error page says why; else what went wrong.
        out.cause = o ? Json::message(*o, answer.describe()) : answer.describe();
        return out;
    }
    // A 200 whose body is not a JSON object ends here; the checks below may then dereference o.
    if (!o) {
        out.cause = answer.describe();
        return out;
    }
    if (!Json::isSuccess(*o)) {
        out.cause = Json::message(*o, QStringLiteral("Acte introuvable"));
        return out;
    }
    const QJsonValue data = o->value(QStringLiteral("data"));
    if (!data.isObject()) {
        out.cause = QStringLiteral("Réponse invalide du serveur");
        return out;
    }
    const FormLoad::Loaded loaded = FormLoad::load(data.toObject(), readings);
    // Copied before the two checks that follow, so the caller also receives what was read by a
    // load that ends incomplete.
    out.values = loaded.values;
    if (loaded.ok() && !loaded.found) {
        // Saved, the blank form would overwrite the act.
        out.cause = QStringLiteral("acte absent de la réponse");
        return out;
    }
    out.complete = loaded.ok();
    out.cause = loaded.error();
    return out;
}

// A stored quality is never replaced. The loop first makes sure the officer is listed under
// exactly this name, so an officer who has left the list keeps an empty quality instead of
// receiving one from the rule.
void fillQuality(MarriageRules::Values& values, const QList<Row>& signataires) {
    const QString officer = values.value(QStringLiteral("officier_nom"));
    if (!values.value(QStringLiteral("officier_qualite")).isEmpty() || officer.isEmpty()) return;
    for (const Row& s : signataires)
        if (s.value(QStringLiteral("nom")).toString() == officer) {
            values.insert(QStringLiteral("officier_qualite"), MarriageRules::qualityForOfficer(signataires, officer));
            return;
        }
}

// Zero and negative numbers are refused like unreadable text, so a caller that gets a value can
// use it as an identifier.
std::optional<qint64> rowActId(const QJsonValue& idSql) {
    const std::optional<qint64> id = Json::integer(idSql);
    if (!id || *id <= 0) return std::nullopt;
    return id;
}

} // namespace MarriageLoads
