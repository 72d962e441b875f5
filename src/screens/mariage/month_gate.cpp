/*
 * Switches the marriage document buttons on only for a loaded act with a recognised month, and
 * puts the reason on the page's load line when the month holds them back.
 */
#include "screens/mariage/month_gate.h"

#include "services/marriage_rules.h"

#include <QLabel>

namespace MarriageMonthGate {

bool allows(const FormKit::FormPage& page, const QString& month) {
    return page.isLoaded() && MarriageRules::monthNumber(month) > 0;
}

void apply(FormKit::FormPage& page, const QList<QPointer<FormKit::ActionButton>>& documents, const QString& month) {
    const bool on = allows(page, month);
    for (const QPointer<FormKit::ActionButton>& b : documents)
        if (b) b->setEnabled(on);
    if (!page.isLoaded()) return;
    // The kit's load line, which a completed load leaves hidden.
    if (auto* line = page.findChild<QLabel*>(QStringLiteral("loadError"))) {
        // Called again with a valid month, this clears and hides the line.
        line->setText(on ? QString() : kChooseMonth);
        line->setVisible(!on);
    }
}

} // namespace MarriageMonthGate
