// Every screen with a date or an hour field, through the save or update the agent presses (rows:
// support/screen_requests.h): an impossible date or hour, and a date of an event after today, are refused in
// French under the field with nothing sent; a real one is sent as it always was.
#include "held_requests.h"
#include "test_registry.h"

#include "widgets/field_table.h"

#include <QPushButton>
#include <QTest>

namespace {

using FrenchDates::Entry;

enum class RefusalVariant { Impossible, Future, Real };

// The rows whose save or update the agent presses; a step certificate's first step as a row of its own (the
// row of the screen sends its last step).
QList<ScreenRequests::Request> refusalRows() {
    using ScreenRequests::Kind;
    QList<ScreenRequests::Request> out;
    for (const ScreenRequests::Request& r : ScreenRequests::registerForms() + ScreenRequests::certificates())
        if (r.kind == Kind::Outcome && !r.name.contains(QLatin1String("deletion"))) out << r;
    const auto firstStep = [](const char* name, const char* screen, const char* script, void (*fill)(QWidget*)) {
        ScreenRequests::Request r{QStringLiteral("certificates"), QString::fromLatin1(name),
                                  QString::fromLatin1(screen),    {},
                                  QString::fromLatin1(script),    Kind::Outcome};
        r.send = [fill](QWidget* page) {
            fill(page);
            ScreenKit::press(page, "saveButton");
        };
        return r;
    };
    out << firstStep("non-divorce, first step", "CertificatNonDivorcePage", "save_non_divorceE1.php",
                     CertificateRows::fillNonDivorceStep1)
        << firstStep("collective life, first step", "CertificatVieCollectifPage", "save_vie_collectifE1.php",
                     CertificateRows::fillCollectiveHead)
        << firstStep("family booklet, first step", "ExtraitLivretFamillePage", "save_extrait_livretE1.php",
                     CertificateRows::fillLivretStep1);
    // The booklet's wives and children: a card added on their step, its dates judged with it.
    const auto addCard = [](QWidget* page) {
        for (QPushButton* b : page->findChildren<QPushButton*>(QStringLiteral("addRowButton")))
            if (b->isVisibleTo(page)) ScreenKit::tap(b);
    };
    const ScreenRequests::Answers steps{{"save_extrait_livretE1.php", R"({"status":"success","id_acte":59})"},
                                        {"save_extrait_livretE2.php", R"({"status":"success"})"}};
    ScreenRequests::Request wife{QStringLiteral("certificates"),
                                 QStringLiteral("family booklet, a wife"),
                                 QStringLiteral("ExtraitLivretFamillePage"),
                                 {},
                                 QStringLiteral("save_extrait_livretE2.php"),
                                 Kind::Outcome};
    wife.send = ScreenRequests::throughSteps({CertificateRows::fillLivretStep1, addCard});
    wife.answers = steps;
    ScreenRequests::Request child = wife;
    child.name = QStringLiteral("family booklet, a child");
    child.script = QStringLiteral("save_extrait_livretE3.php");
    child.send = ScreenRequests::throughSteps({CertificateRows::fillLivretStep1, {}, addCard});
    out << wife << child;
    return out;
}

// What the field's text must read as, as the form judges it; none for other fields.
std::optional<Entry> refusalEntryOf(const FormKit::FieldSpec& s) {
    if (s.entry) return s.entry;
    if (s.kind == FormKit::Kind::Date) return Entry::Date;
    if (s.calendar) return Entry::DateOrYear;
    return std::nullopt;
}

struct RefusalProbe {
    QString text;     // "" = the variant does not apply
    QString message;  // under the field; "*" = any refusal in French
    QStringList sent; // for a real value: what the body may hold under the field's key
};

RefusalProbe refusalProbe(const QString& key, Entry entry, RefusalVariant v) {
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString nextYear = QString::number(QDate::currentDate().year() + 1);
    switch (entry) {
    case Entry::Date:
    case Entry::DateOrYear:
        if (v == RefusalVariant::Impossible) return {QStringLiteral("31/04/2019"), FrenchDates::kDateInvalide};
        if (v == RefusalVariant::Future)
            return FrenchDates::pastOnly(key) ? RefusalProbe{tomorrow, FrenchDates::kDateFuture} : RefusalProbe{};
        return {QStringLiteral("05/03/2020"), {}, {QStringLiteral("05/03/2020"), QStringLiteral("2020-03-05")}};
    case Entry::Hour:
        if (v == RefusalVariant::Impossible) return {QStringLiteral("25:70"), FrenchDates::kHeureInvalide};
        if (v == RefusalVariant::Future) return {};
        return {QStringLiteral("14:30"), {}, {QStringLiteral("14:30")}};
    case Entry::EventDay:
        if (v == RefusalVariant::Impossible) return {QStringLiteral("32"), QStringLiteral("*")};
        // A day alone is the event's month's business (the death form wants the month with it).
        return {};
    case Entry::EventYear:
        if (v == RefusalVariant::Impossible) return {};
        if (v == RefusalVariant::Future) return {nextYear, FrenchDates::kDateFuture};
        return {QStringLiteral("2020"), {}, {}};
    }
    return {};
}

} // namespace

