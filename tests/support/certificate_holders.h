#pragma once
// The holders of the certificate tests as the agent types them, blanks around the texts: one table serves the
// screen tests' forms and the rule tests' values.

#include <QList>
#include <QPair>
#include <QString>

namespace CertificateHolders {

// Keys and texts, in the order the agent types them.
using Typed = QList<QPair<QString, QString>>;

// The holder of the residence certificate.
inline Typed residence() {
    return {{"numero_identifiant", " R-12/2025 "},
            {"civilite", "Mademoiselle"},
            {"nom_complet", " KABORÉ Awa "},
            {"date_naissance", " 1985 "},
            {"lieu_naissance", " Ouagadougou "},
            {"profession", " Commerçante "},
            {"domicile", " Secteur 4 "}};
}

// The holder of the individual life certificate.
inline Typed individuel() {
    return {{"numero_identifiant", " V-3/2025 "}, {"civilite", "Monsieur"},          {"nom_complet", " OUÉDRAOGO Ali "},
            {"date_naissance", " 12/03/1950 "},   {"lieu_naissance", " Koudougou "}, {"profession", " Retraité "},
            {"domicile", " Secteur 1 "}};
}

} // namespace CertificateHolders
