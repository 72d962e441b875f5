#pragma once
// The death act's documents: the full copy and the extract post one map, the death PdfBody, built here for
// every death screen (new act, correction, consultation); their previews open from
// screens/registres/document_openers.h.

#include "services/api.h"
#include "services/database_helper.h"
#include "services/death_rules.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace DeathDocuments {

// What a death screen holds when it builds its map.
struct Source {
    DeathRules::Values act;       // the act's keys (DeathRules::actKeys()) as the screen sends them
    QString idDecesSql;           // the act's server identifier as text ("0" before a new act is saved)
    std::optional<Row> mairie;    // the screen's town-hall row (none when the table was empty)
    std::optional<Row> layout;    // the screen's layout row (none when none matched)
    QList<Row> signataires;       // every signataires row, in table order
    bool mairieIdFromRow = false; // the consultation sends the town-hall row's mairie_id, else mairieId
};

// The 54 keys of the death PdfBody, in the order they are sent.
const QStringList& bodyKeys();
// The map: letterhead, identifier, logo switch, the act's keys, signatory's function, margins, stamp switch,
// logo and date of issue.
Fields pdfBody(const Source& source, const QDate& today = QDate::currentDate());

// The consultation's 57 keys: the 54, then the three mentions (DeathRules::mentionKeys()).
const QStringList& consultationKeys();
// The consultation's map: the town-hall row's mairie_id (else mairieId), the act as shown (ticks "OUI"/"NON"),
// then the mention texts by member ("" when absent).
Fields consultationBody(const Source& source, const DeathRules::Values& mentions,
                        const QDate& today = QDate::currentDate());

inline const QString kCopyScript = QStringLiteral("apercu_deces_pdf.php");

// A screen's preview titles: the new act adds " — Décès", the correction and consultation nothing.
struct Titles {
    QString copy;
    QString extractSuffix;
    QString extract(const QString& format) const { return QStringLiteral("Extrait ") + format + extractSuffix; }
};
Titles newActTitles();
Titles plainTitles();

} // namespace DeathDocuments
