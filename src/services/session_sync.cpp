#include "services/session_sync.h"

#include "services/admin_rules.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/json_read.h"
#include "services/startup.h"
#include "services/text_utils.h"
#include "services/unsynced_rows.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace Session {

namespace {

// A member of the session answer that does not have the form the tables need.
class FormError : public std::runtime_error {
public:
    explicit FormError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A member read as text: absent or null gives the fallback; an object or a list is no text.
std::optional<QString> textMember(const QJsonObject& o, QLatin1StringView key, const QString& fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    return Json::text(v);
}

Row rowOf(const QJsonObject& o) {
    Row row;
    for (auto it = o.begin(); it != o.end(); ++it)
        row.insert(it.key(), Json::toVariant(it.value()));
    return row;
}

// null and absent mean "not sent"; anything else must be an object.
std::optional<QJsonObject> objectMember(const QJsonObject& answer, QLatin1StringView key) {
    const QJsonValue v = answer.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isObject()) throw FormError(QStringLiteral("%1 n'est pas un objet").arg(key));
    return v.toObject();
}

QList<QJsonObject> listMember(const QJsonObject& answer, QLatin1StringView key) {
    const QJsonValue v = answer.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) throw FormError(QStringLiteral("%1 n'est pas une liste").arg(key));
    QList<QJsonObject> items;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isObject()) throw FormError(QStringLiteral("un élément de %1 n'est pas un objet").arg(key));
        items << e.toObject();
    }
    return items;
}

// A member the server leaves out (or null) where the local column requires text is stored as "": one centre
// without localisation must not refuse the whole download.
void insertKnown(Database& db, const QString& table, const Row& row) {
    db.insertOrReplace(table, db.withRequiredTextFilled(table, db.knownColumnsOnly(table, row)));
}

struct Letterhead {
    QString nom, region, province, code;
    std::optional<QByteArray> logo; // only when the answer carries a non-empty logo
};

// A server signatory is the kept one when both have the same nom and fonction.
bool sameSignatory(const Row& a, const Row& b) {
    return a.value(QStringLiteral("nom")).toString() == b.value(QStringLiteral("nom")).toString() &&
           a.value(QStringLiteral("fonction")).toString() == b.value(QStringLiteral("fonction")).toString();
}

// Empties and refills the four tables inside one transaction, keeping the signatories and row 1 of the
// extract settings that the server has not taken yet; returns the letterhead to apply once the transaction
// has committed (none when the answer has no town-hall record).
std::optional<Letterhead> storeAnswer(Database& db, const QJsonObject& answer, int mairieId) {
    std::optional<Letterhead> letterhead;
    db.transaction([&] {
        const bool extractKept = Startup::extractRowPending(db, mairieId);
        db.exec(QStringLiteral("DELETE FROM mairie_config"));
        db.exec(QStringLiteral("DELETE FROM signataires WHERE NOT (%1)").arg(UnsyncedRows::condition()));
        db.exec(QStringLiteral("DELETE FROM centres"));
        db.exec(extractKept ? QStringLiteral("DELETE FROM extrait_config WHERE id <> 1")
                            : QStringLiteral("DELETE FROM extrait_config"));
        const QList<Row> kept = db.select(QStringLiteral("SELECT id, nom, fonction FROM signataires"));
        QSet<qint64> keptIds;
        for (const Row& k : kept)
            keptIds.insert(k.value(QStringLiteral("id")).toLongLong());

        if (const auto mairie = objectMember(answer, QLatin1StringView("mairie_config"))) {
            insertKnown(db, QStringLiteral("mairie_config"), rowOf(*mairie));
            Letterhead l;
            l.nom = Json::textOr(mairie->value(u"nom_mairie"));
            l.region = Json::textOr(mairie->value(u"region"));
            l.province = Json::textOr(mairie->value(u"province"));
            l.code = Json::textOr(mairie->value(u"code_registre"));
            if (const QString logo = Json::textOr(mairie->value(u"logo_data")); !logo.isEmpty()) {
                const auto decoded = Params::decodeLogo(logo);
                if (!decoded) throw FormError(QStringLiteral("logo_data n'est pas du Base64 valide"));
                l.logo = *decoded;
            }
            letterhead = l;
        }
        const QString signataires = QStringLiteral("signataires");
        for (const QJsonObject& s : listMember(answer, QLatin1StringView("signataires"))) {
            Row row = db.withRequiredTextFilled(signataires, db.knownColumnsOnly(signataires, rowOf(s)));
            if (std::any_of(kept.cbegin(), kept.cend(), [&row](const Row& k) { return sameSignatory(k, row); }))
                continue;
            // The server's id must not replace a kept row that the workstation numbered.
            const QVariant id = row.value(QStringLiteral("id"));
            if (id.isValid() && !id.isNull() && keptIds.contains(id.toLongLong())) row.remove(QStringLiteral("id"));
            row.insert(QStringLiteral("is_synced"), 1);
            db.insertOrReplace(signataires, row);
        }
        for (const QJsonObject& c : listMember(answer, QLatin1StringView("centres")))
            insertKnown(db, QStringLiteral("centres"), rowOf(c));
        auto extrait = objectMember(answer, QLatin1StringView("extrait_config"));
        if (extrait && !extractKept) {
            extrait->remove(u"updated_at");
            Row row = rowOf(*extrait);
            // Row 1 is the workstation's copy everywhere (start-up, menu, settings screen): another id
            // would leave an older row 1 in front of it.
            row.insert(QStringLiteral("id"), 1);
            row.insert(QStringLiteral("is_synced"), 1);
            insertKnown(db, QStringLiteral("extrait_config"), row);
        }
    });
    return letterhead;
}

} // namespace

