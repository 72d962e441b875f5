/*
 * Answers role questions from the shared session variables, converts the logo to and from Base64
 * text, and resets that shared state in part or in full. Roles are compared as text, so the empty
 * role left by clearSession fails all three tests.
 */
#include "services/autres_parametres.h"

namespace Params {

bool isAdmin() {
    return userRole == u"Administrateur";
}

bool isAdminOrSuper() {
    return userRole == u"Administrateur" || userRole == u"Super-Utilisateur";
}

bool roleContainsAdmin() {
    return userRole.toLower().contains(u"admin");
}

QString logoBase64() {
    return logoMairie ? QString::fromLatin1(logoMairie->toBase64()) : QString();
}

std::optional<QByteArray> decodeLogo(const QString& base64) {
    // toLatin1 turns any character outside Latin-1 into '?', which the decoder refuses.
    const QByteArray latin = base64.toLatin1();
    // The decoder itself accepts missing padding, so this test enforces it: "QUI" is refused,
    // "QUI=" gives two bytes.
    if (latin.size() % 4 != 0) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

void clearSession() {
    userId = 0;
    userName.clear();
    userRole.clear();
    userCode.clear();
}

void resetAll() {
    clearSession();
    nomMairieEntete.clear();
    regionMairie.clear();
    provinceMairie.clear();
    codeRegistre.clear();
    logoMairie.reset();
    deviseMairie.clear();
    nomMairieInfo.clear();
    formatExtrait = QStringLiteral("A4");
    modeleSelectionne = QStringLiteral("Modèle 1");
}

} // namespace Params
