// The trial server's miscellaneous-act scripts obey only an id_acte that names an act of their own type: a
// workstation that sends a certificate to another certificate's script, or an id the server never gave, is
// refused, and nothing stored changes.

#include "test_base.h"
#include "test_registry.h"
#include "trial_client.h"
#include "trial_server_process.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Fields = QList<QPair<QString, QString>>;
using trialclient::Answer;

// One act of each type, created by its first script.
struct Creation {
    // Key under which the new act's id is kept in m_ids; the routed scripts name their type with
    // the same strings.
    const char* type;
    const char* script;
    Fields fields;
};

// Built once and returned by reference. Each type needs an entry here, because a routed script
// finds the act to send through this list's ids.
const QList<Creation>& creations() {
    static const QList<Creation> list{
        {"CELIBAT", "save_certificat_celibat.php", {{"nom_complet", "KABORÉ Awa"}}},
        {"NON_REMARIAGE", "save_non_remariage.php", {{"nom_complet", "ZONGO Issa"}}},
        {"NON_DIVORCE", "save_non_divorceE1.php", {{"nom_complet", "SANOU Léa"}}},
        {"NON_INS_NAISSANCE",
         "save_non_inscription.php",
         {{"nom_complet", "TRAORÉ Ali"}, {"type_acte", "NON_INS_NAISSANCE"}}},
        {"RESIDENCE", "save_certificat_residence.php", {{"nom_complet_titulaire", "KONÉ Awa"}}},
        {"VIE_INDIVIDUEL", "save_certificat_vie_individuel.php", {{"nom_complet", "OUÉDRAOGO Paul"}}},
        {"VIE_COLLECTIF", "save_vie_collectifE1.php", {{"nom_complet", "SAWADOGO Adama"}}},
        {"LIVRET_FAMILLE", "save_extrait_livretE1.php", {{"nom_complet", "COMPAORÉ Moussa"}}},
    };
    return list;
}

// A script that names an act by id_acte, the type it works on, and the rest of what it needs.
struct Routed {
    const char* script;
    // Looked up in m_ids, so it must match a type in creations().
    const char* type;
    Fields fields;
};

// The table is static, so the test can keep a pointer to one of its rows.
// save_certificat_celibat.php stands here as well as in creations(): without an id_acte it makes
// an act, with one it works on that act.
const QList<Routed>& routed() {
    const QString child = QStringLiteral(R"([{"nom":"SAWADOGO Ina","nais":"01/02/2010","lieu":"Ziniaré",)"
                                         R"("sexe":"F","acte":"12"}])");
    static const QList<Routed> list{
        {"update_celibat.php", "CELIBAT", {{"nom_complet", "KABORÉ Awa"}}},
        {"save_certificat_celibat.php", "CELIBAT", {{"nom_complet", "KABORÉ Awa"}}},
        {"update_non_remariage.php", "NON_REMARIAGE", {{"nom_complet", "ZONGO Issa"}}},
        {"save_non_divorceE2.php", "NON_DIVORCE", {{"nom_officier", "ZONGO Ali"}, {"nom_conjoint", "SANOU Paul"}}},
        {"update_non_divorce.php", "NON_DIVORCE", {{"nom_complet", "SANOU Léa"}, {"nom_conjoint", "SANOU Paul"}}},
        {"get_conjoint.php", "NON_DIVORCE", {}},
        {"update_non_inscription.php",
         "NON_INS_NAISSANCE",
         {{"nom_complet", "TRAORÉ Ali"}, {"type_acte", "NON_INS_DECES"}}},
        {"update_residence.php", "RESIDENCE", {{"nom_complet_titulaire", "KONÉ Awa"}}},
        {"update_vie_individuel.php", "VIE_INDIVIDUEL", {{"nom_complet", "OUÉDRAOGO Paul"}}},
        {"save_vie_collectifE2.php", "VIE_COLLECTIF", {{"nom_officier", "ZONGO Ali"}, {"enfants", child}}},
        {"update_vie_collectif.php", "VIE_COLLECTIF", {{"nom_complet", "SAWADOGO Adama"}, {"enfants", child}}},
        {"get_enfants.php", "VIE_COLLECTIF", {}},
        {"save_extrait_livretE2.php", "LIVRET_FAMILLE", {{"conjoints", "[]"}}},
        {"save_extrait_livretE3.php", "LIVRET_FAMILLE", {{"enfants", "[]"}}},
        {"get_details_livret.php", "LIVRET_FAMILLE", {}},
    };
    return list;
}

// Which act a row sends the script.
enum class Target { OwnType, OtherType, Unknown, Zero };

} // namespace

// Lets the enum travel through the test's data columns; the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Target)

