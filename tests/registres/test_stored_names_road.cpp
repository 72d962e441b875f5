// Each register's correction through the trial server, as an administrator: an act stored with official names
// that re-casing would alter, opened from its list, only its hour corrected and saved. The server then holds
// the new hour and every name byte for byte as it was stored.
#include "road_steps.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "machinery/pending.h"
#include "screens/registres/form_page.h"
#include "screens/registres/form_tabs.h"
#include "screens/registres/register_list_page.h"
#include "services/birth_rules.h"
#include "services/death_rules.h"
#include "services/marriage_rules.h"

#include <QJsonObject>
#include <QTest>

namespace {

// A register's act as stored, and where the road finds it.
struct RoadAct {
    // Where the act is posted before any screen opens, with save as the body.
    QString saveScript;
    Fields save;
    QString drawer;  // the list's drawer entry
    QString hourKey; // the only field corrected
    // The order counts: the key at index i is given the name at index i of kRoadNames, both when
    // storing and when checking.
    QStringList nameKeys;
    // Ends with "=", so that appending the id completes the query.
    QString readBack; // the script and query that reads the act, its id after it
};

// Two of these hold a double blank, "SAWADOGO  dit Yamba" and "TRAORÉ  Fatou", so collapsing
// blanks would show as well as changing case.
const QStringList kRoadNames{
    "DA SILVA Maria",        "de SOUZA Marc",           "KABORÉ née OUÉDRAOGO Awa", "McKENZIE Paul",
    "SAWADOGO  dit Yamba",   "SAWADOGO dit Yamba Paul", "van der BERG Hans",        "d'ALMEIDA Ali",
    "SANOU épouse KONÉ Awa", "KY-ZERBO Jean",           "DIALLO Mariam dite MAMOU", "TRAORÉ  Fatou"};

// Adds a name under each key, replacing a value already there, and starts the names over after the
// twelfth. The builders call it to fill the act, and the test calls it with no other values to get
// the expected names again; the same keys in the same order give the same names.
FormValues::Values withRoadNames(FormValues::Values v, const QStringList& keys) {
    for (int i = 0; i < keys.size(); ++i)
        v.insert(keys.at(i), kRoadNames.at(i % kRoadNames.size()));
    return v;
}

// The hour is stored as 08:00, different from the 10:45 typed later, so the correction is a real
// change. The one list of names both fills the act and tells the test what to check: a key added
// there is stored and compared without further edits.
RoadAct roadBirth() {
    const QStringList names{"nom_prenoms", "pere_nom_prenoms", "mere_nom_prenoms", "declarant_nom_prenoms"};
    const FormValues::Values v = withRoadNames({{"type_acte", "Déclaration"},
                                                {"identifiant_acte", "0931/2025"},
                                                {"date_acte", "15/03/2025"},
                                                {"centre_etat_civil", "Centre principal"},
                                                {"sexe", "Féminin"},
                                                {"jour_naissance", "14"},
                                                {"mois_naissance", "Mars"},
                                                {"annee_naissance", "2025"},
                                                {"heure_naissance", "08:00"},
                                                {"lieu_naissance", "Ziniaré"},
                                                {"officier_nom", "KABORÉ Issa"}},
                                               names);
    // These values follow the order of RoadAct's members. Several are plain strings, so swapping
    // two of them would still compile.
    return {"save_nouvelle_naissance.php",
            BirthRules::saveBody(v, 1, false),
            "ListeNaissances",
            "heure_naissance",
            names,
            "sync_naissance.php?action=get&id_naissance="};
}

RoadAct roadDeath() {
    // The fifth key, nom_epoux_se, receives "SAWADOGO  dit Yamba" with its double blank, in an act
    // whose status is Marié(e).
    const QStringList names{"nom_prenoms", "nom_pere", "nom_mere", "declarant_nom_prenoms", "nom_epoux_se"};
    const FormValues::Values v = withRoadNames({{"type_acte", "Déclaration"},
                                                {"identifiant_acte", "0031/2025"},
                                                {"date_acte", "06/03/2025"},
                                                {"sexe", "Masculin"},
                                                {"jour_deces", "3"},
                                                {"mois_deces", "Mars"},
                                                {"annee_deces", "2025"},
                                                {"heure_deces", "08:00"},
                                                {"lieu_deces", "Ziniaré"},
                                                {"situation_matrimoniale", "Marié(e)"},
                                                {"officier_nom", "KABORÉ Issa"}},
                                               names);
    return {"save_nouveau_deces.php",
            DeathRules::saveBody(v, 1, false),
            "ListeDeces",
            "heure_deces",
            names,
            "sync_deces.php?action=get&id_deces="};
}

RoadAct roadMarriage() {
    // Eight keys take the first eight names without wrapping, the last, temoin_epouse_nom, being
    // given "d'ALMEIDA Ali".
    const QStringList names{"epoux_nom_prenoms", "epoux_pere_nom",  "epoux_mere_nom",   "epouse_nom_prenoms",
                            "epouse_pere_nom",   "epouse_mere_nom", "temoin_epoux_nom", "temoin_epouse_nom"};
    const FormValues::Values v = withRoadNames({{"identifiant_acte", "9001/2025"},
                                                {"num_registre", "7"},
                                                {"jour_mariage", "14"},
                                                {"mois_mariage", "Février"},
                                                {"annee_mariage", "2025"},
                                                {"heure_mariage", "08:00"},
                                                {"regime_matrimonial", "Monogamie biens séparés"},
                                                {"temoin_epoux_sexe", "M"},
                                                {"temoin_epouse_sexe", "F"},
                                                {"officier_nom", "KABORÉ Issa"},
                                                {"officier_qualite", "Officier d'Etat Civil"}},
                                               names);
    // Unlike the other two registers, the marriage is read back through a script of its own, with
    // no action in the query.
    return {"save_nouveau_mariage.php",   MarriageRules::saveBody(v, 1, false), "ListeMariages", "heure_mariage", names,
            "get_mariage.php?id_mariage="};
}

// The act as the server holds it now.
QJsonObject heldRoadAct(const QString& scriptAndQuery) {
    // Waits here for the answer. One that is not a JSON object, or has no data object, gives an
    // empty object, so the test then fails on the hour it compares first.
    const HttpResult r = QCoro::waitFor(Api::get(Api::url(scriptAndQuery), 20000));
    return r.jsonObject().value_or(QJsonObject()).value(QStringLiteral("data")).toObject();
}

} // namespace

