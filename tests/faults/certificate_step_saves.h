#pragma once
// The step screens' saves against the shared fault table. A step that fails says so in red and stays, unsaved,
// its save offered again; the first step names the act only with an id_acte that is a whole number above 0,
// so an odd success there is a failure too; a later step's odd success is a success. The booklet's correction
// sends each step again under the act its row names and reads no id back: any odd success is a success there.
#include "certificate_rows.h"
#include "fault_checks.h"
#include "screen_world.h"

#include "screens/certificats/certificat_non_divorce.h"
#include "screens/certificats/certificat_vie_collectif.h"
#include "screens/certificats/extrait_livret_famille.h"
#include "screens/certificats/mod_extrait_livret.h"

#include <QTest>

namespace CertificateStepFaults {

using Fill = std::function<void(QWidget*)>;

struct StepSave {
    QString name;
    std::function<Certificate::CertificateFrame*()> make;
    QStringList scripts; // one per step
    QList<Fill> fills;   // what each step needs before its save ({} = nothing)
    int step;            // the step whose save meets the fault
    QString savedNotice = QStringLiteral("✅ Enregistré avec succès");
    // A correction: the act is the row's (31) from the start, and step 1 reads no id back.
    bool correction = false;
    QList<QPair<QString, QJsonObject>> otherAnswers = {};
};

const QList<StepSave>& stepSaves();

QStringList stepSaveNames();

// The row of FaultChecks::addRequestRows(stepSaveNames(), ...): goes through the steps before the one that
// meets its fault, saves it and checks what the screen said and kept.
void run(CertificateWorld& w);

} // namespace CertificateStepFaults