Fields loginFields(const QString& identifiant, const QString& password, int mairieId) {
    return {{QStringLiteral("identifiant"), identifiant.trimmed()},
            {QStringLiteral("password"), TextUtils::sha256Hex(password)},
            {QStringLiteral("mairie_id"), QString::number(mairieId)}};
}

QCoro::Task<HttpResult> postLogin(QString identifiant, QString password, int mairieId) {
    co_return co_await Api::postForm(Api::url(QStringLiteral("login.php")),
                                     loginFields(identifiant, password, mairieId), loginTimeoutMs);
}

LoginVerdict readLoginAnswer(const HttpResult& answer, int mairieId) {
    LoginVerdict verdict; // Unreadable until proven otherwise
    const auto o = answer.jsonObject();
    if (!o) return verdict;

    if (answer.status == 200 && Json::isSuccess(*o)) {
        const QJsonValue userValue = o->value(u"user");
        if (!userValue.isObject()) return verdict;
        const QJsonObject user = userValue.toObject();
        if (Json::text(user.value(u"mairie_id")).value_or(QString()) != QString::number(mairieId)) {
            verdict.kind = LoginVerdict::Kind::WrongMairie;
            return verdict;
        }
        const auto id = Json::integer(user.value(u"id"));
        const auto nom = textMember(user, QLatin1StringView("nom"), QString());
        const auto role = textMember(user, QLatin1StringView("role"), QStringLiteral("Utilisateur"));
        const auto code = textMember(user, QLatin1StringView("code_user"), QString());
        if (!id || !nom || !role || !code) return verdict;
        verdict.kind = LoginVerdict::Kind::Accepted;
        verdict.user = {*id, *nom, *role, *code};
        return verdict;
    }

    const auto message = textMember(*o, QLatin1StringView("message"), QStringLiteral("Identifiants incorrects"));
    if (!message) return verdict;
    verdict.kind = LoginVerdict::Kind::Refused;
    verdict.message = *message;
    return verdict;
}

void recordSession(Database& db, const LoginUser& user, int mairieId) {
    Params::userName = user.nom;
    Params::userRole = user.role;
    Params::userCode = user.codeUser;
    Params::userId = int(user.id);
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM session_utilisateur"));
        db.insertOrReplace(QStringLiteral("session_utilisateur"), {{QStringLiteral("user_id"), user.id},
                                                                   {QStringLiteral("mairie_id"), mairieId},
                                                                   {QStringLiteral("nom"), user.nom},
                                                                   {QStringLiteral("role"), user.role},
                                                                   {QStringLiteral("code_user"), user.codeUser}});
    });
}

namespace {
QString g_referenceFailure;
}

QString referenceDataFailure() {
    return g_referenceFailure;
}

void setReferenceDataFailure(const QString& reason) {
    g_referenceFailure = reason;
}

