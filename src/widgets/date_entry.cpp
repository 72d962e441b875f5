/*
 * Lets a French date be typed or picked for a form's line edit, and gives back one checked result.
 * A DateEntry hangs on the edit: Enter or leaving the field normalises the text and emits
 * committed(), while pick() runs the modal pickDate() and writes its outcome into the same edit.
 * Inside the picker a typed line and a calendar mirror each other, with the calendar's selected
 * date as the value finally returned. Typed text reaches that calendar only after refusal() has
 * passed it, and EnterTakes routes the Enter key so that no pending typing is lost.
 */
#include "widgets/date_entry.h"

#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/field_table.h"
#include "widgets/theme.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

namespace FormKit {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");

// Enter anywhere in the picker: the typed line takes its own date, the year box its year, the rest the
// calendar's date. The dialog's default button would close it before the year box or the calendar has
// taken what the agent typed.
class EnterTakes : public QObject {
public:
    EnterTakes(QDialog* dialog, QLineEdit* typed, QCalendarWidget* calendar, std::function<bool()> takeTyped)
        : QObject(dialog), m_dialog(dialog), m_typed(typed), m_calendar(calendar), m_takeTyped(std::move(takeTyped)) {}

protected:
    // Returning true consumes the key, so neither the default button nor the calendar acts on the
    // same Enter. A refused typed date is consumed as well, which keeps the picker open with its
    // message. Other keys pass through untouched.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (watched == m_typed) {
            if (m_takeTyped()) m_dialog->accept();
            return true;
        }
        // The key reaches the line edit inside the year box rather than the box itself, so the
        // parents are climbed until the spin box is met. With focus elsewhere the climb finds none
        // and the selected date is accepted as it stands.
        for (QObject* o = watched; o; o = o->parent()) {
            auto* year = qobject_cast<QSpinBox*>(o);
            if (!year || !year->objectName().startsWith(QLatin1String("qt_calendar_year"))) continue;
            // The box may still hold text it has not turned into a value; without this call
            // value() could return the former year.
            year->interpretText();
            const QDate shown = m_calendar->selectedDate();
            // Shifting by the difference keeps day and month where the new year has them:
            // 29/02/2024 with 2023 typed moves by -1 year and gives 28/02/2023. The bound then
            // brings a result outside the calendar's range back to its nearest end.
            const QDate moved = shown.addYears(year->value() - shown.year());
            m_calendar->setSelectedDate(qBound(m_calendar->minimumDate(), moved, m_calendar->maximumDate()));
            break;
        }
        m_dialog->accept();
        return true;
    }

private:
    QDialog* m_dialog;
    QLineEdit* m_typed;
    QCalendarWidget* m_calendar;
    std::function<bool()> m_takeTyped;
};

// Why a typed date cannot be taken ("" when it can).
QString refusal(const QString& text, const QDate& maximum) {
    const std::optional<QDate> date = FrenchDates::readTyped(text);
    if (!date || *date < FrenchDates::earliestDate() || *date > FrenchDates::latestDate())
        return FrenchDates::kDateInvalide;
    if (*date > maximum) return FrenchDates::kDateFuture;
    return {};
}
} // namespace

