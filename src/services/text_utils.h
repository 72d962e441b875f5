#pragma once

#include <QString>
#include <optional>

namespace TextUtils {
// Lower-case hex SHA-256 of the UTF-8 bytes of the trimmed text: how passwords travel.
QString sha256Hex(const QString& text);
// The trimmed text split at single blanks: the first word in capitals, each later non-empty word capitalised
// (also after a hyphen: "Jean-Baptiste"), joined by single blanks. A text of blanks only is returned as it is.
QString formatName(const QString& text);

// The marriage screens' re-casing: the same words, but a run of blanks inside the name stays as typed (the
// leading and trailing blanks go). A text of blanks only is returned as it is.
QString formatNameKeepingBlanks(const QString& text);

// How a name field is re-cased when the agent leaves it.
enum class Recase {
    None,
    Name,       // formatName(); the field is rewritten only when the text changes
    KeepBlanks, // formatNameKeepingBlanks(); the field is always rewritten unless it holds blanks only
};
// The text to write back into a field that holds `text`; none when the field keeps what it holds.
std::optional<QString> recased(Recase mode, const QString& text);

// The path a document is saved under: ".pdf" added unless the name already ends in it (in any case), so that
// the file opens in a PDF reader; "acte.v2" becomes "acte.v2.pdf".
QString withPdfSuffix(const QString& path);

// Server text as the screens show it: without the direction embeddings, overrides and isolates
// (U+202A-U+202E, U+2066-U+2069), which would reorder what is read ("ALI" shown as "ILA"). What is stored and
// sent keeps them.
QString displayed(const QString& text);
// Server text as a tooltip shows it: a tooltip reads a text that looks like HTML as HTML, so a text with a "<"
// goes escaped inside a paragraph of its own, read as written; displayed() as above.
QString toolTip(const QString& text);
} // namespace TextUtils
