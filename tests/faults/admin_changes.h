#pragma once
// The users' and centres' changes against the shared fault table. Each answer ends in the one notice the
// screen gives it: green for a success, orange for the server's refusal, red for a request that got no JSON
// object. Only a success reads the list again; a refused or failed save opens the form again as typed; the
// local tables are never written.
#include "fault_checks.h"
#include "screen_world.h"

#include "screens/admin/centre.h"
#include "screens/admin/gestion_utilisateurs.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace AdminChangeFaults {

enum class Act { Create, Edit, Delete };

struct Entry {
    QString name;
    QString script;
    bool users = true;
    Act act = Act::Create;
    QString done;    // green text
    QString refusal; // orange text of a refusal without a message
    QString failure; // red text
};

QStringList entryNames();

// For a _data() function: an int column "request", a row per chosen entry.
void addEntryRows(const QStringList& chosen);

const QJsonObject kAwa{
    {"id", 12}, {"nom", "OUEDRAOGO Awa"}, {"identifiant", "awa"}, {"role", "Utilisateur"}, {"code_user", "A01"}};

const QJsonObject kIssa{
    {"id", 13}, {"nom", "KABORE Issa"}, {"identifiant", "issa"}, {"role", "Administrateur"}, {"code_user", "K07"}};

const QJsonObject kMairie{
    {"id", 5}, {"nom_centre", "Mairie centrale"}, {"type_centre", "Mairie"}, {"code_centre", "MC"}};

const QJsonObject kCsps{{"id", 6}, {"nom_centre", "CSPS de Pô"}, {"type_centre", "CSPS"}, {"code_centre", "CS1"}};

// The local copies of users and centres, which these screens must leave alone.
void seedLocal(Database* db);

QList<Row> localRows(Database* db);

// The texts of the form when it opens again after the save, and the message above them ("" when it never
// opened again).
using Shown = std::shared_ptr<QHash<QString, QString>>;

// The rows' cards on screen (a list rebuilt deletes its former cards later).
int cardsShown(AdminListPage* page, const Entry& e);

// The entry's change against one answer of the table.
void run(int request, const QString& fault);

// The change's answer never comes and the agent leaves: asked first, the screen goes once the request ended,
// its failure is told on the window, and nothing opens or is read again.
void runLeft(int request);

// The test class of one screen's changes (the entries named), against the table and left while held.
class ChangeTests : public FaultTestBase {
    Q_OBJECT

public:
    explicit ChangeTests(QStringList chosen) : m_chosen(std::move(chosen)) {}

private Q_SLOTS:
    void changes_data();
    void changes();
    void changeLeftWhileHeld_data();
    void changeLeftWhileHeld();

private:
    QStringList m_chosen;
};

} // namespace AdminChangeFaults
