#pragma once
// The marriage documents print date_mariage with the month's number: an act that holds a month outside the
// list (a legacy "Aout", an empty month) would print "07/00/1998". Until it holds one of the twelve, the copy
// and the extract stay off and the load line says why.

#include "screens/registres/form_page.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace MarriageMonthGate {

inline const QString kChooseMonth = QStringLiteral("❌ Mois du mariage à choisir avant d'imprimer.");

// Whether the documents may print: the act's load completed and its month is one of the list.
bool allows(const FormKit::FormPage& page, const QString& month);

// Turns the document buttons on or off by allows(), and says so on the load line. A failed load keeps its own
// line (it already keeps the documents off).
void apply(FormKit::FormPage& page, const QList<QPointer<FormKit::ActionButton>>& documents, const QString& month);

} // namespace MarriageMonthGate
