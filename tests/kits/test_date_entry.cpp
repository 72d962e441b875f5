// The one date entry of the forms: a date typed in the field (with or without its slashes) or in the picker,
// picked in the calendar that opens on the field's date, Enter in every part of the picker taking what it shows,
// an impossible or future date refused in French where it is typed, an optional date cleared.
#include "screen_test_base.h"
#include "test_registry.h"

#include "widgets/field_table.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace FormKit;

namespace {

enum class EntryHow {
    FieldEnter,    // typed in the field, then Enter
    FieldLeft,     // typed in the field, then the field left
    PickerTyped,   // typed in the picker's line, then Enter
    CalendarEnter, // Enter on the calendar's days
    CalendarArrow, // the Right key on the days, then Enter
    YearBoxEnter,  // the year typed in the calendar's year box, then Enter
    OkButton,      // "OK" pressed
    ClearButton,   // "EFFACER" pressed
    Escape,        // the picker closed by Escape
    Tap,           // a click in the field, then "OK"
};

// An optional date, a required date of an act (no later than today), a free "Né le (ou année)" with its
// calendar.
struct DateHost {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Form* form = nullptr;
    DateHost() {
        auto* col = new QVBoxLayout(window.get());
        form = new Form(window.get(), Qt::darkGreen);
        FieldSpec optional = Specs::text("piece_date", "Délivrée le");
        optional.kind = Kind::Date;
        FieldSpec act = Specs::text("date_acte", "Date Acte");
        act.kind = Kind::Date;
        act.required = true;
        FieldSpec born = Specs::text("date_naissance", "Né le (ou année)");
        born.calendar = true;
        form->add({optional, act, born});
        for (const QString& key : form->keys())
            col->addWidget(form->widget(key));
        window->show();
    }
    QString message(const QString& key) const { return qobject_cast<FieldBox*>(form->widget(key))->error(); }
};

QString ddMMyyyy(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// What the picker showed and said while the test drove it.
struct PickerSeen {
    QDate openedOn;
    QString message; // the picker's refusal, "" when none
    bool clearable = false;
    bool stayedOpen = false; // a refused Enter left it open
};

void drivePicker(QDialog* d, EntryHow how, const QString& typed, PickerSeen* seen) {
    auto* calendar = d->findChild<QCalendarWidget*>("calendar");
    seen->openedOn = calendar->selectedDate();
    seen->clearable = d->findChild<QPushButton*>("clearButton") != nullptr;
    auto* line = d->findChild<QLineEdit*>("dateTyped");
    auto* days = calendar->findChild<QAbstractItemView*>("qt_calendar_calendarview");
    switch (how) {
    case EntryHow::PickerTyped:
        line->selectAll();
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
        break;
    case EntryHow::CalendarArrow:
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        break;
    case EntryHow::CalendarEnter:
        QTest::keyClick(days, Qt::Key_Return);
        break;
    case EntryHow::YearBoxEnter: {
        QTest::mouseClick(calendar->findChild<QToolButton*>("qt_calendar_yearbutton"), Qt::LeftButton);
        auto* year = calendar->findChild<QSpinBox*>("qt_calendar_yearedit");
        QVERIFY(year && year->isVisible());
        year->selectAll();
        QTest::keyClicks(year, typed);
        QTest::keyClick(year, Qt::Key_Return);
        break;
    }
    case EntryHow::OkButton:
    case EntryHow::Tap:
        d->findChild<QPushButton*>("okButton")->click();
        break;
    case EntryHow::ClearButton:
        QVERIFY(seen->clearable);
        d->findChild<QPushButton*>("clearButton")->click();
        break;
    case EntryHow::Escape:
        QTest::keyClick(d, Qt::Key_Escape);
        break;
    case EntryHow::FieldEnter:
    case EntryHow::FieldLeft:
        break;
    }
    seen->stayedOpen = d->isVisible();
    if (auto* said = d->findChild<QLabel*>("dateMessage"); said && said->isVisibleTo(d)) seen->message = said->text();
    if (d->isVisible()) d->reject();
}

} // namespace

class TestDateEntry : public ScreenTestBase {
    Q_OBJECT
private Q_SLOTS:
    void entry_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("before"); // what the field holds when the agent comes to it
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");   // what the field holds then
        QTest::addColumn<QString>("message"); // under the field
        QTest::addColumn<QDate>("openedOn");  // the picker's first date (invalid: no picker)
        QTest::addColumn<QString>("refusal"); // what the picker said, left open
        const QDate today = QDate::currentDate();
        const QString tomorrow = ddMMyyyy(today.addDays(1));
        const QString invalid = FrenchDates::kDateInvalide;
        const QString future = FrenchDates::kDateFuture;
        const auto row = [](const char* tag, const char* key, const QString& before, EntryHow how, const QString& typed,
                            const QString& after, const QString& message, const QDate& openedOn,
                            const QString& refusal = {}) {
            QTest::newRow(tag) << key << before << int(how) << typed << after << message << openedOn << refusal;
        };
        // Typed in the field.
        row("field, slashes, Enter", "piece_date", "", EntryHow::FieldEnter, "15/03/2020", "15/03/2020", "", {});
        row("field, no slashes, Enter", "piece_date", "", EntryHow::FieldEnter, "15032020", "15/03/2020", "", {});
        row("field, no slashes, left", "date_acte", "", EntryHow::FieldLeft, "05031985", "05/03/1985", "", {});
        row("field, impossible, kept and said", "piece_date", "", EntryHow::FieldLeft, "31/04/2019", "31/04/2019",
            invalid, {});
        row("field, impossible digits kept", "piece_date", "", EntryHow::FieldEnter, "29022025", "29022025", invalid,
            {});
        row("field, before 1900", "piece_date", "", EntryHow::FieldEnter, "31/12/1899", "31/12/1899", invalid, {});
        row("field, an act tomorrow", "date_acte", "", EntryHow::FieldLeft, tomorrow, tomorrow, future, {});
        row("field, a document's date tomorrow", "piece_date", "", EntryHow::FieldLeft, tomorrow, tomorrow, "", {});
        row("free field, a year", "date_naissance", "", EntryHow::FieldLeft, "1985", "1985", "", {});
        row("free field, no slashes", "date_naissance", "", EntryHow::FieldLeft, "12051990", "12/05/1990", "", {});
        row("free field, impossible", "date_naissance", "", EntryHow::FieldLeft, "31/04/2015", "31/04/2015", invalid,
            {});
        row("free field, lying ahead", "date_naissance", "", EntryHow::FieldLeft, "12/05/2030", "12/05/2030", future,
            {});
        // Picked.
        row("picker opens on today, OK", "piece_date", "", EntryHow::OkButton, "", ddMMyyyy(today), "", today);
        row("picker opens on the field's date, Enter on the days", "piece_date", "05/03/2024", EntryHow::CalendarEnter,
            "", "05/03/2024", "", QDate(2024, 3, 5));
        row("picker, a day further, Enter", "piece_date", "05/03/2024", EntryHow::CalendarArrow, "", "06/03/2024", "",
            QDate(2024, 3, 5));
        row("picker, a year typed in its box, Enter", "piece_date", "05/03/2024", EntryHow::YearBoxEnter, "1985",
            "05/03/1985", "", QDate(2024, 3, 5));
        row("picker opens on a slashless date", "date_naissance", "12/05/1990", EntryHow::OkButton, "", "12/05/1990",
            "", QDate(1990, 5, 12));
        row("picker opens on today for a year", "date_naissance", "1985", EntryHow::OkButton, "", ddMMyyyy(today), "",
            today);
        row("picker, typed with slashes, Enter", "piece_date", "", EntryHow::PickerTyped, "15/03/2020", "15/03/2020",
            "", today);
        row("picker, typed without slashes, Enter", "piece_date", "", EntryHow::PickerTyped, "15032020", "15/03/2020",
            "", today);
        row("picker, impossible typed, refused", "piece_date", "05/03/2024", EntryHow::PickerTyped, "31042019",
            "05/03/2024", "", QDate(2024, 3, 5), invalid);
        row("picker, an act tomorrow, refused", "date_acte", "", EntryHow::PickerTyped, tomorrow, "", "", today,
            future);
        row("picker, cleared", "piece_date", "05/03/2024", EntryHow::ClearButton, "", "", "", QDate(2024, 3, 5));
        row("picker, Escape keeps the date", "piece_date", "05/03/2024", EntryHow::Escape, "", "05/03/2024", "",
            QDate(2024, 3, 5));
        row("picker opened by a tap", "piece_date", "05/03/2024", EntryHow::Tap, "", "05/03/2024", "",
            QDate(2024, 3, 5));
    }
    void entry() {
        QFETCH(QString, key);
        QFETCH(QString, before);
        QFETCH(int, how);
        QFETCH(QString, typed);
        QFETCH(QDate, openedOn);
        QFETCH(QString, refusal);
        DateHost host;
        FieldEdit* edit = host.form->text(key);
        QVERIFY(!edit->isReadOnly());
        host.form->setValue(key, before);
        QSignalSpy picked(host.form, &Form::picked);
        PickerSeen seen;
        const EntryHow h = EntryHow(how);
        if (h == EntryHow::FieldEnter || h == EntryHow::FieldLeft) {
            QTest::keyClicks(edit, typed);
            if (h == EntryHow::FieldEnter) {
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(edit, &out);
            }
        } else {
            Dialogs::answerNext([&](QDialog* d) { drivePicker(d, h, typed, &seen); });
            if (h == EntryHow::Tap) {
                QTest::mouseClick(edit, Qt::LeftButton);
            } else {
                QAction* calendar = nullptr;
                for (QAction* a : edit->actions())
                    if (a->objectName() == key + "Calendar") calendar = a;
                QVERIFY(calendar);
                calendar->trigger();
            }
            QTRY_COMPARE_WITH_TIMEOUT(Dialogs::pendingAnswers(), 0, 20000);
            QCoreApplication::processEvents();
            QCOMPARE(Dialogs::shownTitles(), QStringList{"Choisir une date"});
        }
        QTEST(edit->text(), "after");
        QTEST(host.message(key), "message");
        QCOMPARE(seen.openedOn, openedOn);
        QCOMPARE(seen.message, refusal);
        QCOMPARE(seen.stayedOpen, !refusal.isEmpty());
        // Only a field that is not required can be emptied from the picker.
        if (openedOn.isValid()) QCOMPARE(seen.clearable, !host.form->spec(key).required);
        const bool changedByPicker = openedOn.isValid() && refusal.isEmpty() && h != EntryHow::Escape;
        QCOMPARE(picked.count(), changedByPicker ? 1 : 0);
    }

