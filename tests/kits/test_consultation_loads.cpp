// The three consultations (birth, marriage, death) after a load that was refused, failed or stopped part-way:
// every field shows only what the load read, the others stay empty (no new act's default, date or hint), and
// the documents stay off.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "machinery/screen_factory.h"
#include "screens/registres/form_page.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// One consultation's case: the screen's factory name, the argument name its row is passed under,
// and the script whose answer the test sets and whose requests it counts.
struct Consultation {
    QString screen;
    QString argument;
    QJsonObject row;
    QString script;
    // A stored act whose reading stops at its second shown member, and what is shown of it then.
    QJsonObject partial;
    // Entries read "key=text" and follow the order of the form's keys, not that of the JSON,
    // because the test compares whole lists.
    QStringList partialShown;
};

// A name other than "birth" or "death" gets the marriage case.
Consultation consultation(const QString& which) {
    // The list in date_acte stands where text is expected and stops the reading. The name, sex and
    // month listed after it are well formed, so showing one of them would break the comparison.
    if (which == "birth")
        return {"ImprNaissancePage",
                "naissanceData",
                {{"id_sql", "12"}},
                "sync_naissance.php",
                {{"id_naissance", 12},
                 {"identifiant_acte", "0012/2025"},
                 {"type_acte", "Jugement"},
                 {"date_acte", QJsonArray{"2025-01-02"}},
                 {"nom_prenoms", "OUÉDRAOGO Awa"},
                 {"sexe", "F"},
                 {"mois_naissance", "Mars"},
                 {"pere_decede", 1}},
                {"type_acte=Jugement", "identifiant_acte=0012/2025"}};
    // Here the act's number is the spoilt member, so type_acte is the one field expected to show.
    if (which == "death")
        return {"ImprDecesPage",
                "decesData",
                {{"id_sql", "41"}},
                "sync_deces.php",
                {{"id_deces", 41},
                 {"type_acte", "Jugement"},
                 {"identifiant_acte", QJsonArray{"0041/2025"}},
                 {"sexe", "f"},
                 {"mois_deces", "Mars"},
                 {"situation_matrimoniale", "Marié"},
                 {"pere_decede", 1}},
                {"type_acte=Jugement"}};
    // The row carries its id as a number, where the other two carry text; num_registre is the
    // spoilt member.
    return {"ImprMariagePage",
            "mariageData",
            {{"id_mariage", 42}},
            "get_mariage.php",
            {{"id_mariage", 42},
             {"identifiant_acte", "0042/2023"},
             {"num_registre", QJsonArray{"7"}},
             {"regime_matrimonial", "Monogamie biens communs"},
             {"temoin_epoux_sexe", "F"},
             {"officier_qualite", "Officier d'Etat Civil"}},
            {"identifiant_acte=0042/2023"}};
}

// What a consultation field shows: its text (a hint in brackets), a tick's tag while it shows.
QString shownText(QWidget* page, FormKit::Form* form, const QString& key) {
    // A hint counts as shown text: an empty field with the hint "X" gives " [X]", which is not
    // empty and so fails the test.
    if (QLineEdit* e = form->text(key))
        return e->text() + (e->placeholderText().isEmpty() ? QString() : " [" + e->placeholderText() + "]");
    QWidget* w = form->widget(key);
    // Visibility is taken relative to the page, so a tag counts by its own state and that of its
    // parents below the page, whether or not the page itself is on screen.
    if (auto* tag = qobject_cast<QLabel*>(w)) return tag->isVisibleTo(page) ? tag->text() : QString();
    if (auto* lines = w->findChild<QPlainTextEdit*>()) return lines->toPlainText();
    // An unknown kind of widget yields a non-empty text, so it fails the comparison instead of
    // passing unread.
    return "<" + key + ": no text>";
}

} // namespace

class TestConsultationLoads : public ScreenTestBase {
    Q_OBJECT
private Q_SLOTS:
    void fieldsShowOnlyWhatWasRead_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("outcome");
        for (const char* which : {"birth", "marriage", "death"})
            for (const char* outcome : {"refused", "failed", "partial"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(which, outcome))) << which << outcome;
    }
    void fieldsShowOnlyWhatWasRead() {
        QFETCH(QString, which);
        QFETCH(QString, outcome);
        const Consultation c = consultation(which);
        AdminWorld w;
        // Three kinds of bad answer: readable JSON with an error status, a body that is not JSON,
        // and a success whose data holds one spoilt member. Each is set before the screen is
        // created, so that its load meets it.
        if (outcome == "refused")
            w.server.setJsonText(c.script, R"({"status":"error","message":"Acte introuvable"})");
        else if (outcome == "failed")
            w.server.setJsonText(c.script, "<html>Erreur interne</html>");
        else
            w.server.setJsonText(c.script,
                                 QJsonDocument(QJsonObject{{"status", "success"}, {"data", c.partial}}).toJson());
        auto* page = qobject_cast<FormKit::FormPage*>(ScreenFactory::create(c.screen, {{c.argument, c.row}}));
        QVERIFY(page);
        w.nav.open(page);
        ScreenKit::waitLoaded(page);
        QCOMPARE(w.server.count(c.script), 1);
        auto* form = page->findChild<FormKit::Form*>();
        QVERIFY(form);
        QCOMPARE(form->mode(), FormKit::Mode::Consultation);
        // Without this floor, a form with no keys would leave the list empty and pass the refused
        // and failed rows with nothing checked.
        QVERIFY(form->keys().size() >= 30);
        QStringList shown;
        for (const QString& key : form->keys()) {
            const QString text = shownText(page, form, key);
            if (!text.isEmpty()) shown << key + "=" + text;
        }
        // For "death, partial" the list must be exactly "type_acte=Jugement"; for refused and
        // failed it must be empty.
        QCOMPARE(shown, outcome == "partial" ? c.partialShown : QStringList());
        // A partial reading counts as not loaded too, even though some of its fields show.
        QVERIFY(!page->isLoaded());
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
        for (const char* name : {"extraitButton", "copieButton"})
            QVERIFY2(!ScreenKit::button(page, name)->isEnabled(), name);
    }
};

VELTARO_TEST_MAIN(TestConsultationLoads)
#include "test_consultation_loads.moc"
