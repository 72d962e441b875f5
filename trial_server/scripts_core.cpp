// Start-up, login, session, dashboard, password, administrator, users, centres, town hall, signatories and
// extract settings.

#include "acts.h"
#include "scripts.h"

#include "field_labels.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QImage>
#include <QRegularExpression>

namespace trial {

namespace {

// This text is stored in users.role and compared in SQL, so changing it would stop existing
// administrators from being counted.
const QString kAdminRole = QStringLiteral("Administrateur");

// A NULL column reads as an empty text, so the JSON answers carry "" in its place and callers can
// compare without a null check.
QString str(const Row& row, const char* key) {
    const QVariant v = row.value(QLatin1String(key));
    return v.isNull() ? QString() : v.toString();
}

// A NULL column reads as 0; for is_active that means not active.
qint64 num(const Row& row, const char* key) {
    return row.value(QLatin1String(key)).toLongLong();
}

// Accepts 64 hexadecimal digits in lower case only, which is why callers lower-case the received
// text before testing it.
bool isDigest(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

// Hashes the UTF-8 bytes and returns lower-case hexadecimal, the form isDigest accepts. A client
// hashing another encoding would get a different digest for accented passwords.
QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The comparison is exact, including case and hyphen, so the returned role can be stored and later
// compared with kAdminRole as it is.
QString requireRole(const ScriptRequest& req) {
    const QString role = req.required(QStringLiteral("role"));
    if (role != QLatin1String("Utilisateur") && role != QLatin1String("Super-Utilisateur") && role != kAdminRole)
        throw ScriptError(400, QStringLiteral("Rôle invalide : %1").arg(role));
    return role;
}

// The path must keep matching the pattern registered for getLogo: town hall 7 gives
// uploads/logo_mairie_7.png. It names a route, as the image itself is kept in the mairies table.
QString logoPath(qint64 mairieId) {
    return QStringLiteral("uploads/logo_mairie_%1.png").arg(mairieId);
}

// Members are columns of the workstation's extrait_config table (plus updated_at, which it drops).
QJsonObject extraitConfigJson(const Row& r) {
    // Margins and sizes are read as doubles, since num would lose their decimals; the display
    // flags go out as integers.
    return QJsonObject{{"id", num(r, "id")},
                       {"mairie_id", num(r, "mairie_id")},
                       {"format_extrait", str(r, "format_extrait")},
                       {"afficher_sexe", num(r, "afficher_sexe")},
                       {"modele_selectionne", str(r, "modele_selectionne")},
                       {"marge_haut", r.value("marge_haut").toDouble()},
                       {"marge_bas", r.value("marge_bas").toDouble()},
                       {"marge_gauche", r.value("marge_gauche").toDouble()},
                       {"marge_droite", r.value("marge_droite").toDouble()},
                       {"taille_titre", r.value("taille_titre").toDouble()},
                       {"taille_corps", r.value("taille_corps").toDouble()},
                       {"afficher_logo", num(r, "afficher_logo")},
                       {"afficher_timbre", num(r, "afficher_timbre")},
                       {"alignement_timbre", str(r, "alignement_timbre")},
                       {"updated_at", str(r, "updated_at")}};
}

// Shared by the login and the user list. The password digest is left out, so it must not be added
// here without reaching both answers.
QJsonObject userJson(const Row& r) {
    return QJsonObject{{"id", num(r, "id")},     {"mairie_id", num(r, "mairie_id")},
                       {"nom", str(r, "nom")},   {"identifiant", str(r, "identifiant")},
                       {"role", str(r, "role")}, {"code_user", str(r, "code_user")}};
}

// Counts active administrators of one town hall only. Callers use it to protect the last one, and
// run it inside the transaction that makes the change so that the count still holds when they
// write.
qint64 adminCount(Store& store, qint64 mairieId) {
    return store.count("SELECT COUNT(*) FROM users WHERE mairie_id = ? AND role = ? AND is_active = 1",
                       {mairieId, kAdminRole});
}

// --- login and accounts -------------------------------------------------------------------------------

void login(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const QString identifiant = req.required(QStringLiteral("identifiant"));
    // Digests are compared as text and stored in lower case, so an upper-case one has to be folded
    // first.
    const QString password = req.required(QStringLiteral("password")).toLower();
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const auto user = store.selectOne("SELECT * FROM users WHERE identifiant = ?", {identifiant});
    // An unknown identifier and a wrong password share one answer, so the caller cannot tell which
    // of the two failed.
    if (!user || str(*user, "password") != password) {
        sendError(res, 401, QStringLiteral("Identifiants incorrects"));
        return;
    }
    // The account's state is revealed only after the password has matched; checked earlier, it
    // would answer for someone who merely knows the identifier.
    if (num(*user, "is_active") != 1) {
        sendError(res, 403, QStringLiteral("Compte désactivé"));
        return;
    }
    // Identifiers are unique across town halls, so the lookup ignores the town hall and this
    // comparison then binds the account to the workstation's own.
    if (num(*user, "mairie_id") != mairieId) {
        sendError(res, 403, QStringLiteral("ACCÈS REFUSÉ : Mairie non autorisée."));
        return;
    }
    QJsonObject answer = success(QStringLiteral("Connexion réussie"));
    answer.insert("user", userJson(*user));
    sendJson(res, answer);
}

// Creates the first administrator of a town hall. Once an active one exists it answers 409, and
// further accounts go through saveUser.
void createAdmin(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const QString nom = req.required(QStringLiteral("nom"));
    const QString identifiant = req.required(QStringLiteral("identifiant"));
    const QString password = req.required(QStringLiteral("password"));
    requireMairie(store, mairieId);
    // Both counts and the insert share one transaction, so that what was checked is still true
    // when the row is written.
    store.transaction([&] {
        if (adminCount(store, mairieId) > 0)
            throw ScriptError(409, QStringLiteral("Un administrateur existe déjà pour cette mairie."));
        // Searched without a town hall, because login finds the account by its identifier alone.
        if (store.count("SELECT COUNT(*) FROM users WHERE identifiant = ?", {identifiant}) > 0)
            throw ScriptError(409, QStringLiteral("Cet identifiant est déjà utilisé."));
        // The script receives the password itself; only its digest is kept, as the login sends it.
        store.exec("INSERT INTO users (mairie_id, nom, identifiant, password, role, code_user) VALUES (?,?,?,?,?,?)",
                   {mairieId, nom, identifiant, sha256Hex(password), kAdminRole, QStringLiteral("ADMIN")});
    });
    sendJson(res, success(QStringLiteral("Compte administrateur créé avec succès")));
}

void changePassword(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 userId = req.requiredInt(QStringLiteral("user_id"));
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const QString oldPassword = req.required(QStringLiteral("old_password")).toLower();
    const QString newPassword = req.required(QStringLiteral("new_password")).toLower();
    // Only the new digest is checked for its form, as it will be stored. A malformed old one needs
    // no test: it fails the comparison below.
    if (!isDigest(newPassword)) throw ScriptError(400, QStringLiteral("Nouveau mot de passe invalide"));
    // Searching by user and town hall together makes an identifier from another town hall answer
    // 404, like one that does not exist.
    const auto user = store.selectOne("SELECT * FROM users WHERE id = ? AND mairie_id = ?", {userId, mairieId});
    if (!user) throw ScriptError(404, QStringLiteral("Utilisateur introuvable"));
    if (str(*user, "password") != oldPassword) throw ScriptError(403, QStringLiteral("Ancien mot de passe incorrect"));
    store.exec("UPDATE users SET password = ? WHERE id = ?", {newPassword, userId});
    sendJson(res, success(QStringLiteral("Mot de passe modifié avec succès")));
}

void getUsers(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    QJsonArray users;
    // There is no filter on is_active, so disabled accounts are listed and counted too.
    for (const Row& r : store.select("SELECT * FROM users WHERE mairie_id = ? ORDER BY id", {mairieId}))
        users.append(userJson(r));
    QJsonObject answer = success(QStringLiteral("%1 agent(s)").arg(users.size()));
    answer.insert("users", users);
    sendJson(res, answer);
}

// Creation and update share the checks on the fields, then part: creation returns early, and what
// follows belongs to the update.
void saveUser(Store& store, const ScriptRequest& req, httplib::Response& res, bool isUpdate) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const QString nom = req.required(QStringLiteral("nom"));
    const QString identifiant = req.required(QStringLiteral("identifiant"));
    const QString role = requireRole(req);
    const QString code = req.value(QStringLiteral("code_user")).trimmed();
    const QString password = req.value(QStringLiteral("password")).trimmed().toLower();
    // An empty password passes here because its meaning depends on the branch: creation refuses it
    // below, while an update takes it as "keep the current one".
    if (!password.isEmpty() && !isDigest(password)) throw ScriptError(400, QStringLiteral("Mot de passe invalide"));
    requireMairie(store, mairieId);

    if (!isUpdate) {
        if (password.isEmpty()) throw ScriptError(400, missingFieldMessage(QStringLiteral("password")));
        store.transaction([&] {
            if (store.count("SELECT COUNT(*) FROM users WHERE identifiant = ?", {identifiant}) > 0)
                throw ScriptError(409, QStringLiteral("Cet identifiant est déjà utilisé."));
            // The digest is stored as received, where createAdmin hashes a plain password itself.
            // The is_active column is left to the table's default.
            store.exec(
                "INSERT INTO users (mairie_id, nom, identifiant, password, role, code_user) VALUES (?,?,?,?,?,?)",
                {mairieId, nom, identifiant, password, role, code});
        });
        sendJson(res, success(QStringLiteral("Agent créé avec succès")));
        // Without this return a creation would run on into the update and ask for a user_id.
        return;
    }

    const qint64 userId = req.requiredInt(QStringLiteral("user_id"));
    store.transaction([&] {
        // The town hall is part of the search, so an update cannot reach an account of another
        // one; the writes below can then go by id alone.
        const auto user = store.selectOne("SELECT * FROM users WHERE id = ? AND mairie_id = ?", {userId, mairieId});
        if (!user) throw ScriptError(404, QStringLiteral("Utilisateur introuvable"));
        // The user's own row is excluded, otherwise saving without changing the identifier would
        // be a conflict with itself.
        if (store.count("SELECT COUNT(*) FROM users WHERE identifiant = ? AND id <> ?", {identifiant, userId}) > 0)
            throw ScriptError(409, QStringLiteral("Cet identifiant est déjà utilisé."));
        // Refused only when an administrator is being given another role and is the last: with a
        // count of 1 the change stops here, with 2 it passes. Editing the name while keeping the
        // role is not affected.
        if (str(*user, "role") == kAdminRole && role != kAdminRole && adminCount(store, mairieId) <= 1)
            throw ScriptError(409, QStringLiteral("Impossible de retirer le dernier administrateur."));
        // Two statements, so that an empty password leaves the stored digest alone instead of
        // overwriting it with an empty text.
        if (password.isEmpty())
            store.exec("UPDATE users SET nom = ?, identifiant = ?, role = ?, code_user = ? WHERE id = ?",
                       {nom, identifiant, role, code, userId});
        else
            store.exec("UPDATE users SET nom = ?, identifiant = ?, role = ?, code_user = ?, password = ? WHERE id = ?",
                       {nom, identifiant, role, code, password, userId});
    });
    sendJson(res, success(QStringLiteral("Agent modifié avec succès")));
}

void deleteUser(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 userId = req.requiredInt(QStringLiteral("user_id"));
    store.transaction([&] {
        // The row is read before the delete because its role and town hall decide whether the
        // deletion is allowed.
        const auto user = store.selectOne("SELECT * FROM users WHERE id = ?", {userId});
        if (!user) throw ScriptError(404, QStringLiteral("Utilisateur introuvable"));
        // Deleting the last administrator would reopen the first-administrator creation to anyone.
        if (str(*user, "role") == kAdminRole && adminCount(store, num(*user, "mairie_id")) <= 1)
            throw ScriptError(409, QStringLiteral("Impossible de supprimer le dernier administrateur."));
        store.exec("DELETE FROM users WHERE id = ?", {userId});
    });
    sendJson(res, success(QStringLiteral("Agent supprimé")));
}

// --- session, menu and dashboard ------------------------------------------------------------------------

void getSessionData(Store& store, const ScriptRequest& req, httplib::Response& res) {
    // Gathers in one answer what a workstation needs after login: the town hall, its active
    // signatories, its centres and the extract settings.
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const Row m = requireMairie(store, mairieId);
    // The logo is stored as image bytes and sent as Base64 text, as JSON cannot carry raw bytes.
    // Without a logo, both logo_path and logo_data are empty but present.
    const QByteArray logo = m.value("logo").toByteArray();
    // Every member is a column of the workstation's mairie_config table.
    const QJsonObject mairie{{"mairie_id", mairieId},
                             {"region", str(m, "region")},
                             {"province", str(m, "province")},
                             {"departement", str(m, "departement")},
                             {"commune", str(m, "commune")},
                             {"nom_mairie", str(m, "nom_mairie")},
                             {"code_registre", str(m, "code_registre")},
                             {"logo_path", logo.isEmpty() ? QString() : logoPath(mairieId)},
                             {"logo_data", QString::fromLatin1(logo.toBase64())},
                             {"contact_orange", str(m, "contact_orange")},
                             {"contact_moov", str(m, "contact_moov")},
                             {"contact_telecel", str(m, "contact_telecel")}};
    // Withdrawn signatories are filtered out here, so is_active is 1 in each object sent.
    QJsonArray signataires;
    for (const Row& r :
         store.select("SELECT * FROM signataires WHERE mairie_id = ? AND is_active = 1 ORDER BY id", {mairieId}))
        signataires.append(QJsonObject{{"id", num(r, "id")},
                                       {"mairie_id", mairieId},
                                       {"nom", str(r, "nom")},
                                       {"sexe", str(r, "sexe")},
                                       {"fonction", str(r, "fonction")},
                                       {"distinction", str(r, "distinction")},
                                       {"is_active", num(r, "is_active")}});
    QJsonArray centres;
    for (const Row& r : store.select("SELECT * FROM centres WHERE mairie_id = ? ORDER BY id", {mairieId}))
        centres.append(QJsonObject{{"id", num(r, "id")},
                                   {"mairie_id", mairieId},
                                   {"nom_centre", str(r, "nom_centre")},
                                   {"code_centre", str(r, "code_centre")},
                                   {"localisation", str(r, "localisation")}});
    QJsonObject answer = success(QStringLiteral("Données de session"));
    answer.insert("mairie_config", mairie);
    answer.insert("signataires", signataires);
    answer.insert("centres", centres);
    const auto config = store.selectOne("SELECT * FROM extrait_config WHERE mairie_id = ?", {mairieId});
    // A town hall without settings gets an explicit null and the rest of the session still loads,
    // whereas getExtraitConfig answers 404 in the same case.
    answer.insert("extrait_config", config ? QJsonValue(extraitConfigJson(*config)) : QJsonValue(QJsonValue::Null));
    sendJson(res, answer);
}

void getMairieInfo(Store& store, const ScriptRequest& req, httplib::Response& res) {
    // This script takes the town hall under "id", not "mairie_id" as its neighbours do.
    const Row m = requireMairie(store, req.requiredInt(QStringLiteral("id")));
    QJsonObject mairie{{"nom_mairie", str(m, "nom_mairie")}, {"devise", str(m, "devise")}};
    const QByteArray logo = m.value("logo").toByteArray();
    // The member is left out when there is no logo, unlike the session data, which sends it empty.
    if (!logo.isEmpty()) mairie.insert("logo", QString::fromLatin1(logo.toBase64()));
    QJsonObject answer = success(QStringLiteral("Mairie trouvée"));
    answer.insert("mairie", mairie);
    sendJson(res, answer);
}

void getStatDashboard(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // The year comes from the server's clock, so a workstation with a wrong date still gets the
    // server's current year.
    const int year = QDate::currentDate().year();
    // All four members start at zero because the query returns no row for a register without acts.
    QJsonObject current{{"naissances", 0}, {"mariages", 0}, {"deces", 0}, {"divers", 0}};
    QJsonObject total = current;
    // Any register other than the three named ones counts as "divers", including a new one added
    // later.
    const auto memberOf = [](const QString& registre) {
        if (registre == QLatin1String("naissance")) return QStringLiteral("naissances");
        if (registre == QLatin1String("mariage")) return QStringLiteral("mariages");
        if (registre == QLatin1String("deces")) return QStringLiteral("deces");
        return QStringLiteral("divers");
    };
    // In SQLite a comparison is 1 or 0, so the SUM counts the acts of the current year: 10 acts of
    // which 3 are from this year give n = 10 and y = 3. If no act of a register has a year, the
    // SUM is NULL and num reads it as 0.
    for (const Row& r : store.select("SELECT registre, COUNT(*) AS n, SUM(periode_annee = ?) AS y FROM actes "
                                     "WHERE mairie_id = ? GROUP BY registre",
                                     {year, mairieId})) {
        const QString member = memberOf(str(r, "registre"));
        // Added rather than set, since several registers may share "divers": with 4 acts in one
        // and 5 in another the total is 9, where a plain insert would keep only the last.
        total.insert(member, total.value(member).toInteger() + num(r, "n"));
        current.insert(member, current.value(member).toInteger() + num(r, "y"));
    }
    QJsonObject answer = success(QStringLiteral("Statistiques du tableau de bord"));
    answer.insert("current_year", current);
    answer.insert("total", total);
    sendJson(res, answer);
}

// --- extract settings ----------------------------------------------------------------------------------

void getExtraitConfig(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const auto row = store.selectOne("SELECT * FROM extrait_config WHERE mairie_id = ?", {mairieId});
    if (!row) throw ScriptError(404, QStringLiteral("Aucune configuration d'extrait pour cette mairie"));
    // The settings stand flat beside status and message.
    QJsonObject answer = extraitConfigJson(*row);
    // Safe to place among the settings because extraitConfigJson has no member called status or
    // message. →
    answer.insert("status", "success");
    answer.insert("message", "Configuration trouvée");
    sendJson(res, answer);
}

void syncExtraitConfig(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    requireMairie(store, mairieId);
    // A missing or unreadable number takes the fallback. The conversion expects a decimal point,
    // so "12,5" is unreadable and gives the fallback, while "12.5" is kept; no range is imposed.
    const auto real = [&](const char* key, double fallback) {
        bool ok = false;
        const double v = req.value(QLatin1String(key)).trimmed().toDouble(&ok);
        return ok ? v : fallback;
    };
    // Only "1" and "true", in any case, switch an option on. A flag that is not sent is stored as
    // 0, so a caller has to send the ones it wants to keep on.
    const auto flag = [&](const char* key) {
        const QString v = req.value(QLatin1String(key)).trimmed().toLower();
        return v == QLatin1String("1") || v == QLatin1String("true") ? 1 : 0;
    };
    const QString format = req.value(QStringLiteral("format_extrait"), QStringLiteral("A4")).trimmed();
    const QString modele = req.value(QStringLiteral("modele_selectionne"), QStringLiteral("Modèle 1")).trimmed();
    const QString alignement = req.value(QStringLiteral("alignement_timbre"), QStringLiteral("Droite")).trimmed();
    // One row per town hall: the first call inserts, later ones overwrite, which relies on
    // mairie_id being unique in the table. A new column has to be added to the insert list, the
    // update list and the bound values, in the same order.
    store.exec("INSERT INTO extrait_config (mairie_id, format_extrait, afficher_sexe, modele_selectionne, marge_haut, "
               "marge_bas, marge_gauche, marge_droite, taille_titre, taille_corps, afficher_logo, afficher_timbre, "
               "alignement_timbre, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,CURRENT_TIMESTAMP) "
               "ON CONFLICT (mairie_id) DO UPDATE SET format_extrait = excluded.format_extrait, "
               "afficher_sexe = excluded.afficher_sexe, modele_selectionne = excluded.modele_selectionne, "
               "marge_haut = excluded.marge_haut, marge_bas = excluded.marge_bas, "
               "marge_gauche = excluded.marge_gauche, marge_droite = excluded.marge_droite, "
               "taille_titre = excluded.taille_titre, taille_corps = excluded.taille_corps, "
               "afficher_logo = excluded.afficher_logo, afficher_timbre = excluded.afficher_timbre, "
               "alignement_timbre = excluded.alignement_timbre, updated_at = CURRENT_TIMESTAMP",
               {mairieId, format.isEmpty() ? QStringLiteral("A4") : format, flag("afficher_sexe"), modele,
                real("marge_haut", 20), real("marge_bas", 20), real("marge_gauche", 15), real("marge_droite", 15),
                real("taille_titre", 16), real("taille_corps", 12), flag("afficher_logo"), flag("afficher_timbre"),
                alignement});
    sendJson(res, success(QStringLiteral("Configuration des extraits synchronisée")));
}

// --- centres ---------------------------------------------------------------------------------------------

void getCentres(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // The answer is a bare array, without status or message, so an empty one means that the town
    // hall has no centres.
    QJsonArray list;
    for (const Row& r : store.select("SELECT * FROM centres WHERE mairie_id = ? ORDER BY id", {mairieId}))
        list.append(QJsonObject{{"id", num(r, "id")},
                                {"mairie_id", mairieId},
                                {"nom_centre", str(r, "nom_centre")},
                                {"type_centre", str(r, "type_centre")},
                                {"code_centre", str(r, "code_centre")},
                                {"localisation", str(r, "localisation")}});
    sendJson(res, list);
}

void saveCentre(Store& store, const ScriptRequest& req, httplib::Response& res, bool isUpdate) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const QString nom = req.required(QStringLiteral("nom_centre"));
    const QString type = req.required(QStringLiteral("type_centre"));
    const QString code = req.required(QStringLiteral("code_centre"));
    const QString localisation = req.value(QStringLiteral("localisation")).trimmed();
    requireMairie(store, mairieId);
    // On creation the id is 0, which SQLite's automatic keys do not use, so the duplicate test
    // below excludes no row; on update it excludes the centre being edited.
    const qint64 id = isUpdate ? req.requiredInt(QStringLiteral("id")) : 0;
    store.transaction([&] {
        // This ties the centre to the town hall, which lets the UPDATE below search by id alone.
        if (isUpdate && store.count("SELECT COUNT(*) FROM centres WHERE id = ? AND mairie_id = ?", {id, mairieId}) == 0)
            throw ScriptError(404, QStringLiteral("Centre introuvable"));
        // Codes are unique within one town hall only: two town halls may both have a centre "01".
        if (store.count("SELECT COUNT(*) FROM centres WHERE mairie_id = ? AND code_centre = ? AND id <> ?",
                        {mairieId, code, id}) > 0)
            throw ScriptError(409, QStringLiteral("Le code de centre %1 existe déjà.").arg(code));
        if (isUpdate)
            store.exec("UPDATE centres SET nom_centre = ?, type_centre = ?, code_centre = ?, localisation = ? "
                       "WHERE id = ?",
                       {nom, type, code, localisation, id});
        else
            store.exec("INSERT INTO centres (mairie_id, nom_centre, type_centre, code_centre, localisation) "
                       "VALUES (?,?,?,?,?)",
                       {mairieId, nom, type, code, localisation});
    });
    sendJson(res, success(isUpdate ? QStringLiteral("Centre modifié avec succès")
                                   : QStringLiteral("Centre créé avec succès")));
}

void deleteCentre(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id"));
    // The number of deleted rows tells whether the centre existed, so no separate lookup is
    // needed.
    if (store.exec("DELETE FROM centres WHERE id = ?", {id}).changes == 0)
        throw ScriptError(404, QStringLiteral("Centre introuvable"));
    sendJson(res, success(QStringLiteral("Centre supprimé")));
}

// --- town hall record -----------------------------------------------------------------------------------

void getMairieInfos(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const Row m = requireMairie(store, mairieId);
    QJsonObject answer = success(QStringLiteral("Mairie trouvée"));
    answer.insert("mairie_id", mairieId);
    // Column and JSON member share one name, so a text column can be added to the answer by
    // extending this list.
    for (const char* key : {"region", "province", "departement", "commune", "nom_mairie", "code_registre",
                            "contact_orange", "contact_moov", "contact_telecel"})
        answer.insert(QLatin1String(key), str(m, key));
    // Only the path is sent here, not the image; the client fetches it through getLogo.
    answer.insert("logo_path", m.value("logo").toByteArray().isEmpty() ? QString() : logoPath(mairieId));
    sendJson(res, answer);
}

// The contacts are written on each call, so one that is not sent becomes empty. The logo differs:
// it is replaced only when a new image arrives.
void updateMairieInfos(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const QString code = req.required(QStringLiteral("code_registre"));
    requireMairie(store, mairieId);
    // Left empty when no image is uploaded; it is then bound as NULL, and COALESCE keeps the logo
    // already stored.
    QByteArray png;
    if (const UploadedFile* file = req.file(QStringLiteral("logo")); file && !file->content.isEmpty()) {
        // The format is recognised from the bytes, so the file's name and declared type play no
        // part.
        QImage image = QImage::fromData(file->content);
        if (image.isNull()) throw ScriptError(400, QStringLiteral("Le fichier logo n'est pas une image lisible"));
        // Larger images are reduced to fit 512 by 512 with their proportions kept: 1024 by 256
        // becomes 512 by 128. Smaller ones are not enlarged.
        if (image.width() > 512 || image.height() > 512)
            image = image.scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Re-encoded as PNG whatever was uploaded, because getLogo announces image/png and the
        // path ends in .png.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Region, province, department, commune and name belong to the server: only these fields change here.
    store.exec("UPDATE mairies SET code_registre = ?, contact_orange = ?, contact_moov = ?, contact_telecel = ?, "
               "logo = COALESCE(?, logo), updated_at = CURRENT_TIMESTAMP WHERE id = ?",
               {code, req.value(QStringLiteral("contact_orange")).trimmed(),
                req.value(QStringLiteral("contact_moov")).trimmed(),
                req.value(QStringLiteral("contact_telecel")).trimmed(), png.isEmpty() ? QVariant() : QVariant(png),
                mairieId});
    // Read back from the table, since a logo saved by an earlier request counts even when this one
    // brought none.
    const bool hasLogo = store.count("SELECT COUNT(*) FROM mairies WHERE id = ? AND logo IS NOT NULL AND "
                                     "length(logo) > 0",
                                     {mairieId}) > 0;
    QJsonObject answer = success(QStringLiteral("Configuration de la mairie mise à jour"));
    answer.insert("logo_url", hasLogo ? logoPath(mairieId) : QString());
    sendJson(res, answer);
}

void getLogo(Store& store, const ScriptRequest& req, httplib::Response& res) {
    // The town hall comes from the number captured in the path, not from a field. One too large
    // for 64 bits converts to 0.
    const auto row = store.selectOne("SELECT logo FROM mairies WHERE id = ?", {req.groups.value(0).toLongLong()});
    // An unknown town hall and one without a logo end in the same 404.
    const QByteArray logo = row ? row->value("logo").toByteArray() : QByteArray();
    if (logo.isEmpty()) throw ScriptError(404, QStringLiteral("Logo introuvable"));
    sendBytes(res, logo, "image/png");
}

// --- signatories ----------------------------------------------------------------------------------------

void getSignataires(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    QJsonArray list;
    for (const Row& r :
         store.select("SELECT * FROM signataires WHERE mairie_id = ? AND is_active = 1 ORDER BY id", {mairieId}))
        list.append(QJsonObject{{"id", num(r, "id")},
                                {"nom", str(r, "nom")},
                                {"sexe", str(r, "sexe")},
                                {"fonction", str(r, "fonction")},
                                {"distinction", str(r, "distinction")}});
    // A bare array, like the one getCentres sends.
    sendJson(res, list);
}

// Withdrawing a signatory means sending is_active 0: the row stays, but getSignataires and the
// session data skip it. Name and function are part of the key, so changing either creates a second
// row.
void syncSignataire(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const QString nom = req.required(QStringLiteral("nom"));
    const QString fonction = req.required(QStringLiteral("fonction"));
    const QString sexe = req.value(QStringLiteral("sexe")).trimmed();
    const QString distinction = req.value(QStringLiteral("distinction")).trimmed();
    // A signatory sent without is_active counts as active, and any value other than 0 is stored as
    // 1, the value that the reading queries look for.
    const qint64 active = req.optionalInt(QStringLiteral("is_active")).value_or(1) ? 1 : 0;
    requireMairie(store, mairieId);
    // Every local row is pushed each time: one row per name and function.
    store.exec("INSERT INTO signataires (mairie_id, nom, sexe, fonction, distinction, is_active) VALUES (?,?,?,?,?,?) "
               "ON CONFLICT (mairie_id, nom, fonction) DO UPDATE SET sexe = excluded.sexe, "
               "distinction = excluded.distinction, is_active = excluded.is_active",
               {mairieId, nom, sexe, fonction, distinction, active});
    sendJson(res, success(QStringLiteral("Signataire synchronisé")));
}

} // namespace

// An unknown town hall gives an empty object, not an error, so the caller decides what that means.
// Logo and contacts are not part of the block.
QJsonObject mairieBlock(Store& store, qint64 mairieId) {
    const auto m = store.selectOne("SELECT * FROM mairies WHERE id = ?", {mairieId});
    if (!m) return {};
    return QJsonObject{{"region", str(*m, "region")},           {"province", str(*m, "province")},
                       {"departement", str(*m, "departement")}, {"commune", str(*m, "commune")},
                       {"nom_mairie", str(*m, "nom_mairie")},   {"code_registre", str(*m, "code_registre")}};
}

void registerCoreScripts(ScriptRegistry& registry, ServerContext& ctx) {
    Store& s = ctx.store;
    // Adapts a function taking the store to the registry's two-argument handlers. The pointer is
    // copied and the store kept by reference, so the store must outlive the registry. Functions
    // with an extra isUpdate argument do not fit this signature and get their own lambdas below.
    const auto bind = [&s](void (*fn)(Store&, const ScriptRequest&, httplib::Response&)) {
        return [&s, fn](const ScriptRequest& req, httplib::Response& res) { fn(s, req, res); };
    };
    registry.add("login.php", bind(login));
    registry.add("create_admin.php", bind(createAdmin));
    registry.add("change_password.php", bind(changePassword));
    registry.add("get_users.php", bind(getUsers));
    registry.add("create_user.php", [&s](const ScriptRequest& q, httplib::Response& r) { saveUser(s, q, r, false); });
    registry.add("update_user.php", [&s](const ScriptRequest& q, httplib::Response& r) { saveUser(s, q, r, true); });
    registry.add("delete_user.php", bind(deleteUser));
    registry.add("get_session_data.php", bind(getSessionData));
    registry.add("get_mairie_info.php", bind(getMairieInfo));
    registry.add("get_stat_dashboard.php", bind(getStatDashboard));
    registry.add("get_extrait_config.php", bind(getExtraitConfig));
    registry.add("sync_extrait_config.php", bind(syncExtraitConfig));
    registry.add("get_centres.php", bind(getCentres));
    registry.add("create_centre.php",
                 [&s](const ScriptRequest& q, httplib::Response& r) { saveCentre(s, q, r, false); });
    registry.add("update_centre.php",
                 [&s](const ScriptRequest& q, httplib::Response& r) { saveCentre(s, q, r, true); });
    registry.add("delete_centre.php", bind(deleteCentre));
    registry.add("get_mairie_infos.php", bind(getMairieInfos));
    registry.add("update_mairie_infos.php", bind(updateMairieInfos));
    registry.add("get_signataires.php", bind(getSignataires));
    registry.add("sync_signataires.php", bind(syncSignataire));
    // The parentheses capture the town hall's number, which getLogo reads as group 0:
    // uploads/logo_mairie_7.png gives "7".
    registry.addPattern(R"(uploads/logo_mairie_(\d+)\.png)", bind(getLogo));
}

} // namespace trial
