#pragma once
// The marriage act's fields, declared once for the new act, the correction (both on five tabs) and the
// consultation (five numbered sections): what differs between them (labels, captions, colours, the
// identifier's prefill, the date typed in parts or shown whole) is data.

#include "machinery/screen.h"
#include "screens/registres/form_tabs.h"
#include "services/marriage_loads.h"
#include "services/marriage_rules.h"
#include "widgets/field_table.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>

namespace MarriageForm {

enum class Screen { NewAct, Archive, Correction, Consultation };

// The screen's title and colours.
struct Look {
    QString title;
    QColor bar;    // title bar and tab bar
    QColor titles; // section titles
    QColor icons;  // the fields' icons
    FormKit::Mode mode;
};
Look look(Screen screen);

// The fields in screen order. `current` reads the form's values, for the checks that judge the date as a whole.
QList<FormKit::FieldSpec> fields(Screen screen, std::function<MarriageRules::Values()> current);
// "GÉNÉRAL", "ÉPOUX", "ÉPOUSE", "TÉMOINS", "VALIDATION" (the one with the bottom bar); the form's mode
// picks the lines of its screen.
QList<FormKit::Tab> tabs();
// The consultation's five sections.
QList<FormKit::Line> consultationLines();

// The read of the stored act `idMariage` (get_mariage.php), with the screen's readings.
Send::Request<MarriageLoads::Outcome> load(qint64 idMariage, const QList<FormLoad::Reading>& readings);

} // namespace MarriageForm
