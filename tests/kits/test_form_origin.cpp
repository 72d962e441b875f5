// What each field of the form kit was filled with: an untouched field is sent as it came, byte for byte, a typed
// one under its rules (re-cased), a field typed back to its text is untouched again, a load is no change, and an
// accepted save becomes what later edits are judged against.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "services/text_utils.h"
#include "widgets/field_table.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The focus moved to the field, as the agent's click or tab moves it (the one it leaves hears its blur).
bool focusOn(QLineEdit* e) {
    if (!QTest::qWaitForWindowActive(e->window())) return false;
    e->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([e] { return e->hasFocus(); }, 20000);
}

// A correction's form: a name re-cased, a name keeping its blanks, a place, a choice and a tick.
struct OriginForm {
    QWidget owner;
    FormKit::Form* form;
    explicit OriginForm(FormKit::Mode mode = FormKit::Mode::Correction) {
        form = new FormKit::Form(&owner, Qt::black, mode);
        using namespace FormKit::Specs;
        form->add({text("nom_prenoms", "Nom", {}, {}, true),
                   text("nom_blancs", "Nom", {}, {}, TextUtils::Recase::KeepBlanks), text("lieu", "Lieu"),
                   choice("sexe", "Sexe", {}, {"Masculin", "Féminin"}), tick("decede", "Décédé")});
        owner.show();
        owner.activateWindow();
    }
    void load(const QString& name) {
        form->setValues({{"nom_prenoms", name},
                         {"nom_blancs", name},
                         {"lieu", " Ouagadougou "},
                         {"sexe", "Inconnu"},
                         {"decede", "true"}});
    }
};

QString recasedName(const QString& text) {
    return TextUtils::recased(TextUtils::Recase::Name, text).value_or(text);
}

const QStringList kStoredNames{"DA SILVA Maria",    "de SOUZA Marc",       "KABORÉ née OUÉDRAOGO Awa",
                               "McKENZIE Paul",     "SAWADOGO  dit Yamba", "SAWADOGO dit Yamba Paul",
                               "van der BERG Hans", " OUÉDRAOGO Awa "};

} // namespace

class TestFormOrigin : public ScreenTestBase, public ScreenKit {
    Q_OBJECT
private Q_SLOTS:
    void init() { ProcessState::reset(); }