// Takes one act a row through the whole road: posted straight to the server, found in its list,
// opened for correction, changed in its hour, saved, then read back from the server. The names are
// compared three times, after the load, after the save and in the server's copy, so a failure
// tells at which stage a name was altered.
class TestStoredNamesRoad : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

    TrialRoadWorld m_world;

private Q_SLOTS:
    // Runs before each row, so every register begins its own trial world; why carries the reason
    // when that fails.
    void init() {
        QString why;
        QVERIFY2(m_world.begin(&why), qPrintable(why));
    }
    // Qt Test calls this after a row even when a check returned early, so the world is ended then
    // too.
    void cleanup() { m_world.end(); }

    void hourCorrectedNamesKept_data() {
        QTest::addColumn<QString>("registre");
        QTest::newRow("birth") << "birth";
        QTest::newRow("death") << "death";
        QTest::newRow("marriage") << "marriage";
    }
    void hourCorrectedNamesKept() {
        QFETCH(QString, registre);
        // Whatever is neither birth nor death falls to marriage, so a fourth row would need its
        // own branch here.
        const RoadAct act = registre == "birth" ? roadBirth() : registre == "death" ? roadDeath() : roadMarriage();
        QString why;
        // The act has to be stored before the list is opened, as the list is expected to show it.
        QVERIFY2(m_world.post(qPrintable(act.saveScript), act.save, &why), qPrintable(why));
        QVERIFY(m_world.signIn("admin", "Secret 1"));

        auto* list = RoadSteps::fromDrawer<RegisterListPage>(m_world, act.drawer, 30000);
        // With exactly one act held, row 0 can only be the one just posted. Its id_sql is kept for
        // the read-back at the end.
        QCOMPARE(list->model()->allCount(), 1);
        const QString id = list->model()->member(0, "id_sql");
        QVERIFY(!id.isEmpty());
        clickRowAction(list, 0, "editButton");
        auto* correction = RoadSteps::loaded<FormKit::FormPage>(m_world, 30000);
        QVERIFY(correction->isLoaded());
        auto* form = correction->findChild<FormKit::Form*>();
        QVERIFY(form);
        // Holds the names alone, under the keys and in the order used to store them.
        const FormValues::Values stored = withRoadNames({}, act.nameKeys);
        for (const QString& key : act.nameKeys)
            QCOMPARE(form->value(key), stored.value(key));

        // Only this field is typed into; the name fields are never touched, which is the case
        // under test.
        typeOver(correction, act.hourKey, "10:45");
        QVERIFY(Pending::unsaved(correction));
        // The save button gets a real mouse click, which needs a visible widget, so a tabbed
        // correction first shows its fifth tab, index 4. A page without tabs skips this.
        if (auto* tabs = qobject_cast<FormKit::TabbedFormPage*>(correction)) tabs->setCurrentTab(4);
        QTest::mouseClick(button(correction, "saveButton"), Qt::LeftButton);
        // Either sign that the save ended is accepted. The read-back must come after it, or it
        // could still find 08:00.
        QTRY_VERIFY_WITH_TIMEOUT(correction->correctionSent() || correction->isSaved(), 30000);
        for (const QString& key : act.nameKeys)
            QCOMPARE(form->value(key), stored.value(key));

        // Asks the server again instead of relying on the form, which could show the right names
        // while others were sent.
        const QJsonObject held = heldRoadAct(act.readBack + id);
        // Proves that the update was stored; without it, unchanged names could simply mean that
        // nothing was written.
        QCOMPARE(held.value(act.hourKey).toString(), QString("10:45"));
        // The comparison is exact, blanks and case included, and a name missing from the answer
        // reads as empty and fails too.
        for (const QString& key : act.nameKeys)
            QVERIFY2(held.value(key).toString() == stored.value(key),
                     qPrintable(QStringLiteral("%1 held «%2», stored «%3»")
                                    .arg(key, held.value(key).toString(), stored.value(key))));
    }
};

VELTARO_TEST_MAIN(TestStoredNamesRoad)
#include "test_stored_names_road.moc"