// Blocks in Dialogs::exec() until the dialog closes, which is why the lambdas below may capture
// locals by reference. Widgets are children of the dialog on the stack and go with it.
PickedDate pickDate(QWidget* parent, const PickOptions& options) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("datePicker"));
    dialog.setWindowTitle(QStringLiteral("Choisir une date"));
    auto* col = new QVBoxLayout(&dialog);
    auto* typed = new QLineEdit(&dialog);
    typed->setObjectName(QStringLiteral("dateTyped"));
    typed->setPlaceholderText(QStringLiteral("JJ/MM/AAAA"));
    col->addWidget(typed);
    auto* message = new QLabel(&dialog);
    message->setObjectName(QStringLiteral("dateMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::error.name()));
    message->hide();
    col->addWidget(message);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    // Its own editor, opened by a digit typed on the days, misreads a typed date: the typed line stands for it.
    calendar->setDateEditEnabled(false);
    // The caller's maximum can only narrow the range. The same value limits the calendar and
    // refusal(), so a date that passes one is selectable in the other.
    const QDate maximum = qMin(options.maximum, FrenchDates::latestDate());
    calendar->setDateRange(FrenchDates::earliestDate(), maximum);
    const QDate start = options.shown.isValid() ? options.shown : QDate::currentDate();
    // A field may hold a date outside the range; the picker then opens on the nearest end. For
    // instance, a date next year opens on today when today is the maximum.
    calendar->setSelectedDate(qBound(FrenchDates::earliestDate(), start, maximum));
    col->addWidget(calendar);
    typed->setText(calendar->selectedDate().toString(kFormat));

    const auto say = [message](const QString& text) {
        message->setText(text);
        message->setVisible(!text.isEmpty());
    };
    // Set while the typed line drives the calendar. selectionChanged is emitted inside
    // setSelectedDate(), and without the flag its handler would rewrite the line under the agent's
    // cursor, turning 01021990 into 01/02/1990 in the middle of an edit.
    bool fromTyping = false;
    // textEdited reports only the user's edits, so the setText() calls made from the calendar's
    // side do not come back here. An incomplete or refused text leaves the calendar where it was
    // and shows no message yet; the reason is given on Enter or OK.
    QObject::connect(typed, &QLineEdit::textEdited, &dialog, [&](const QString& text) {
        say(QString());
        if (!refusal(text, maximum).isEmpty()) return;
        fromTyping = true;
        calendar->setSelectedDate(*FrenchDates::readTyped(text));
        fromTyping = false;
    });
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, &dialog, [&] {
        if (fromTyping) return;
        typed->setText(calendar->selectedDate().toString(kFormat));
        say(QString());
    });
    // The typed line's date when it holds one the calendar takes; else it says why, and the picker stays.
    const auto takeTyped = [&]() {
        const QString why = refusal(typed->text(), maximum);
        say(why);
        if (!why.isEmpty()) return false;
        calendar->setSelectedDate(*FrenchDates::readTyped(typed->text()));
        return true;
    };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("ANNULER"), &dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    // EFFACER closes through accept() as OK does, so this flag alone tells an emptied field from a
    // picked date. It has to be tested before the Picked result is returned.
    bool cleared = false;
    if (options.clearable) {
        auto* clear = new QPushButton(QStringLiteral("EFFACER"), &dialog);
        clear->setObjectName(QStringLiteral("clearButton"));
        clear->setFlat(true);
        QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
            cleared = true;
            dialog.accept();
        });
        buttons->addWidget(clear);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // What the typed line holds counts while it has not been judged against the calendar.
        if (typed->text() != calendar->selectedDate().toString(kFormat) && !takeTyped()) return;
        dialog.accept();
    });
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    buttons->addWidget(ok);
    col->addLayout(buttons);

    // Comes after every widget is built, because findChildren() lists only those existing now; a
    // control added later would keep its own Enter handling. The filter installed last runs first,
    // so this one sees the key before the filters the calendar installed itself.
    auto* enter = new EnterTakes(&dialog, typed, calendar, takeTyped);
    dialog.installEventFilter(enter);
    for (QWidget* w : dialog.findChildren<QWidget*>())
        w->installEventFilter(enter);
    // With the whole date selected, the first key typed replaces it.
    typed->selectAll();
    typed->setFocus(Qt::OtherFocusReason);

    if (Dialogs::exec(&dialog) != QDialog::Accepted) return {};
    if (cleared) return {PickedDate::Outcome::Cleared, {}};
    return {PickedDate::Outcome::Picked, calendar->selectedDate()};
}

// Being a child of the edit, the entry cannot outlive it, so m_edit needs no guard. Enter followed
// by leaving the field runs commit() twice, so whoever listens to committed() must bear a repeat
// for the same text.
DateEntry::DateEntry(FieldEdit* edit, FrenchDates::Entry entry, bool pastOnly, bool clearable)
    : QObject(edit), m_edit(edit), m_entry(entry), m_pastOnly(pastOnly), m_clearable(clearable) {
    connect(edit, &QLineEdit::returnPressed, this, &DateEntry::commit);
    connect(edit, &FieldEdit::blurred, this, &DateEntry::commit);
}

QString DateEntry::problem() const {
    return FrenchDates::dateProblem(m_edit->text().trimmed(), m_entry, m_pastOnly);
}

// Rewrites 01021990 as 01/02/1990 before emitting, so a listener that calls problem() judges the
// final text. The text is set only when it differs, which spares needless change signals. A
// read-only field emits nothing.
void DateEntry::commit() {
    if (m_edit->isReadOnly()) return;
    const QString written = FrenchDates::withSlashes(m_edit->text());
    if (written != m_edit->text()) m_edit->setText(written);
    emit committed();
}

void DateEntry::pick() {
    PickOptions options;
    options.shown = FrenchDates::readTyped(m_edit->text()).value_or(QDate());
    if (m_pastOnly) options.maximum = QDate::currentDate();
    options.clearable = m_clearable;
    // The picker runs a nested event loop, during which the form, and this entry with it, may be
    // destroyed. No member may be touched after pickDate() until self has been checked.
    QPointer<DateEntry> self(this);
    const PickedDate picked = pickDate(m_edit, options);
    if (!self || picked.outcome == PickedDate::Outcome::Cancelled) return;
    m_edit->setText(picked.outcome == PickedDate::Outcome::Picked ? picked.date.toString(kFormat) : QString());
    // The local variable hides the signal of the same name, hence this->. The new text is already
    // in the field when either signal goes out, and picked() comes before committed().
    emit this->picked();
    emit committed();
}

// Fields whose key is not in the map keep the entry they had, and map keys that match no field are
// ignored.
void typedAs(QList<FieldSpec>& specs, const QHash<QString, FrenchDates::Entry>& entries) {
    for (FieldSpec& s : specs) {
        const auto it = entries.constFind(s.key);
        if (it != entries.constEnd()) s.entry = *it;
    }
}

} // namespace FormKit
