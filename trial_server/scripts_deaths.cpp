// Death register: duplicate check and save of a new act.

#include "acts.h"
#include "scripts.h"

namespace trial {

void registerDeathScripts(ScriptRegistry& registry, ServerContext& ctx) {
    registerActScripts(registry, ctx.store, kDeathAct,
                       {QStringLiteral("verif_doublon_deces.php"),
                        {"nom_prenoms", "sexe", "jour_deces", "mois_deces", "annee_deces", "lieu_deces", "nom_pere",
                         "nom_mere", "identifiant_acte"},
                        QStringLiteral("save_nouveau_deces.php"),
                        QStringLiteral("id_deces"),
                        QStringLiteral("Acte de décès enregistré avec succès")});
}

} // namespace trial
