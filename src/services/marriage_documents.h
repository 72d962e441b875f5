#pragma once
// The marriage act's documents: the maps the copy and the extract post, one builder for the new act, the
// correction and the consultation, whose differences are data; and the extract's title.

#include "services/api.h"
#include "services/database_helper.h"
#include "services/extrait_template.h"
#include "services/marriage_rules.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace MarriageDocuments {

// Which screen prints.
enum class Screen { NewAct, Correction, Consultation };

// What a marriage screen holds when it builds its maps.
struct Source {
    MarriageRules::Values act;   // the act's document keys (MarriageRules::documentValues() or the shown values)
    QString idMariage;           // the act's server identifier as text
    std::optional<Row> mairie;   // the screen's town-hall row (none when the table was empty)
    QList<Row> signataires;      // every signataires row, in table order
    std::optional<Row> settings; // the consultation's settings row; it decides afficher_logo of both maps
};

// One key of an extract's layout block: the settings value, a switch or a text, with its default.
struct LayoutEntry {
    QString key;        // the key sent
    QString settingKey; // the settings column read
    bool isSwitch = false;
    QString fallback; // text sent when the column is absent (a switch: "true" or "false")
};

// What differs between the screens' maps.
struct Variant {
    bool logoFromSettings = false; // afficher_logo follows the screen's settings row (else "true" on the copy)
    bool sendsLogo = false;        // logo_base64 after afficher_logo
    bool witnessSexFirst = false;  // each witness's sex before the name (else after the domicile)
    // Merged into the copy's map: a key already there keeps its place and takes the new value.
    QList<LayoutEntry> extractLayout;
    bool titleNamesModel = false; // the extract's title adds " - " and the model
};
const Variant& variant(Screen screen);

inline const QString kCopyScript = QStringLiteral("apercu_mariage_pdf.php");

// The copy's keys in the order they are sent (51, or 52 on the consultation).
QStringList copyKeys(Screen screen);
// The copy's map: letterhead, logo switch, identifier, the act, signatory's function and date of issue.
Fields copyBody(Screen screen, const Source& source, const QDate& today = QDate::currentDate());
// The extract's map: the copy's map with the layout block of the template row (57 or 61 keys).
Fields extractBody(Screen screen, const Source& source, const Row& templateRow,
                   const QDate& today = QDate::currentDate());
// "Extrait Mariage " + the format (+ " - " + the model on the consultation).
QString extractTitle(Screen screen, const ExtraitTemplate& choice);

} // namespace MarriageDocuments
