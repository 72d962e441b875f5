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
        seedCentresAndSignatories(d, kDelegue);
    }

    NouvelleNaissancePage* openPage(bool archive) {
        auto* page = qobject_cast<NouvelleNaissancePage*>(
            ScreenFactory::create("NouvelleNaissancePage", {{"isArchive", archive}}));
        nav.open(page);
        return page;
    }
    // The same, once its load has ended.
    NouvelleNaissancePage* openLoaded(bool archive) { return ScreenKit::waitLoaded(openPage(archive)); }
};

inline const Scripts kScripts{kVerif, kSave};

} // namespace NewBirth
