#pragma once
// Reading a stored marriage act (get_mariage.php) into the correction's and the consultation's values,
// without widgets: what each screen reads, in order, and whether the load completed.

#include "services/api.h"
#include "services/database_helper.h"
#include "services/form_load.h"
#include "services/marriage_rules.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace MarriageLoads {

// The correction's readings in the order the act is filled: every member as text, the four dates of birth
// converted for display, a witness's sex "M" when absent (any other kept).
const QList<FormLoad::Reading>& correctionReadings();
// The consultation's: the marriage date and the four dates of birth converted, the sexes as stored; last, the
// month it does not show (the documents wait for one of the list).
const QList<FormLoad::Reading>& consultationReadings();

struct Outcome {
    MarriageRules::Values values; // what was read, also before a failure
    bool complete = false;        // the whole act was read: saving and documents may go on
    QString cause;                // why it did not complete, for the red line
};

// The answer of get_mariage.php read with these readings. A transport failure, a status other than 200, an
// answer that is not an object, a refusal, a data member that is not an object and one that holds none of the
// members read (a "success" without the act) are failed loads.
Outcome read(const HttpResult& answer, const QList<FormLoad::Reading>& readings);

// The correction keeps the stored officer and quality; only an empty quality of a listed officer is filled
// by the officer rule.
void fillQuality(MarriageRules::Values& values, const QList<Row>& signataires);

// The act's identifier a list row names: its id_sql read as a whole number above 0; none otherwise.
std::optional<qint64> rowActId(const QJsonValue& idSql);

} // namespace MarriageLoads
