/*
 * Reads a stored record into form values and decides whether a server answer really carries an
 * act. The small builders describe readings, load() runs them in order over one record, and
 * readAct() puts its checks of the HTTP answer before that call and its checks of the result after
 * it. The first check that fails sets the cause and leaves ok false.
 */
#include "services/form_load.h"

#include "services/api.h"
#include "services/french_dates.h"
#include "services/json_read.h"

namespace FormLoad {

namespace {
Reading make(const QString& key, const QString& member, How how, const QString& fallback = QString()) {
    return Reading{key, member, how, fallback};
}
} // namespace

Reading text(const QString& key, const QString& member, const QString& fallback) {
    return make(key, member, How::Text, fallback);
}

Reading date(const QString& key, const QString& member) {
    return make(key, member, How::Date);
}

Reading sex(const QString& key, const QString& member) {
    return make(key, member, How::Sex);
}

Reading tick(const QString& key, const QString& member) {
    return make(key, member, How::Tick);
}

QList<Reading> texts(const QStringList& keys) {
    QList<Reading> out;
    for (const QString& k : keys)
        out << text(k);
    return out;
}

QString Loaded::error() const {
    return ok() ? QString() : QStringLiteral("valeur illisible pour « ") + failedMember + QStringLiteral(" »");
}

Loaded load(const QJsonObject& record, const QList<Reading>& readings) {
    Loaded out;
    for (const Reading& r : readings) {
        const QString member = r.member.isEmpty() ? r.key : r.member;
        const QJsonValue v = record.value(member);
        // Json::textOr would turn an object or array into the fallback without a word, so the load
        // stops here instead; values already read stay in out.
        if (v.isObject() || v.isArray()) {
            out.failedMember = member;
            return out;
        }
        // One member that is present and not null is enough, whatever its text, even "".
        out.found = out.found || !(v.isUndefined() || v.isNull());
        QString value;
        switch (r.how) {
        case How::Text:
            value = Json::textOr(v, r.fallback);
            break;
        case How::Date:
            // The fallback stands in for null or absent only: "0000-00-00" gives "" even when a
            // fallback is set.
            value = v.isUndefined() || v.isNull() ? r.fallback : FrenchDates::_formatToFR(Json::textOr(v));
            break;
        case How::Sex:
            // An absent or null member reads as "" and so gives "Masculin".
            value = Json::textOr(v).toUpper().startsWith(u'F') ? QStringLiteral("Féminin") : QStringLiteral("Masculin");
            break;
        case How::Tick:
            value = FormValues::trueFalse(Json::flag(v));
            break;
        }
        out.values.insert(r.key, value);
    }
    return out;
}

ActLoad readAct(const HttpResult& result, const QList<Reading>& readings, const QString& idKey) {
    ActLoad out;
    if (!result.http200()) {
        out.cause = result.describe();
        return out;
    }
    const std::optional<QJsonObject> answer = result.jsonObject();
    if (!answer) {
        out.cause = result.describe();
        return out;
    }
    if (!Json::isSuccess(*answer)) {
        out.cause = Json::message(*answer, QStringLiteral("Erreur"));
        return out;
    }
    const QJsonValue data = answer->value(QStringLiteral("data"));
    if (!data.isObject()) {
        out.cause = QStringLiteral("acte absent de la réponse");
        return out;
    }
    out.record = data.toObject();
    const Loaded loaded = load(out.record, readings);
    // Copied before the checks below, so that a refused act still hands over the values read so
    // far.
    out.values = loaded.values;
    if (!loaded.ok()) {
        out.cause = loaded.error();
        return out;
    }
    if (!loaded.found) {
        out.cause = QStringLiteral("acte absent de la réponse");
        return out;
    }
    // idKey is a form key, not a record member; without a reading under that key the lookup gives
    // "" and the act is refused.
    if (!idKey.isEmpty() && out.values.value(idKey).isEmpty()) {
        out.cause = QStringLiteral("identifiant de l'acte absent");
        return out;
    }
    out.ok = true;
    return out;
}

FormValues::Values recordOrRow(const QJsonObject& record, const QJsonObject& row, const QStringList& members) {
    FormValues::Values out;
    for (const QString& key : members) {
        // An empty text in the record still counts as found and hides the row's value; null,
        // absent, object or array falls through to the row.
        std::optional<QString> v = Json::text(record.value(key));
        if (!v) v = Json::text(row.value(key));
        out.insert(key, v.value_or(QString()));
    }
    return out;
}

} // namespace FormLoad