    // The calendar's range, and the picker's cap on the date of an event.
    void pickerRange() {
        DateHost host;
        QDate minimum, maximum;
        Dialogs::answerNext([&](QDialog* d) {
            auto* calendar = d->findChild<QCalendarWidget*>("calendar");
            minimum = calendar->minimumDate();
            maximum = calendar->maximumDate();
            d->reject();
        });
        for (QAction* a : host.form->text("date_acte")->actions())
            if (a->objectName() == "date_acteCalendar") a->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(Dialogs::pendingAnswers(), 0, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(minimum, QDate(1900, 1, 1));
        QCOMPARE(maximum, QDate::currentDate());
    }

    // What validate() says of a date left as it came (a stored impossible date, an ISO text never converted).
    void validateJudgesTheDates_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored impossible") << "piece_date"
                                           << "2019-04-31" << FrenchDates::kDateInvalide;
        QTest::newRow("real") << "piece_date"
                              << "05/03/2024"
                              << "";
        QTest::newRow("required and empty") << "date_acte"
                                            << ""
                                            << "Requis";
        QTest::newRow("free bare year") << "date_naissance"
                                        << "1985"
                                        << "";
        QTest::newRow("free impossible") << "date_naissance"
                                         << "30/02/2012" << FrenchDates::kDateInvalide;
    }
    void validateJudgesTheDates() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        DateHost host;
        host.form->setValue("date_acte", "05/03/2024");
        host.form->setValue(key, value);
        QCOMPARE(host.form->validate(), message.isEmpty());
        QCOMPARE(host.message(key), message);
        // A document asks only for real dates: an empty required one is no concern of it.
        QCOMPARE(host.form->validateEntries(), message.isEmpty() || message == "Requis");
    }
};

VELTARO_TEST_MAIN(TestDateEntry)
#include "test_date_entry.moc"
