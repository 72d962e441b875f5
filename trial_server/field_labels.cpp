/*
 * Translates request field keys into the French labels shown to users and builds the refusal for a
 * required field left empty. missingFieldMessage() gets its wording from fieldLabel(), so a label
 * changed in the table also changes the refusals.
 */
#include "field_labels.h"

#include <QHash>

namespace trial {

QString fieldLabel(const QString& key) {
    // Built once, on the first call; C++ makes that initialisation thread-safe, and later calls
    // only read it.
    static const QHash<QString, QString> labels{
        {QStringLiteral("nom_prenoms"), QStringLiteral("Nom et Prénoms")},
        {QStringLiteral("nom_complet"), QStringLiteral("Nom et Prénoms")},
        {QStringLiteral("nom"), QStringLiteral("Nom et Prénom(s)")},
        {QStringLiteral("identifiant"), QStringLiteral("Identifiant (Login)")},
        {QStringLiteral("password"), QStringLiteral("Mot de passe")},
        {QStringLiteral("old_password"), QStringLiteral("Mot de passe actuel")},
        {QStringLiteral("new_password"), QStringLiteral("Nouveau mot de passe")},
        {QStringLiteral("role"), QStringLiteral("Niveau d'accès")},
        {QStringLiteral("nom_centre"), QStringLiteral("Nom du Centre")},
        {QStringLiteral("type_centre"), QStringLiteral("Type de Centre")},
        {QStringLiteral("code_centre"), QStringLiteral("Code du Centre")},
        {QStringLiteral("fonction"), QStringLiteral("Fonction")},
        {QStringLiteral("code_registre"), QStringLiteral("Code registre")},
        {QStringLiteral("mairie_id"), QStringLiteral("Identifiant de la mairie")},
        {QStringLiteral("user_id"), QStringLiteral("Identifiant de l'agent")},
        {QStringLiteral("id_acte"), QStringLiteral("Identifiant de l'acte")},
        {QStringLiteral("annee"), QStringLiteral("Année")},
        {QStringLiteral("mois"), QStringLiteral("Mois")},
    };
    // The second argument is the fallback: an unlisted key such as "foo" comes back as "foo", so
    // the message still names a field.
    return labels.value(key, key);
}

QString missingFieldMessage(const QString& key) {
    return QStringLiteral("Le champ « %1 » est obligatoire.").arg(fieldLabel(key));
}

} // namespace trial
