#pragma once
// The new birth act screen's test world: a town hall with its centres and signatories and the fake server's
// usual answers.

#include "new_act_checks.h"
#include "screen_world.h"

#include "machinery/screen_factory.h"
#include "screens/naissance/nouvelle_naissance.h"

namespace NewBirth {

using namespace NewActChecks;

inline const QString kVerif = QStringLiteral("verif_doublon_naissance.php");
inline const QString kSave = QStringLiteral("save_nouvelle_naissance.php");
inline const QString kQualite = QStringLiteral("Officier de l'Etat Civil");
inline const QString kDelegue = QStringLiteral("Officier de l'Etat Civil Délégué");

struct BirthWorld : AdminWorld {
    explicit BirthWorld(const QString& role = QStringLiteral("Administrateur"), bool seed = true)
        : AdminWorld(7, role) {
        server.setJsonText(kVerif, R"({"status":"none"})");
        server.setJsonText(kSave, R"({"status":"success","message":"ok"})");
        Database* d = db();
        if (!seed) return;
        d->insertOrReplace("mairie_config", {{"mairie_id", 7}, {"nom_mairie", "Koudougou"}, {"commune", "Koudougou"}});
        d->insertOrReplace("centres",
                           {{"nom_centre", "Centre principal"}, {"code_centre", "C1"}, {"localisation", "x"}});
        d->insertOrReplace("centres",
                           {{"nom_centre", "Centre secondaire"}, {"code_centre", "C2"}, {"localisation", "y"}});
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", kDelegue}, {"mairie_id", 7}});
        d->insertOrReplace("signataires", {{"nom", "SANOU Léa"}, {"fonction", "Maire"}, {"mairie_id", 7}});
    }

    NouvelleNaissancePage* openPage(bool archive) {
        auto* page = qobject_cast<NouvelleNaissancePage*>(
            ScreenFactory::create("NouvelleNaissancePage", {{"isArchive", archive}}));
        nav.open(page);
        return page;
    }
};

inline const Scripts kScripts{kVerif, kSave};

} // namespace NewBirth
