#pragma once

// Acts of every register, stored generically: the received fields as JSON plus lookup columns.

#include "http_util.h"
#include "list_answer.h"
#include "store.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace trial {

struct ActColumns;

// The members of an act's row in its register list, but its server id: written when the act is saved, so a
// list of 100 000 acts is read without decoding one act.
using ListRowWriter = void (*)(JsonMembers& row, const ActColumns& columns, const QJsonObject& data);

// Which received keys feed the lookup columns of one register.
struct ActKind {
    const char* registre; // "naissance", "deces", "mariage", "divers"
    const char* nameKey;  // holder's name
    const char* sexKey;   // may be empty
    const char* dayKey;   // event date, may be empty
    const char* monthKey; // French month name
    const char* yearKey;
    const char* periodDateKey;       // the registration date, dd/MM/yyyy; it decides the statistics period
    ListRowWriter listRow = nullptr; // registers without a list of their own have none
};

extern const ActKind kBirthAct;
extern const ActKind kDeathAct;
extern const ActKind kMarriageAct;
extern const ActKind kMiscAct;

// "Janvier" → 1 … "Décembre" → 12; 0 for "Inconnu" or anything else.
int frenchMonthNumber(const QString& name);
QString frenchMonthName(int month);
// dd/MM/yyyy (one-digit day and month allowed) or yyyy-mm-dd.
std::optional<QDate> parseDate(const QString& text);
// The key used to compare names: case and repeated blanks ignored.
QString nameLookupKey(const QString& name);

// The request's fields as a JSON object of texts.
QJsonObject fieldsAsJson(const FormData& fields);

struct ActColumns {
    QString typeActe, nom, nomCle, identifiant, sexe, jour, mois, annee;
    int periodeAnnee = 0, periodeMois = 0;
    bool isArchive = false;
};
ActColumns actColumns(const ActKind& kind, const QString& typeActe, const QJsonObject& data);

qint64 insertAct(Store& store, const ActKind& kind, qint64 mairieId, const QString& typeActe, const QJsonObject& data);
// False when no act of that register and id exists.
bool updateAct(Store& store, const ActKind& kind, qint64 id, qint64 mairieId, const QString& typeActe,
               const QJsonObject& data);
bool deleteAct(Store& store, const char* registre, qint64 id);

// The list rows of each register (births, deaths, marriages; scripts_*.cpp).
void birthListRow(JsonMembers& row, const ActColumns& columns, const QJsonObject& data);
void deathListRow(JsonMembers& row, const ActColumns& columns, const QJsonObject& data);
void marriageListRow(JsonMembers& row, const ActColumns& columns, const QJsonObject& data);

// Replaces the fields of the act `id`, keeping its columns, and writes its list row again.
void updateActData(Store& store, const ActKind& kind, qint64 id, const QString& typeActe, const QJsonObject& data);

// Writes the list row of every act that has none (a file made before list rows were kept).
void fillListRows(Store& store);

// The register list of a town hall, newest first: each act's list row with its server id under `idMember`
// (written as a text with `idAsText`); the message is the row count followed by `messageSuffix`.
void answerRegisterList(Store& store, const ActKind& kind, qint64 mairieId, std::string_view idMember, bool idAsText,
                        std::string_view messageSuffix, httplib::Response& res);

// A ScriptError 404 unless the town hall exists; its row otherwise.
Row requireMairie(Store& store, qint64 mairieId);

// Acts of a register with the same name (case and blanks ignored) and the same date: the year must match, the
// day and the month too where both sides know them. Each record carries recordKeys from the stored fields.
QJsonArray findSimilarActs(Store& store, const ActKind& kind, qint64 mairieId, const QString& name, const QString& day,
                           const QString& month, const QString& year, const QStringList& recordKeys);

// The duplicate-check script of a register: "found" with records, else "success" with none.
void answerDuplicateCheck(Store& store, const ActKind& kind, const ScriptRequest& req, httplib::Response& res,
                          const QStringList& recordKeys);

// Saves a new register act from every received field; returns its id.
qint64 saveRegisterAct(Store& store, const ActKind& kind, const ScriptRequest& req);

// The entry scripts of a register: its duplicate check and its save, whose answer names the new id.
struct RegisterScripts {
    QString duplicateCheck;
    QStringList recordKeys;
    QString save;
    QString idMember;
    QString savedMessage;
};
void registerActScripts(ScriptRegistry& registry, Store& store, const ActKind& kind, const RegisterScripts& scripts);

// The synthetic marriage act number i of the seed, married on that date (scripts_marriages.cpp).
QJsonObject seededMarriage(qint64 mairieId, int i, const QDate& date, const QString& number);

// A kind of marginal mention: the type the workstation sends, the member that holds its texts.
struct MentionMember {
    const char* type;
    const char* member;
};
// The members of these kinds, in order.
QStringList mentionMembers(const std::vector<MentionMember>& kinds);
// The mention script of a register: `idField` and mairie_id name the town hall's act, `type` one of `kinds`,
// and `texte` joins that kind's member ("\n\n" between mentions), read and written in one transaction so that
// two mentions at once both stay. Unknown types and acts are errors.
void saveRegisterMention(Store& store, const ActKind& kind, const ScriptRequest& req, httplib::Response& res,
                         const QString& idField, const std::vector<MentionMember>& kinds, const QString& notFound);

// The fields an act was stored with.
QJsonObject storedData(const Row& row);
// The act `id` of a register (of that town hall when given), with its id, mairie_id, is_archive and data; a
// ScriptError 404 with `notFound` ("%1" the id) when there is none.
Row requireAct(Store& store, const ActKind& kind, qint64 id, std::optional<qint64> mairieId, const QString& notFound);

// How a register's correction reads a stored act back, as the server's columns give it: `numbers` as numbers,
// the parents' ticks 1/0, `dates` yyyy-mm-dd (0000-00-00 when empty), every mention ("" when none), the act's
// id under `idMember` and, with `archiveFlag`, is_archive "true"/"false".
struct StoredRecord {
    QString idMember;
    QStringList numbers;
    QStringList dates;
    QStringList mentions;
    bool archiveFlag = false;
};
QJsonObject storedRecord(const Row& row, const StoredRecord& form);

// The sync script of a register's correction: action=get reads the act named by `form.idMember`; action=update
// (POST) replaces the fields of the act id_sql of the town hall mairie_id, keeping its mentions and its archive
// flag.
struct SyncScript {
    QString script;
    StoredRecord form;
    QString notFound; // "%1" the id
    QString updated;
};
void registerSyncScript(ScriptRegistry& registry, Store& store, const ActKind& kind, const SyncScript& sync);

// Deletes the act named by `idField` of the town hall mairie_id; another town hall's act is not found.
void deleteRegisterAct(Store& store, const ActKind& kind, const ScriptRequest& req, httplib::Response& res,
                       const QString& idField, const QString& notFound, const QString& deleted);

// Synthetic acts of every register for trials at scale, in one transaction.
void seedActs(Store& store, qint64 mairieId, int perRegister);

} // namespace trial
