// The names a register's correction or consultation loaded go back as they came: every name field of every such
// screen, left untouched, typed in lower case, or typed then set back. The update and every document send the
// untouched names byte for byte and the typed ones re-cased, the screen shows what was sent, and leaving asks
// only after a real change.
#include "pending_form_world.h"
#include "screen_test_base.h"
#include "test_registry.h"

#include "machinery/pending.h"
#include "screens/registres/form_tabs.h"
#include "services/text_utils.h"

#include <QJsonObject>
#include <QLabel>
#include <QTest>

using namespace PendingForms;

namespace {

// Official names as the registers hold them, which the re-casing of typed names would alter; none is part of
// another, re-cased or not.
const QStringList kStoredNames{"DA SILVA Maria",
                               "de SOUZA Marc",
                               "KABORÉ née OUÉDRAOGO Awa",
                               "McKENZIE Paul",
                               "SAWADOGO  dit Yamba",
                               "SAWADOGO dit Yamba Paul",
                               "van der BERG Hans",
                               "d'ALMEIDA Ali",
                               "SANOU épouse KONÉ Awa",
                               "DIALLO Mariam dite MAMOU",
                               "ZONGO dit le Vieux Salif",
                               "KY-ZERBO Jean",
                               "TRAORÉ  Fatou",
                               "NIKIÉMA Inès de la Croix"};

// One correction or consultation screen: how it opens, what it loads, what it updates.
struct StoredScreen {
    QString factory;
    ScreenArgs args;
    QString load;
    QJsonObject act;
    QString update; // "" for a consultation
};

const QMap<QString, StoredScreen>& storedScreens() {
    static const QMap<QString, StoredScreen> map{
        {"birth correction",
         {"ModNaissancePage",
          {{"naissanceData", QJsonObject{{"id", 99}, {"id_sql", 12}}}},
          "sync_naissance.php",
          storedBirth(),
          "sync_naissance.php"}},
        {"birth consultation",
         {"ImprNaissancePage",
          {{"naissanceData", QJsonObject{{"id", 99}, {"id_sql", 12}}}},
          "sync_naissance.php",
          storedBirth(),
          {}}},
        {"death correction",
         {"ModDecesPage",
          {{"decesData", QJsonObject{{"id_sql", 41}}}},
          "sync_deces.php",
          storedDeath(),
          "sync_deces.php"}},
        {"death consultation",
         {"ImprDecesPage", {{"decesData", QJsonObject{{"id_sql", 41}}}}, "sync_deces.php", storedDeath(), {}}},
        {"marriage correction",
         {"ModMariagePage", {{"mariageId", 17}}, "get_mariage.php", storedMarriage(), "update_mariage.php"}},
        {"marriage consultation",
         {"ImprMariagePage",
          {{"mariageData", QJsonObject{{"id_mariage", 17}}}},
          "get_mariage.php",
          storedMarriage(),
          {}}},
    };
    return map;
}

FormKit::Form* formOf(QWidget* page) {
    auto* form = page->findChild<FormKit::Form*>();
    if (!form) qFatal("no form on %s", qPrintable(page->objectName()));
    return form;
}

// The name fields the agent can type into: those the kit re-cases.
QStringList nameKeys(const FormKit::Form& form) {
    QStringList out;
    for (const QString& key : form.keys()) {
        const FormKit::FieldSpec& s = form.spec(key);
        if (s.kind == FormKit::Kind::Text && s.recase && !s.readOnly) out << key;
    }
    return out;
}

// A stored name for each name field, all different.
QHash<QString, QString> storedNamesFor(const QStringList& keys) {
    if (keys.size() > kStoredNames.size()) qFatal("more name fields than stored names");
    QHash<QString, QString> out;
    for (int i = 0; i < keys.size(); ++i)
        out.insert(keys.at(i), kStoredNames.at(i));
    return out;
}

struct NamesWorld : FormsWorld {
    // The screen opened over a stand-in list with its act holding `names`, once loaded.
    FormKit::FormPage* open(const StoredScreen& s, const QHash<QString, QString>& names) {
        QJsonObject act = s.act;
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            act.insert(it.key(), it.value());
        // A register that loads and updates through one script tells them by their method.
        const QByteArray load = loaded(act);
        server.setHandler(s.load, [load](const RecordedRequest& r) {
            return FakeServer::jsonText(r.method == "POST" ? kSuccess : load);
        });
        if (!s.update.isEmpty() && s.update != s.load) server.setJsonText(s.update, kSuccess);
        auto* page = qobject_cast<FormKit::FormPage*>(ScreenFactory::create(s.factory, s.args));
        if (!page) qFatal("no screen %s", qPrintable(s.factory));
        awaitPush(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000)) qFatal("still loading");
        return page;
    }
};