class TestTrialActTypes : public TestBase {
    Q_OBJECT

private:
    // Declared before the session, so it is destroyed after it and the server's folder outlasts
    // the server.
    std::unique_ptr<QTemporaryDir> m_dir;
    trialclient::Session m_trial;
    QHash<QString, QString> m_ids; // type -> id_acte

    // The raw listing of town hall 1, where every act of this test is created. It is compared byte
    // for byte, so a changed field, type or number of acts shows up.
    QByteArray storedActs() { return m_trial.client->getScript("get_actes_divers.php?mairie_id=1").body; }

private Q_SLOTS:
    // Runs once: all rows share one server and the eight acts created here. The base class goes
    // first, then the folder, the server and the acts.
    void initTestCase() override {
        TestBase::initTestCase();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QString why;
        QVERIFY2(m_trial.start(m_dir->path(), 0, 15000, &why), qPrintable(why));
        for (const Creation& c : creations()) {
            Fields fields{{"mairie_id", "1"}};
            fields += c.fields;
            const Answer a = m_trial.client->post(c.script, fields);
            // Stops at the first act that cannot be created, showing the server's answer; without
            // its id, later rows would send an empty one and fail for a misleading reason.
            QVERIFY2(a.json().value("status").toString() == "success", a.body.constData());
            m_ids.insert(QString::fromLatin1(c.type), QString::number(a.json().value("id_acte").toInteger()));
        }
    }
    void cleanupTestCase() { m_trial.stop(); }

    // Three rows for each of the 15 routed scripts, plus three with id 0, make 48.
    void idMustNameAnActOfTheScriptsType_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("type");
        QTest::addColumn<Target>("target");
        for (const Routed& r : routed()) {
            const QString script = QString::fromLatin1(r.script);
            const QString type = QString::fromLatin1(r.type);
            QTest::addRow("%s, its own type", r.script) << script << type << Target::OwnType;
            QTest::addRow("%s, another type", r.script) << script << type << Target::OtherType;
            QTest::addRow("%s, an unknown id", r.script) << script << type << Target::Unknown;
        }
        // An update always names its act: 0 makes no new one.
        for (const char* script : {"update_celibat.php", "update_residence.php", "update_vie_collectif.php"})
            QTest::addRow("%s, id 0", script) << QString::fromLatin1(script) << QString() << Target::Zero;
    }
    void idMustNameAnActOfTheScriptsType() {
        QFETCH(QString, script);
        QFETCH(QString, type);
        QFETCH(Target, target);
        // The row carries only the script's name; its fields are found again here. The id 0 rows
        // leave the type column empty, which does no harm since they use neither it nor how->type.
        const Routed* how = nullptr;
        for (const Routed& r : routed())
            if (script == QLatin1String(r.script)) how = &r;
        QVERIFY(how);
        QString id;
        switch (target) {
        case Target::OwnType:
            id = m_ids.value(QString::fromLatin1(how->type));
            break;
        // The id belongs to a real act, so a refusal can only come from its type. For example,
        // update_celibat.php receives the id of the VIE_COLLECTIF act, and get_enfants.php that of
        // the RESIDENCE act.
        case Target::OtherType:
            // The collective life certificate for every other script; the residence for the collective's own.
            id = m_ids.value(type == QLatin1String("VIE_COLLECTIF") ? "RESIDENCE" : "VIE_COLLECTIF");
            break;
        case Target::Unknown:
            // Far above the few ids a fresh store has given out for eight acts.
            id = QStringLiteral("987654");
            break;
        case Target::Zero:
            id = QStringLiteral("0");
            break;
        }
        Fields fields{{"id_acte", id}};
        fields += how->fields;
        // Taken anew for each row, just before the request, because earlier rows with the right
        // type may have changed their act.
        const QByteArray before = storedActs();
        const Answer a = m_trial.client->post(how->script, fields);
        const QJsonObject answer = a.json();
        // The right type must be accepted, and its act may change, so the row ends before the
        // comparison of the store. It also proves that the fields are sufficient: the refusals in
        // the other rows, sent with the same fields, are then due to the id.
        if (target == Target::OwnType) {
            QVERIFY2(answer.value("status").toString() == "success", a.body.constData());
            QCOMPARE(a.status, 200);
            return;
        }
        QVERIFY2(answer.value("status").toString() == "error", a.body.constData());
        QVERIFY(a.status >= 400);
        const QString message = answer.value("message").toString();
        // Two wordings are accepted: one for an act that is not found, the other starting with
        // "L'acte ".
        QVERIFY2(message.startsWith("Acte introuvable : ") || message.startsWith("L'acte "), qPrintable(message));
        // The message has to quote the id that was sent, so the agent can tell which act was
        // refused.
        QVERIFY2(message.contains(id), qPrintable(message));
        // Refused means untouched: no act changed its type or its fields, none was added.
        QCOMPARE(storedActs(), before);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestTrialActTypes)
#include "test_trial_act_types.moc"