class TestDateRefusals : public HeldRequestsTestBase {
    Q_OBJECT

    // The button the row's send pressed last: the one the agent presses again (a tabbed form keeps it on its
    // bottom bar, shown on some tabs only).
    static QAbstractButton* sendButton(QWidget* page) {
        for (const char* name : {"updateButton", "saveButton"})
            for (QAbstractButton* b : page->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
                if (b->isEnabled()) return b;
        return nullptr;
    }
    static bool settled(QWidget* page) {
        if (Pending::busy(page)) return false;
        if (auto* f = qobject_cast<FormKit::FormPage*>(page); f && f->isLoading()) return false;
        if (auto* c = qobject_cast<Certificate::CertificateFrame*>(page); c && c->isLoading()) return false;
        return true;
    }

private Q_SLOTS:
    void field_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("variant");
        const QList<ScreenRequests::Request> rows = refusalRows();
        for (int i = 0; i < rows.size(); ++i)
            for (const auto& [v, name] :
                 QList<QPair<RefusalVariant, const char*>>{{RefusalVariant::Impossible, "impossible"},
                                                           {RefusalVariant::Future, "future"},
                                                           {RefusalVariant::Real, "real"}})
                QTest::newRow(qPrintable(rows.at(i).name + QStringLiteral(", ") + QLatin1String(name))) << i << int(v);
    }
    void field() {
        QFETCH(int, row);
        QFETCH(int, variant);
        const ScreenRequests::Request r = refusalRows().at(row);
        FakeServer& server = heldServer();
        for (const auto& [script, body] : r.answers)
            server.setJsonText(script, body);
        QPointer<QWidget> page = ScreenFactory::create(r.screen, r.args);
        QVERIFY(page);
        nav()->open(page);
        QVERIFY(QTest::qWaitFor([&page] { return !page || settled(page); }, 20000));
        QVERIFY(waitForNetworkIdle());
        // Refused, the screen stays as it was for the next try (a correction loaded by the script it updates with
        // has its load behind it).
        server.setJsonText(r.script, R"({"status":"error","message":"Refusé par le test"})");
        server.clearRequests();
        r.send(page);
        RETURN_IF_FAILED();
        QTRY_COMPARE_WITH_TIMEOUT(server.count(r.script), 1, 20000);
        QVERIFY(QTest::qWaitFor([&page] { return settled(page); }, 20000));
        QVERIFY(waitForNetworkIdle());
        QAbstractButton* press = sendButton(page);
        QVERIFY(press);

        const bool steps = qobject_cast<Certificate::CertificateFrame*>(page) != nullptr;
        int probed = 0;
        for (FormKit::Form* form : page->findChildren<FormKit::Form*>()) {
            for (const QString& key : form->keys()) {
                const FormKit::FieldSpec& spec = form->spec(key);
                const std::optional<Entry> entry = refusalEntryOf(spec);
                FormKit::FieldEdit* edit = form->text(key);
                if (!entry || !edit || edit->isReadOnly()) continue;
                // A certificate sends the fields of the step it shows; a register form all of its fields.
                if (steps && !form->widget(key)->isVisibleTo(page)) continue;
                const RefusalProbe p = refusalProbe(key, *entry, RefusalVariant(variant));
                if (p.text.isEmpty()) continue;
                ++probed;
                const QString kept = form->value(key);
                const int before = server.count(r.script);
                form->setValue(key, p.text);
                ScreenKit::tap(press);
                QVERIFY(QTest::qWaitFor([&page] { return settled(page); }, 20000));
                QVERIFY(waitForNetworkIdle());
                const QString said = qobject_cast<FormKit::FieldBox*>(form->widget(key))->error();
                const QString where = r.name + QStringLiteral(": ") + key + QStringLiteral(" = ") + p.text;
                if (p.message.isEmpty()) {
                    QVERIFY2(said.isEmpty(), qPrintable(where + " said " + said));
                    QTRY_VERIFY2_WITH_TIMEOUT(server.count(r.script) == before + 1, qPrintable(where + " not sent"),
                                              20000);
                    const QString body = server.last(r.script).field(key);
                    if (!p.sent.isEmpty() && !body.isNull())
                        QVERIFY2(p.sent.contains(body), qPrintable(where + " sent as " + body));
                } else {
                    QCOMPARE(server.count(r.script), before);
                    if (p.message == u"*")
                        QVERIFY2(!said.isEmpty(), qPrintable(where + " refused in silence"));
                    else
                        QVERIFY2(said == p.message, qPrintable(where + " said \"" + said + "\""));
                }
                form->setValue(key, kept);
                QVERIFY(QTest::qWaitFor([&page] { return settled(page); }, 20000));
            }
        }
        if (probed == 0) QSKIP("no field this variant applies to");
    }
};

VELTARO_TEST_MAIN(TestDateRefusals)
#include "test_date_refusals.moc"