// The name fields of a register's screens (those its correction re-cases), read from a correction made and let
// go before its load.
QStringList namesOf(const QString& screen) {
    const StoredScreen& s = storedScreens().value(screen.section(u' ', 0, 0) + QStringLiteral(" correction"));
    std::unique_ptr<QWidget> page(ScreenFactory::create(s.factory, s.args));
    return nameKeys(*formOf(page.get()));
}

// The request that a document button sends, its preview closed once loaded.
RecordedRequest documentOf(FakeServer& server, QWidget* page, const char* button) {
    const qsizetype before = server.requests().size();
    ScreenKit::closePreviewWhenLoaded();
    ScreenKit::button(page, button)->click();
    if (!QTest::qWaitFor([&] { return server.requests().size() > before; }, 20000)) return {};
    return server.requests().last();
}

// What a request carries of each name: the expected text under the name's own key, and never a name altered.
void checkNames(const RecordedRequest& r, const QHash<QString, QString>& expected,
                const QHash<QString, QString>& altered, const QString& what) {
    QVERIFY2(!r.isNull(), qPrintable(what + ": nothing sent"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString key = it.key();
        if (r.fieldKeys().contains(key))
            QVERIFY2(r.field(key) == it.value(),
                     qPrintable(QStringLiteral("%1: %2 sent «%3», not «%4»").arg(what, key, r.field(key), it.value())));
        const QString wrong = altered.value(key);
        if (wrong.isEmpty()) continue;
        for (const auto& [field, value] : r.fields)
            QVERIFY2(!value.contains(wrong), qPrintable(QStringLiteral("%1: %2 carries «%3»").arg(what, field, wrong)));
    }
}

} // namespace

class TestStoredNames : public ScreenTestBase, public ScreenKit {
    Q_OBJECT
private Q_SLOTS:
    void init() { ProcessState::reset(); }

    void namesGoBackAsTheyCame_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("way");
        for (auto it = storedScreens().cbegin(); it != storedScreens().cend(); ++it) {
            if (it.value().update.isEmpty()) {
                // Nothing is typed into a consultation: its names only go to its documents.
                QTest::addRow("%s / untouched", qPrintable(it.key())) << it.key() << QString() << "untouched";
                continue;
            }
            NamesWorld w;
            for (const QString& key : namesOf(it.key()))
                for (const char* way : {"untouched", "typed in lower case", "typed then set back"})
                    QTest::addRow("%s / %s / %s", qPrintable(it.key()), qPrintable(key), way)
                        << it.key() << key << QString(way);
        }
    }
    void namesGoBackAsTheyCame() {
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QFETCH(QString, way);
        const StoredScreen s = storedScreens().value(screen);
        NamesWorld w;
        const QHash<QString, QString> stored = storedNamesFor(namesOf(screen));
        QVERIFY(!stored.isEmpty());
        FormKit::FormPage* page = w.open(s, stored);
        QVERIFY2(page->isLoaded(), qPrintable(page->findChild<QLabel*>("loadError")->text()));
        FormKit::Form* form = formOf(page);

        // What goes out for each name, and what a name re-cased without being typed would have become.
        QHash<QString, QString> expected = stored;
        QHash<QString, QString> altered;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            QCOMPARE(form->value(it.key()), it.value());
            const QString recased =
                TextUtils::recased(form->spec(it.key()).recase.mode, it.value()).value_or(it.value());
            if (recased != it.value()) altered.insert(it.key(), recased);
        }
        bool changed = false;
        if (way != "untouched") {
            const QString lower = stored.value(key).toLower();
            typeOver(page, key, lower);
            if (way == "typed then set back") {
                typeOver(page, key, stored.value(key));
            } else {
                const QString typed = TextUtils::recased(form->spec(key).recase.mode, lower).value_or(lower);
                expected.insert(key, typed);
                // What was typed goes out re-cased only.
                altered.insert(key, lower);
                changed = typed != stored.value(key);
            }
        }
        QCOMPARE(Pending::unsaved(page), changed);

        if (auto* tabs = qobject_cast<FormKit::TabbedFormPage*>(page)) tabs->setCurrentTab(4);
        for (const char* button : {"copieButton", "extraitButton"}) {
            checkNames(documentOf(w.server, page, button), expected, altered, QString::fromLatin1(button));
            RETURN_IF_FAILED();
        }
        // The documents rewrite nothing on screen, and leave the question as it was.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(form->value(it.key()), it.value());
        QCOMPARE(Pending::unsaved(page), changed);
        if (s.update.isEmpty()) return;

        Notices::clearHistory();
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->correctionSent() || page->isSaved(), 20000);
        RecordedRequest update;
        for (const RecordedRequest& r : w.server.requests(s.update))
            if (r.method == "POST") update = r;
        checkNames(update, expected, altered, QStringLiteral("update"));
        RETURN_IF_FAILED();
        // Saved: nothing is left to ask about.
        QVERIFY(!Pending::unsaved(page));
    }
};

VELTARO_TEST_MAIN(TestStoredNames)
#include "test_stored_names.moc"
