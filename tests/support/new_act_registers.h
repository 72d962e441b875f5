#pragma once
// The new birth and death act screens side by side, for the tests that run alike on both registers: a row
// names its register, and the register gives its world, its scripts, its duplicate records and its texts.

#include "birth_world.h"
#include "death_world.h"
#include "new_act_checks.h"
#include "screen_world.h"

#include "screens/registres/register_entry.h"

#include <QJsonObject>
#include <QList>
#include <QTest>

#include <functional>
#include <memory>

namespace NewActRegisters {

using NewActChecks::Scripts;

struct Register {
    QString name; // the rows' prefix: "birth", "death"
    Scripts scripts;
    // The screen's world for this role (the pointer ends it as its own type) and its screen opened in it.
    std::function<std::shared_ptr<AdminWorld>(const QString& role)> world;
    std::function<RegisterEntryPage*(AdminWorld&, bool archive)> open;
    // An act the duplicate check answers with, and the line its card shows under the name.
    std::function<QJsonObject(const QString& name, const QString& father, const QString& mother)> record;
    QString cardLine;
    QString colour; // of the dialog's "ENREGISTRER QUAND MÊME", the register's own
    // The form: the names re-cased when left, a place left as typed, the parents' fields the declarant ticks
    // copy (name, profession, home; father then mother), and where the save's body holds the officer.
    QStringList nameKeys;
    QString placeKey;
    QString place;
    QStringList parentKeys;
    int officerAt = 0;
    // The save: every field filled, the body then sent and the duplicate check's keys before it.
    std::function<void(QWidget* page, bool archive)> fill;
    std::function<Fields(bool archive)> body;
    Fields check;
    QString saved;      // the notice of a saved act
    QString noMessage;  // the notice of a refusal whose message is missing or unusable
    QString savedIdKey; // the member of the save's answer the screen keeps ("" when it keeps none)
    std::function<qint64(RegisterEntryPage*)> savedId;
};

inline Register birth() {
    using namespace NewBirth;
    Register r;
    r.name = QStringLiteral("birth");
    r.scripts = kScripts;
    r.world = [](const QString& role) { return std::make_shared<BirthWorld>(role); };
    r.open = [](AdminWorld& w, bool archive) { return static_cast<BirthWorld&>(w).openPage(archive); };
    r.record = [](const QString& name, const QString& father, const QString& mother) {
        return QJsonObject{
            {"nom_prenoms", name},        {"sexe", "Masculin"},         {"jour_naissance", "5"},
            {"mois_naissance", "Mars"},   {"annee_naissance", "2024"},  {"lieu_naissance", "Koudougou"},
            {"pere_nom_prenoms", father}, {"mere_nom_prenoms", mother}, {"identifiant_acte", "0001/2024"}};
    };
    r.cardLine = QStringLiteral("Masculin — 5 Mars 2024 — Koudougou");
    r.colour = QStringLiteral("#1b5e20");
    r.nameKeys = {"nom_prenoms", "pere_nom_prenoms", "mere_nom_prenoms", "declarant_nom_prenoms", "officier_nom_saisi"};
    r.placeKey = QStringLiteral("lieu_naissance");
    r.place = QStringLiteral("koudougou  secteur");
    r.parentKeys = {"pere_nom_prenoms", "pere_profession", "pere_domicile",
                    "mere_nom_prenoms", "mere_profession", "mere_domicile"};
    r.officerAt = 33;
    r.fill = [](QWidget* page, bool archive) {
        // Every text field filled with its own key between blanks.
        QStringList keys{"date_acte",
                         "num_registre",
                         "nom_prenoms",
                         "jour_naissance",
                         "annee_naissance",
                         "heure_naissance",
                         "lieu_naissance",
                         "pere_nom_prenoms",
                         "pere_date_naissance",
                         "pere_lieu_naissance",
                         "pere_profession",
                         "pere_domicile",
                         "mere_nom_prenoms",
                         "mere_date_naissance",
                         "mere_lieu_naissance",
                         "mere_profession",
                         "mere_domicile",
                         "declarant_nom_prenoms",
                         "declarant_lien_parente",
                         "declarant_profession",
                         "declarant_domicile",
                         "jugement_num",
                         "jugement_date",
                         "jugement_tribunal"};
        if (archive) keys << "officier_nom_saisi";
        Pairs values = NewActChecks::ownKeys(keys);
        // The date and hour fields hold real ones, each its own: the documents and the save take no other.
        const QHash<QString, QString> dates{{"date_acte", " 01/02/2003 "},
                                            {"jour_naissance", " 12 "},
                                            {"heure_naissance", " 10:11 "},
                                            {"jugement_date", " 02/02/2003 "}};
        for (auto& [key, value] : values)
            value = dates.value(key, value);
        values += Pairs{{"identifiant_acte", " 0025/1995 "},
                        {"sexe", "Féminin"},
                        {"centre_etat_civil", "Centre secondaire"},
                        {"pere_decede", "true"}};
        ScreenKit::fill(page, values);
        // The month as a value set without the agent's pick: the day typed is no day, and no date check runs.
        ScreenKit::choice(page, "mois_naissance")->setValue("Mars");
    };
    r.body = [](bool archive) {
        // The names typed go out re-cased.
        return Fields{
            {"mairie_id", "7"},
            {"type_acte", "Déclaration"},
            {"identifiant_acte", " 0025/1995 "},
            {"date_acte", " 01/02/2003 "},
            {"num_registre", " num_registre "},
            {"centre_etat_civil", "Centre secondaire"},
            {"nom_prenoms", "NOM_PRENOMS"},
            {"sexe", "Féminin"},
            {"jour_naissance", " 12 "},
            {"mois_naissance", "Mars"},
            {"annee_naissance", " annee_naissance "},
            {"date_naissance_texte", " 12  Mars  annee_naissance "},
            {"heure_naissance", " 10:11 "},
            {"lieu_naissance", " lieu_naissance "},
            {"pere_nom_prenoms", "PERE_NOM_PRENOMS"},
            {"pere_date_naissance", " pere_date_naissance "},
            {"pere_lieu_naissance", " pere_lieu_naissance "},
            {"pere_profession", " pere_profession "},
            {"pere_domicile", " pere_domicile "},
            {"pere_decede", "true"},
            {"mere_nom_prenoms", "MERE_NOM_PRENOMS"},
            {"mere_date_naissance", " mere_date_naissance "},
            {"mere_lieu_naissance", " mere_lieu_naissance "},
            {"mere_profession", " mere_profession "},
            {"mere_domicile", " mere_domicile "},
            {"mere_decedee", "false"},
            {"declarant_nom_prenoms", "DECLARANT_NOM_PRENOMS"},
            {"declarant_lien_parente", " declarant_lien_parente "},
            {"declarant_profession", " declarant_profession "},
            {"declarant_domicile", " declarant_domicile "},
            {"jugement_num", " jugement_num "},
            {"jugement_date", " 02/02/2003 "},
            {"jugement_tribunal", " jugement_tribunal "},
            {"officier_nom", archive ? "OFFICIER_NOM_SAISI" : "ZONGO Ali"},
            {"officier_qualite", archive ? "" : kDelegue},
            {"is_archive", archive ? "true" : "false"},
        };
    };
    r.check = {{"mairie_id", "7"},
               {"identifiant_acte", "0025/1995"},
               {"nom_prenoms", "NOM_PRENOMS"},
               {"sexe", "Féminin"},
               {"jour_naissance", "12"},
               {"mois_naissance", "Mars"},
               {"annee_naissance", "annee_naissance"},
               {"pere_nom_prenoms", "PERE_NOM_PRENOMS"},
               {"mere_nom_prenoms", "MERE_NOM_PRENOMS"}};
    r.saved = QStringLiteral("✅ Acte enregistré avec succès");
    r.noMessage = QStringLiteral("❌ Erreur: Erreur");
    return r;
}

inline Register death() {
    using namespace NewDeath;
    Register r;
    r.name = QStringLiteral("death");
    r.scripts = kScripts;
    r.world = [](const QString& role) { return std::make_shared<DeathWorld>(role); };
    r.open = [](AdminWorld& w, bool archive) { return static_cast<DeathWorld&>(w).openPage(archive); };
    r.record = [](const QString& name, const QString& father, const QString& mother) {
        return QJsonObject{{"nom_prenoms", name},  {"sexe", "Masculin"},    {"jour_deces", "5"},
                           {"mois_deces", "Mars"}, {"annee_deces", "2024"}, {"lieu_deces", "Ziniaré"},
                           {"nom_pere", father},   {"nom_mere", mother},    {"identifiant_acte", "0001/2024"}};
    };
    r.cardLine = QStringLiteral("Masculin — 5 Mars 2024 — Ziniaré");
    r.colour = QStringLiteral("#b71c1c");
    r.nameKeys = {"nom_prenoms", "nom_epoux_se", "nom_pere", "nom_mere", "declarant_nom_prenoms"};
    r.placeKey = QStringLiteral("lieu_deces");
    r.place = QStringLiteral("ziniaré  secteur");
    r.parentKeys = {"nom_pere", "profession_pere", "domicile_pere", "nom_mere", "profession_mere", "domicile_mere"};
    r.officerAt = 37;
    r.fill = [](QWidget* page, bool archive) { fillForm(qobject_cast<NouveauDecesPage*>(page), archive); };
    r.body = [](bool archive) {
        Fields f{{"mairie_id", "7"}};
        f += filledActFields(archive);
        f.append(qMakePair(QStringLiteral("is_archive"), archive ? QStringLiteral("true") : QStringLiteral("false")));
        return f;
    };
    r.check = {{"mairie_id", "7"},
               {"identifiant_acte", "0025/1995"},
               {"nom_prenoms", "NOM_PRENOMS"},
               {"sexe", "Féminin"},
               {"jour_deces", "12"},
               {"mois_deces", "Mars"},
               {"annee_deces", "annee_deces"},
               {"nom_pere", "NOM_PERE"},
               {"nom_mere", "NOM_MERE"}};
    r.saved = QStringLiteral("✅ Acte de décès enregistré");
    r.noMessage = QStringLiteral("❌ Erreur: Erreur serveur");
    r.savedIdKey = QStringLiteral("id_deces");
    r.savedId = [](RegisterEntryPage* page) { return qobject_cast<NouveauDecesPage*>(page)->savedId(); };
    return r;
}

inline const QList<Register>& registers() {
    static const QList<Register> all{birth(), death()};
    return all;
}

inline Register registerNamed(const QString& name) {
    for (const Register& r : registers())
        if (r.name == name) return r;
    qFatal("no register %s", qPrintable(name));
}

// For a _data() function whose first column is the QString "registre": `rows` adds its rows once for each
// register, each named "<register>: <row>" and starting with the register's name.
inline void forEachRegister(const std::function<void(const Register&, const QString& prefix)>& rows) {
    for (const Register& r : registers())
        rows(r, r.name + QStringLiteral(": "));
}

// The running row's register, named in its column "registre".
inline Register fetchRegister() {
    QFETCH(QString, registre);
    return registerNamed(registre);
}

// For a _data() function: a QString column "registre" and one row a register.
inline void addEachRegisterRow() {
    QTest::addColumn<QString>("registre");
    forEachRegister([](const Register& r, const QString&) { QTest::newRow(qPrintable(r.name)) << r.name; });
}

// A register's screen opened in a world of its own.
struct Opened {
    std::shared_ptr<AdminWorld> world;
    RegisterEntryPage* page = nullptr;
    FakeServer& server() const { return world->server; }
};

inline Opened openScreen(const Register& r, const QString& role = QStringLiteral("Administrateur"),
                         bool archive = false) {
    Opened o;
    o.world = r.world(role);
    o.page = r.open(*o.world, archive);
    return o;
}

// The same, once its load has ended.
inline Opened openLoadedScreen(const Register& r, const QString& role = QStringLiteral("Administrateur"),
                               bool archive = false) {
    Opened o = openScreen(r, role, archive);
    ScreenKit::waitLoaded(o.page);
    return o;
}

} // namespace NewActRegisters
