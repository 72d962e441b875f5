#pragma once
// What a login does beside its screen: the request and the reading of the server's verdict, the
// download of the town hall's reference data, and the recording of the signed-in user.

#include <QString>

#include <QCoro/QCoroTask>

#include "services/api.h"

class Database;

namespace Session {

struct LoginUser {
    qint64 id = 0;
    QString nom;
    QString role;
    QString codeUser;
};

struct LoginVerdict {
    enum class Kind {
        Accepted,    // credentials accepted, user of this town hall
        WrongMairie, // credentials accepted, user of another town hall
        Refused,     // the server said no: `message` says why
        Unreadable,  // no answer, not JSON, or a user the workstation cannot read
    };
    Kind kind = Kind::Unreadable;
    QString message;
    LoginUser user;
};

inline constexpr int loginTimeoutMs = 10000;
inline constexpr int sessionTimeoutMs = 15000;

// identifiant and the digest of the password, both trimmed, then the town hall.
Fields loginFields(const QString& identifiant, const QString& password, int mairieId);
QCoro::Task<HttpResult> postLogin(QString identifiant, QString password, int mairieId);
LoginVerdict readLoginAnswer(const HttpResult& answer, int mairieId);

// Sets the session values, then makes the user the only row of session_utilisateur.
// Throws DatabaseError when the table refuses it (the session values then stay set).
void recordSession(Database& db, const LoginUser& user, int mairieId);

enum class SyncOutcome {
    NotAnswered, // no answer at all (no address, no connection, time-out)
    HttpError,   // answered with a status other than 200
    Unreadable,  // the body is not a JSON object
    Refused,     // a status other than success, a member of the wrong form or a row the database refused:
                 // the copies stay
    Stored,
};

// Replaces the local copies of the town hall's record, signatories, centres and extract settings with
// the server's, and sets the letterhead values. All or nothing: on any failure the previous copies and
// values stay. Rows saved here that the server has not taken are kept: pending extract settings are pushed
// before the download (and kept while the server refuses them), kept signatories after it. Reports to the
// debug log only; never throws.
QCoro::Task<SyncOutcome> _synchronisationSession(int mairieId);

// The first administrator of a town hall, created on the server (HTTP 200 and "success") and then kept as the
// local users' row, without its password. `text` is the server's message on success, else what went wrong.
struct AdminCreation {
    bool ok = false;
    QString text;
};
QCoro::Task<AdminCreation> createAdmin(int mairieId, QString nom, QString identifiant, QString password,
                                       int timeoutMs);

// Why the last session download stored nothing ("" after a stored one): the menu tells the agent, who
// would otherwise work with empty centre, officer and quality lists.
QString referenceDataFailure();
void setReferenceDataFailure(const QString& reason);

} // namespace Session