QCoro::Task<SyncOutcome> _synchronisationSession(int mairieId) {
    const QString warning = QStringLiteral("⚠️ Synchro échouée (Mode hors-ligne possible) : ");
    // Extract settings saved here go to the server before its copy is asked for, so that the answer holds
    // them; while the server does not take them, the download keeps them.
    co_await Startup::pushPendingExtractConfig(mairieId, AdminRules::extractPushTimeoutMs);
    const HttpResult r = co_await Api::get(Api::url(QStringLiteral("get_session_data.php?mairie_id=%1").arg(mairieId)),
                                           sessionTimeoutMs);
    if (!r.answered()) {
        g_referenceFailure = r.describe();
        qWarning().noquote() << warning + g_referenceFailure;
        co_return SyncOutcome::NotAnswered;
    }
    if (r.status != 200) {
        g_referenceFailure = r.describe();
        co_return SyncOutcome::HttpError;
    }
    const auto answer = r.jsonObject();
    if (!answer) {
        g_referenceFailure = QStringLiteral("réponse illisible (pas un objet JSON)");
        qWarning().noquote() << warning + g_referenceFailure;
        co_return SyncOutcome::Unreadable;
    }
    // A status is not required, but one that is not "success" is the server's own failure: its answer then
    // carries none of the members, and absent members would empty every copy.
    if (const QJsonValue status = answer->value(u"status"); !status.isUndefined() && !Json::isSuccess(*answer)) {
        const QString message = Json::message(*answer, QString()).trimmed();
        g_referenceFailure = message.isEmpty() ? QStringLiteral("le serveur a répondu par une erreur") : message;
        qWarning().noquote() << warning + g_referenceFailure;
        co_return SyncOutcome::Refused;
    }

    std::optional<Letterhead> letterhead;
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        letterhead = storeAnswer(*db, *answer, mairieId);
    } catch (const std::exception& e) {
        g_referenceFailure = QString::fromUtf8(e.what());
        qWarning().noquote() << warning + g_referenceFailure;
        co_return SyncOutcome::Refused;
    }
    g_referenceFailure.clear();
    if (letterhead) {
        Params::nomMairieEntete = letterhead->nom;
        Params::regionMairie = letterhead->region;
        Params::provinceMairie = letterhead->province;
        Params::codeRegistre = letterhead->code;
        if (letterhead->logo) Params::logoMairie = letterhead->logo;
    }
    qDebug().noquote() << QStringLiteral("✅ Données de session et Logo synchronisés dans SQLite.");
    // The signatories the download kept go to the server now (a failure is logged by the push).
    co_await AdminRules::pushSignataires(mairieId, AdminRules::PushScope::Unsynced);
    co_return SyncOutcome::Stored;
}

QCoro::Task<AdminCreation> createAdmin(int mairieId, QString nom, QString identifiant, QString password,
                                       int timeoutMs) {
    const QString url = Api::url(QStringLiteral("create_admin.php"));
    qDebug().noquote() << "Tentative d'enregistrement sur : " + url;
    const Fields fields{{QStringLiteral("mairie_id"), QString::number(mairieId)},
                        {QStringLiteral("nom"), nom},
                        {QStringLiteral("identifiant"), identifiant},
                        {QStringLiteral("password"), password},
                        {QStringLiteral("role"), QStringLiteral("Administrateur")}};
    const HttpResult r = co_await Api::postForm(url, fields, timeoutMs);
    AdminCreation out;
    const auto o = r.jsonObject();
    if (!o) {
        out.text = r.describe();
    } else if (r.status == 200 && Json::isSuccess(*o)) {
        try {
            Database* db = co_await DatabaseHelper::instance().database();
            db->insertOrReplace(QStringLiteral("utilisateurs"),
                                {{QStringLiteral("mairie_id"), mairieId},
                                 {QStringLiteral("nom"), nom},
                                 {QStringLiteral("identifiant"), identifiant},
                                 // The login sends exactly the digest: kept here, reading the file would
                                 // be enough to sign in. Nothing reads the column.
                                 {QStringLiteral("password"), QString()},
                                 {QStringLiteral("role"), QStringLiteral("Administrateur")},
                                 {QStringLiteral("is_active"), 1}});
        } catch (const DatabaseError& e) {
            qDebug().noquote() << "SQLite Info : " + e.message();
        }
        out.ok = true;
        out.text = Json::message(*o, QStringLiteral("Compte administrateur créé."));
        co_return out;
    } else {
        out.text = Json::message(*o, QStringLiteral("Erreur lors de la création."));
    }
    qDebug().noquote() << "Erreur capturée : " + out.text;
    co_return out;
}

} // namespace Session