    void snapshotSendsUntouchedFieldsAsLoaded_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("way");
        for (const QString& stored : kStoredNames)
            for (const char* way : {"untouched", "typed in lower case", "typed then set back", "focus passed"})
                QTest::addRow("%s / %s", qPrintable(stored), way) << stored << QString(way);
    }
    void snapshotSendsUntouchedFieldsAsLoaded() {
        QFETCH(QString, stored);
        QFETCH(QString, way);
        OriginForm f;
        f.load(stored);
        QWidget* page = &f.owner;
        QVERIFY(!f.form->isChanged());
        const QString lower = stored.toLower();
        if (way != "untouched" && way != "focus passed") {
            typeOver(page, "nom_prenoms", lower);
            typeOver(page, "nom_blancs", lower);
        }
        if (way == "typed then set back") {
            typeOver(page, "nom_prenoms", stored);
            typeOver(page, "nom_blancs", stored);
        }
        if (way == "focus passed") {
            // Leaving an untouched name does not re-case it.
            QVERIFY(focusOn(edit(page, "nom_prenoms")));
            QVERIFY(focusOn(edit(page, "nom_blancs")));
            QVERIFY(focusOn(edit(page, "lieu")));
        }
        const bool typed = way == "typed in lower case";
        const QString sentName = typed ? recasedName(lower) : stored;
        const QString sentBlanks =
            typed ? TextUtils::recased(TextUtils::Recase::KeepBlanks, lower).value_or(lower) : stored;
        QCOMPARE(f.form->isChanged("nom_prenoms"), typed && sentName != stored);
        const FormKit::Values sent = f.form->snapshot();
        QCOMPARE(sent.value("nom_prenoms"), sentName);
        QCOMPARE(sent.value("nom_blancs"), sentBlanks);
        // What the snapshot sends is what the screen shows: untouched names are not rewritten on screen.
        QCOMPARE(edit(page, "nom_prenoms")->text(), sentName);
        QCOMPARE(edit(page, "nom_blancs")->text(), sentBlanks);
        QCOMPARE(sent.value("lieu"), QString(" Ouagadougou "));
        QCOMPARE(sent.value("sexe"), QString("Inconnu"));
        QCOMPARE(sent.value("decede"), QString("true"));
        QCOMPARE(f.form->isChanged(), typed && (sentName != stored || sentBlanks != stored));
        QCOMPARE(f.form->origin("nom_prenoms"), stored);
    }

    // Each kind of field is changed while it differs from its origin, whoever changed it, and unchanged once set
    // back; the load itself is no change, even to whoever hears of it.
    void changedFollowsTheOrigin_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("other");
        QTest::newRow("text") << "lieu"
                              << "Koudougou";
        QTest::newRow("blanks around are a change outside names") << "lieu"
                                                                  << "Ouagadougou";
        QTest::newRow("held choice outside the entries") << "sexe"
                                                         << "Féminin";
        QTest::newRow("tick") << "decede"
                              << "false";
    }
    void changedFollowsTheOrigin() {
        QFETCH(QString, key);
        QFETCH(QString, other);
        OriginForm f;
        QStringList heardChanged;
        connect(f.form, &FormKit::Form::valueChanged, f.form, [&](const QString& k) {
            if (f.form->isChanged(k)) heardChanged << k;
        });
        QSignalSpy heard(f.form, &FormKit::Form::valueChanged);
        f.load("DA SILVA Maria");
        QVERIFY(heard.count() >= 5);
        QCOMPARE(heardChanged, QStringList());
        const QString loaded = f.form->origin(key);
        f.form->setValue(key, other);
        QVERIFY(f.form->isChanged(key));
        QCOMPARE(f.form->changedKeys(), QStringList{key});
        QCOMPARE(f.form->snapshot().value(key), other);
        f.form->setValue(key, loaded);
        QVERIFY(!f.form->isChanged());
        QCOMPARE(f.form->snapshot().value(key), loaded);
    }

    // After an accepted save what was sent is the origin: typing the old text again is a change.
    void markSavedMakesTheSentValuesTheOrigin() {
        OriginForm f;
        QWidget* page = &f.owner;
        f.load("de SOUZA Marc");
        typeOver(page, "nom_prenoms", "zongo issa");
        typeOver(page, "lieu", "Bobo");
        const FormKit::Values sent = f.form->snapshot();
        QCOMPARE(sent.value("nom_prenoms"), QString("ZONGO Issa"));
        QVERIFY(f.form->isChanged());
        // A step sent the name only: the place stays a change.
        f.form->markSaved({{"nom_prenoms", sent.value("nom_prenoms")}});
        QCOMPARE(f.form->changedKeys(), QStringList{"lieu"});
        f.form->markSaved();
        QVERIFY(!f.form->isChanged());
        QCOMPARE(f.form->origin("lieu"), QString("Bobo"));
        typeOver(page, "nom_prenoms", "de SOUZA Marc");
        QVERIFY(f.form->isChanged("nom_prenoms"));
        QCOMPARE(f.form->snapshot().value("nom_prenoms"), recasedName("de SOUZA Marc"));
    }

    // A new act's form loads nothing: what is typed is re-cased, when the field is left and at the snapshot.
    void newActNamesAreRecasedAsTyped() {
        OriginForm f(FormKit::Mode::New);
        QWidget* page = &f.owner;
        typeOver(page, "nom_prenoms", "kaboré née ouédraogo awa");
        QVERIFY(f.form->isChanged());
        QCOMPARE(f.form->snapshot().value("nom_prenoms"), recasedName("kaboré née ouédraogo awa"));
        QCOMPARE(edit(page, "nom_prenoms")->text(), recasedName("kaboré née ouédraogo awa"));
        QVERIFY(focusOn(edit(page, "nom_blancs")));
        typeOver(page, "nom_blancs", "sawadogo  dit yamba");
        QVERIFY(focusOn(edit(page, "lieu")));
        QCOMPARE(edit(page, "nom_blancs")->text(),
                 *TextUtils::recased(TextUtils::Recase::KeepBlanks, "sawadogo  dit yamba"));
    }
};

VELTARO_TEST_MAIN(TestFormOrigin)
#include "test_form_origin.moc"
