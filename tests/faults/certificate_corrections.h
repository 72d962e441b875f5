#pragma once
// The certificates' corrections against the shared fault table: an update or a deletion that fails is said in
// red and leaves the correction open and its update offered again; a success with odd members is a success.
#include "fault_checks.h"
#include "screen_world.h"

#include "screens/certificats/mod_non_divorce.h"
#include "screens/certificats/mod_non_inscription.h"
#include "screens/certificats/mod_non_remariage.h"
#include "screens/certificats/mod_residence.h"
#include "screens/certificats/mod_vie_collectif.h"
#include "screens/certificats/mod_vie_individuel.h"

#include <QJsonArray>
#include <QTest>

namespace CertificateCorrectionFaults {

QJsonObject withOfficer(QJsonObject row);

QJsonObject person(int id, const char* type);

const QJsonObject kSpouse{{"status", "success"},
                          {"data", QJsonObject{{"nom_conjoint", "SANOU Mariam"},
                                               {"profession", "Couturière"},
                                               {"domicile", "Pô"},
                                               {"date_naissance", "2010-06-12"},
                                               {"lieu_naissance", "Ziniaré"}}}};

const QJsonObject kChildren{{"status", "success"},
                            {"data", QJsonArray{QJsonObject{{"nom_complet", "ZONGO Awa"},
                                                            {"date_naissance", "2012-01-09"},
                                                            {"lieu_naissance", "Pô"},
                                                            {"sexe", "F"},
                                                            {"numero_acte_etat_civil", "N-1"}}}}};

struct Correction {
    QString name;
    QString script;
    std::function<Certificate::CertificateFrame*()> make;
    QString button; // "updateButton", or "deleteButton" (the question confirmed)
    QString successNotice;
    bool closesOnSuccess = false;
    bool stepped = false; // the update is pressed on the second step, reached through "SUIVANT"
    bool hasTimeout = false;
    QList<QPair<QString, QJsonObject>> otherAnswers;
    QColor successColour = Theme::success;
};

const QList<Correction>& corrections();

QStringList correctionNames();

// The row of FaultChecks::addRequestRows(correctionNames(), ...): opens the correction, presses its button
// against the fault and checks what the screen said and did.
void run(CertificateWorld& w);

} // namespace CertificateCorrectionFaults
