#pragma once
// The one date entry of the forms: a date typed dd/MM/yyyy (the slashes optional) or picked in a calendar that
// opens on the field's date; Enter anywhere in the picker takes what it shows; an impossible or out-of-range
// date is refused where it is typed, in French.

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "services/french_dates.h"

class QWidget;

namespace FormKit {

class FieldEdit;
struct FieldSpec;

// Gives the fields of these keys what their text must read as (FieldSpec::entry).
void typedAs(QList<FieldSpec>& specs, const QHash<QString, FrenchDates::Entry>& entries);

// What the picker gave back.
struct PickedDate {
    enum class Outcome { Cancelled, Picked, Cleared };
    Outcome outcome = Outcome::Cancelled;
    QDate date; // Picked
};

struct PickOptions {
    QDate shown;                               // the date it opens on; today when invalid
    QDate maximum = FrenchDates::latestDate(); // today for a date that cannot lie ahead
    bool clearable = false;                    // "EFFACER" empties an optional field
};

// The date picker ("Choisir une date", named datePicker): a typed line (dateTyped) over the calendar
// (calendar, 1 January 1900 to the maximum), then "ANNULER", "EFFACER" where clearable, and "OK". The typed
// line and the calendar follow each other; Enter in the typed line takes its date or says why not
// (dateMessage), Enter anywhere else (the calendar, its year box, a button) takes the date the calendar shows.
PickedDate pickDate(QWidget* parent, const PickOptions& options = {});

// The date entry on a form's line edit: a commit (Enter, the field left) writes eight typed digits with their
// slashes and says under the field what is wrong with it; the picker opens on the field's date.
class DateEntry : public QObject {
    Q_OBJECT
public:
    DateEntry(FieldEdit* edit, FrenchDates::Entry entry, bool pastOnly, bool clearable);
    // The message for the text the field holds now ("" when it passes).
    QString problem() const;
    // Opens the picker on the field's date and writes what the agent picks (or clears).
    void pick();

Q_SIGNALS:
    // The agent settled a value: typed then Enter or left, picked, cleared.
    void committed();
    // The agent picked or cleared the date in the picker.
    void picked();

private:
    void commit();
    FieldEdit* m_edit;
    FrenchDates::Entry m_entry;
    bool m_pastOnly;
    bool m_clearable;
};

} // namespace FormKit
