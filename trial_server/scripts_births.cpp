// Birth register: duplicate check and save of a new act.

#include "acts.h"
#include "scripts.h"

namespace trial {

void registerBirthScripts(ScriptRegistry& registry, ServerContext& ctx) {
    registerActScripts(registry, ctx.store, kBirthAct,
                       {QStringLiteral("verif_doublon_naissance.php"),
                        {"nom_prenoms", "sexe", "jour_naissance", "mois_naissance", "annee_naissance", "lieu_naissance",
                         "pere_nom_prenoms", "mere_nom_prenoms", "identifiant_acte"},
                        QStringLiteral("save_nouvelle_naissance.php"),
                        QStringLiteral("id_naissance"),
                        QStringLiteral("Acte de naissance enregistré avec succès")});
}

} // namespace trial
