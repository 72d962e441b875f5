#pragma once
// The certificates' one-form saves and the registry search before one, against the shared fault table: a
// failure is said in red and leaves the certificate unsaved and savable again; a success that carries odd
// members is still the server's word that the certificate is stored.
#include "fault_checks.h"
#include "screen_world.h"

#include "screens/certificats/certificat_celibat.h"
#include "screens/certificats/certificat_non_inscription.h"
#include "screens/certificats/certificat_non_remariage.h"
#include "screens/certificats/certificat_residence.h"
#include "screens/certificats/certificat_vie_individuel.h"

#include <QTest>

namespace CertificateSaveFaults {

struct Entry {
    QString name;
    QString script; // the request that meets the fault
    std::function<Certificate::CertificateFrame*()> make;
    Pairs texts;
    Pairs choices;
    QString mode;       // a mode button pressed before the form is filled ("" = none)
    Pairs otherAnswers; // the other scripts' answers (JSON text)
};

const QList<Entry>& entries();

QStringList entryNames();

// Chooses the entry's mode and fills its form.
void fill(QWidget* page, const Entry& e);

// The row of FaultChecks::addRequestRows(entryNames(), ...): fills the entry's form, saves it against the fault
// and checks what the screen said and kept.
void run(CertificateWorld& w);

} // namespace CertificateSaveFaults
