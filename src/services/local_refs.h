#pragma once
// The reference data the act screens read from the local database: the signatories, the town hall's row,
// the civil-status centres and the extract settings, read once by one reader.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

#include "services/database_helper.h"

namespace LocalRefs {

// Which extract-settings row a screen keeps.
enum class Extrait {
    First,       // the first row of the table
    OwnTownHall, // the first row whose mairie_id is the workstation's town hall
};

struct Refs {
    std::optional<Row> mairie;  // the first mairie_config row
    std::optional<Row> extrait; // the settings row chosen by Extrait
    QList<Row> centres;         // every row, in table order
    QList<Row> signataires;     // every row, in table order
    QString error;              // the database's message when a read failed; the rows read before it stay
    bool ok() const { return error.isEmpty(); }
    QStringList officerNames() const; // `nom` of each signatory, as text
    QStringList centreNames() const;  // `nom_centre` of each centre, as text
};

// Reads mairie_config, extrait_config, centres and signataires, in this order; never throws.
QCoro::Task<Refs> read(Extrait extrait);

} // namespace LocalRefs
