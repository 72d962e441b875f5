#pragma once
// A town hall's letterhead as the rule tests hand it to a body, for a commune that is its department's seat.

#include "services/pdf_entete.h"

#include <QString>

inline PdfEntete townLetterhead(const QString& commune, const QString& region, const QString& province,
                                const QString& codeRegistre) {
    return PdfEntete{.mairie_nom = QStringLiteral("Mairie de ") + commune,
                     .region = region,
                     .province = province,
                     .departement = commune,
                     .commune = commune,
                     .code_registre = codeRegistre,
                     .mairie_id = QStringLiteral("42"),
                     .fonction_signataire = QStringLiteral("Maire"),
                     .logo_base64 = QStringLiteral("TE9HTw==")};
}
