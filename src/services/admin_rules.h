#pragma once
// What the administration screens send and how they read the answers: users, centres, the town hall's
// record, the signatories and the extract layout. No widgets here.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

#include "services/answer.h"
#include "services/api.h"
#include "services/database_helper.h"

namespace AdminRules {

// How an outcome is shown: green, orange (the server refused), red (the request failed).
using Tone = Answer::Tone;
using Outcome = Answer::Outcome;

// ---------------------------------------------------------------- users and centres

QStringList roles();
QStringList centreTypes();

// A list fetch: rows when the list is replaced, else the notice to show (the list stays as it was).
struct ListAnswer {
    std::optional<QList<QJsonObject>> rows;
    std::optional<Outcome> notice;
};
ListAnswer readUsersList(const HttpResult& r);
ListAnswer readCentresList(const HttpResult& r);

// The texts and the rule of one save or deletion (the users' save also needs HTTP 200 for a success).
using MutationRule = Answer::Rule;
const MutationRule& userSaveRule();
const MutationRule& userDeleteRule();
const MutationRule& centreSaveRule();
const MutationRule& centreDeleteRule();
inline Outcome readMutation(const HttpResult& r, const MutationRule& rule) {
    return Answer::read(r, rule);
}

// A row's id as text ("" when it has none).
QString idText(const QJsonObject& row, const QString& key = QStringLiteral("id"));

struct UserForm {
    QString nom, identifiant, codeUser, role, password; // as typed
};
// create_user.php body, or update_user.php with the edited row's id. The password travels as its digest,
// an empty one as "".
Fields userFields(int mairieId, const UserForm& form, const std::optional<QString>& userId = std::nullopt);

struct CentreForm {
    QString nom, type, code, localisation; // as typed
};
Fields centreFields(int mairieId, const CentreForm& form, const std::optional<QString>& id = std::nullopt);

// ---------------------------------------------------------------- town hall

// The record as the screen holds it.
struct MairieRecord {
    std::optional<qint64> mairieId;
    std::optional<QString> region, province;
    QString departement, commune, nomMairie, codeRegistre, contactOrange, contactMoov, contactTelecel;
    std::optional<QString> logoPath; // none when missing or empty
};
// Reads a record (a server answer or a local row); nullopt when a member holds an object or a list.
std::optional<MairieRecord> readMairieRecord(const QJsonObject& o);
std::optional<MairieRecord> readMairieRecord(const Row& row);
// The logo's address: itself when it starts with "http", else under the script base.
QString logoAddress(const QString& logoPath);
// update_mairie_infos.php text fields, in order, trimmed.
Fields mairieSaveFields(const MairieRecord& form);
// Writes the columns the screen edits on the town hall's row, keeping the others (the cached logo_data).
void saveMairieRow(Database* db, qint64 mairieId, const MairieRecord& record);
// The save's answer: success (with logo_url) or the notice of a refusal or failure.
struct MairieSaveAnswer {
    bool ok = false;
    QString logoUrl;
    Outcome notice;
};
MairieSaveAnswer readMairieSave(const HttpResult& r);
// Sends the record (update_mairie_infos.php, with the logo when one was picked) and, once the server took it,
// writes the local row of what was sent, trimmed, with the logo's new address.
QCoro::Task<MairieSaveAnswer> sendMairieRecord(MairieRecord held, qint64 id, std::optional<FilePart> logo);

// ---------------------------------------------------------------- signatories

// sync_signataires.php body of one local row; nullopt when nom, sexe or fonction is missing.
std::optional<Fields> signatairePushFields(int mairieId, const Row& row);
struct SyncResult {
    bool ok = true;
    QString error;
    int added = 0;
};
// A push counts as stored only on HTTP 200 with a JSON object whose status is "success" or absent.
bool pushAccepted(const HttpResult& r);
// Which local rows a push sends: every one (after a save), or those the server has not taken yet (after a
// login's download).
enum class PushScope { All, Unsynced };
// Sends the local rows in turn (10 s each); the first failure ends the push. A row the server took is marked
// synced, unless it was changed meanwhile.
QCoro::Task<SyncResult> pushSignataires(int mairieId, PushScope scope = PushScope::All);
// Adds the server's signatories that no local row matches exactly by nom and fonction.
QCoro::Task<SyncResult> downloadSignataires(int mairieId);

// ---------------------------------------------------------------- extract layout

QStringList extractModels();
// "assets/modeles/modele1.png" for "Modèle 1".
QString _getImagePath(const QString& model);
// The same picture in the program's resources.
QString previewResource(const QString& model);

// The six number fields, their labels and defaults, in the order of the row and of the push.
QStringList extractNumberKeys();
QStringList extractNumberLabels();
QList<double> extractNumberDefaults();
// A real keeps at least one decimal ("20.0"), an integer shows none, a text shows unchanged.
QString numberText(const QVariant& v);
// On for 1, "1", true and "true".
bool variantFlag(const QVariant& v);

struct ExtractForm {
    QString format = QStringLiteral("A5");
    QString sexe = QStringLiteral("Non");
    QString modele = QStringLiteral("Modèle 1");
    QStringList numbers; // six texts, empty until filled
    bool logo = true;
    bool timbre = true;
    QString alignement = QStringLiteral("Droite");
    bool synced = false;
};
ExtractForm extractFormFromRow(const Row& row);
QStringList defaultNumberTexts();
// The field message of a margin or font size: "" for a number >= 0 ("12,5" is read).
QString extractNumberError(const QString& trimmed);
// Row 1 as the save writes it, or the message refusing a number it cannot read or below 0 ("12,5" is read).
std::variant<Row, QString> extractRowFromForm(const ExtractForm& form, int mairieId);
// The 13 keys of sync_extrait_config.php from a stored row.
Fields extractPushFields(const Row& stored, int mairieId);
// The server's settings stored as row 1; nullopt when not fetched or not stored.
QCoro::Task<std::optional<Row>> fetchExtractConfig(int mairieId);
inline constexpr int extractPushTimeoutMs = 5000;
// Pushes this town hall's row; true when the server answered HTTP 200 (the row is then marked synced, unless
// it was saved again meanwhile).
QCoro::Task<bool> pushExtractConfig(int mairieId, int timeoutMs = extractPushTimeoutMs);

} // namespace AdminRules

// Connectivity changes of the platform (QNetworkInformation where a backend exists).
class ConnectivityEvents : public QObject {
    Q_OBJECT
public:
    static ConnectivityEvents* instance();
    bool hasBackend() const { return m_backend; }
    // Tests stand in for the platform.
    void simulate(bool anyConnection) { Q_EMIT changed(anyConnection); }
Q_SIGNALS:
    // anyConnection: at least one connection other than none.
    void changed(bool anyConnection);

private:
    ConnectivityEvents();
    bool m_backend = false;
};
