#pragma once
// Process-wide values: the session, the letterhead and the extract selection.

#include <QByteArray>
#include <QString>
#include <optional>

namespace Params {
// Session values, set at login and cleared at logout.
inline int userId = 0;
inline QString userName;
inline QString userRole;
inline QString userCode;

// Letterhead values.
inline QString nomMairieEntete;
inline QString regionMairie;
inline QString provinceMairie;
inline QString codeRegistre;
inline std::optional<QByteArray> logoMairie; // image bytes, or none
inline QString deviseMairie;
inline QString nomMairieInfo;

// Extract selection values: the fallback of every extract.
inline QString formatExtrait = QStringLiteral("A4");
inline QString modeleSelectionne = QStringLiteral("Modèle 1");

// Exactly "Administrateur": the settings.
bool isAdmin();
// "Administrateur" or "Super-Utilisateur" exactly: statistics, counts, list actions.
bool isAdminOrSuper();
// The lower-case role contains "admin": saving despite a duplicate or a registry match.
bool roleContainsAdmin();

// The logo as standard Base64 text, "" when none.
QString logoBase64();
// A logo's Base64 text decoded strictly: standard alphabet with its padding, nothing else (no line
// breaks); nullopt for any other text, so a bad text never becomes a garbled image.
std::optional<QByteArray> decodeLogo(const QString& base64);

void clearSession();
// Everything back to its start value (tests).
void resetAll();
} // namespace Params
