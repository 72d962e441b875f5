// Certificate saves held in front of the trial server: every control the agent tries while the save waits
// changes nothing, and once the save is let through the trial server stores what was on screen at the press.
#include "certificate_rows.h"
#include "held_checks.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_divorce.h"
#include "screens/certificats/certificat_residence.h"
#include "test_registry.h"
#include "trial_client.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

// Requests go from the page to m_front and on to m_trial. A held one does not reach the trial
// server until release, so whatever the agent does in between could still spoil the stored act if
// the page read its fields late. The checks then ask m_trial directly what it kept.
class TestCertificatePendingTrial : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the directory and before the front: members are destroyed in reverse order,
    // so the process ends before the directory it works in is removed.
    std::unique_ptr<TrialServerProcess> m_trial;
    // In front of the trial server: holds the one script a test names, forwards every other.
    std::unique_ptr<FakeServer> m_front;

    // The act the trial server lists under that number (empty when none).
    QJsonObject storedAct(const QString& numero) {
        // The client talks to the trial server's own port, so these reads do not add to the counts
        // kept by m_front. Town hall 1 is the one init opens. With no match, the empty object
        // makes the members read as empty text and the comparisons fail.
        trialclient::Client client(m_trial->port());
        const QJsonArray rows = client.getScript("get_actes_divers.php?mairie_id=1").json().value("data").toArray();
        for (const QJsonValue& v : rows)
            if (v.toObject().value("numero_identifiant").toString() == numero) return v.toObject();
        return {};
    }
    // toString() yields an empty string for a value that is not text. That is why the numeric
    // id_acte is read with toInteger() in the tests and not through this helper.
    static QString member(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

    // `script` held while the save is pressed, every control tried (those of `usable` only checked to be on),
    // then let through to the trial server; true once the screen has shown the outcome.
    bool holdTryRelease(Certificate::CertificateFrame* page, const QString& script,
                        const std::function<void()>& whileHeld = {}) {
        // Returns false at the first stage that goes wrong, so that the caller's QVERIFY stops the
        // test; QVERIFY itself cannot be used here, as it returns without a value. A failure
        // inside whileHeld leaves just the callback, hence the look at currentTestFailed() before
        // the release.
        m_front->hold(script);
        press(page, "saveButton");
        if (!m_front->waitForHeld(script)) return false;
        if (!page->isSaving()) return false;
        if (whileHeld) whileHeld();
        if (QTest::currentTestFailed()) return false;
        if (!m_front->release(script)) return false;
        return QTest::qWaitFor([page] { return !page->isSaving(); }, 20000) && waitForNetworkIdle();
    }

private Q_SLOTS:
    // The order matters: the process needs its directory, the front needs the process's port to
    // forward to, and the application is opened on the front's address so that its requests can be
    // held. The signatories are added before a test opens its page and are the names the tests
    // pick.
    void init() override {
        WorldTestBase::init();
        m_dir = std::make_unique<QTemporaryDir>();
        m_trial = std::make_unique<TrialServerProcess>(m_dir->path());
        QVERIFY2(m_trial->isRunning(), qPrintable(m_trial->errorOutput()));
        m_front = std::make_unique<FakeServer>();
        m_front->forwardTo(m_trial->port());
        open(m_front->address(), 1);
        addTownHallRow(1);
        addSignatory(QStringLiteral("KABORÉ Issa"), QStringLiteral("Officier de l'Etat Civil"));
        addSignatory(QStringLiteral("ZONGO Marc"), QStringLiteral("Maire"));
        Params::userRole = "Utilisateur";
    }
    // Undone from the outside in: the application's network first, then the front, then the server
    // it forwards to, and the directory last, once the process no longer uses it.
    void cleanup() override {
        Api::resetNetwork();
        m_front.reset();
        m_trial.reset();
        m_dir.reset();
        WorldTestBase::cleanup();
    }

    // A one-form certificate.
    void residenceStoresWhatWasPressed() {
        auto* page = new CertificatResidencePage;
        nav()->open(page);
        waitLoaded(page);
        CertificateRows::fillResidenceForTrial(page);
        QVERIFY(holdTryRelease(page, "save_certificat_residence.php",
                               [this, page] { HeldChecks::tryEveryControl(*m_front, page); }));
        QCOMPARE(Notices::last().text, QString("✅ Enregistré avec succès"));
        QCOMPARE(Notices::history().size(), 1);
        QVERIFY(page->isSaved());
        QCOMPARE(m_front->count("save_certificat_residence.php"), 1);

        const QJsonObject act = storedAct("RES-7/2025");
        QCOMPARE(member(act, "type_acte"), QString("RESIDENCE"));
        // The number the page took from the save's answer must be that of the row found by its
        // typed identifier, which ties the screen to the stored act.
        QCOMPARE(QString::number(act.value("id_acte").toInteger()), page->idActe());
        QCOMPARE(member(act, "civilite"), QString("Mademoiselle"));
        QCOMPARE(member(act, "nom_complet"), QString("SAWADOGO Aminata"));
        QCOMPARE(member(act, "date_naissance"), QString("1996"));
        QCOMPARE(member(act, "profession"), QString("Enseignante"));
        QCOMPARE(member(act, "domicile"), QString("Koudougou, secteur 2"));
        QCOMPARE(member(act, "piece_num"), QString("B0123456"));
        QCOMPARE(member(act, "officier_signataire"), QString("KABORÉ Issa"));
        QCOMPARE(member(act, "qualite_signataire"), QString("Officier de l'Etat Civil"));
    }

    // A step certificate: each step held in turn; while the last one waits, the agent also goes back to step 1
    // and hides the marriage block.
    void nonDivorceStoresWhatEachStepPressed() {
        auto* page = new CertificatNonDivorcePage;
        nav()->open(page);
        waitLoaded(page);
        CertificateRows::fillNonDivorceStep1(page);
        QVERIFY(holdTryRelease(page, "save_non_divorceE1.php",
                               [this, page] { HeldChecks::tryEveryControl(*m_front, page); }));
        // Steps count from 0, so 1 is the second step. The first save already gives the act its
        // number but shows no notice, so the single notice counted at the end comes from the last
        // step.
        QCOMPARE(page->step(), 1);
        QVERIFY(!page->idActe().isEmpty());
        QVERIFY(Notices::history().isEmpty());

        // The block starts hidden and has to be shown before its fields are filled. It is toggled
        // back while the save waits, and the spouse must be stored all the same.
        press(page, "blockToggle");
        QVERIFY(page->isBlockShown());
        fill(page, {{"date_mariage", "05/06/2010"},
                    {"lieu_mariage", "Pô"},
                    {"nom_conjoint", "SANOU Mariam"},
                    {"profession_conjoint", "Couturière"},
                    {"domicile_conjoint", "Pô, secteur 1"},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        QVERIFY(holdTryRelease(page, "save_non_divorceE2.php", [this, page] {
            // The two named buttons stay usable during this save and are merely checked to be on,
            // as pressing them here would change the step or block under the remaining checks.
            // They are pressed afterwards on purpose, and the controls are then tried again on the
            // first step.
            HeldChecks::tryEveryControl(*m_front, page, {"previousButton", "blockToggle"});
            RETURN_IF_FAILED();
            press(page, "blockToggle");
            QVERIFY(!page->isBlockShown());
            press(page, "previousButton");
            QCOMPARE(page->step(), 0);
            HeldChecks::tryEveryControl(*m_front, page);
        }));
        QCOMPARE(Notices::last().text, QString("✅ Enregistré avec succès"));
        QCOMPARE(Notices::history().size(), 1);
        QVERIFY(page->isSaved());
        // The outcome does not pull the agent forward again: the page stays on the step reached
        // while waiting. The counts below show that the tries on that step did not send the first
        // save a second time.
        QCOMPARE(page->step(), 0);
        QCOMPARE(m_front->count("save_non_divorceE1.php"), 1);
        QCOMPARE(m_front->count("save_non_divorceE2.php"), 1);

        const QJsonObject act = storedAct("8/2025");
        QCOMPARE(member(act, "type_acte"), QString("NON_DIVORCE"));
        const QString id = QString::number(act.value("id_acte").toInteger());
        QCOMPARE(id, page->idActe());
        QCOMPARE(member(act, "civilite"), QString("Monsieur"));
        QCOMPARE(member(act, "nom_complet"), QString("OUÉDRAOGO Ali"));
        QCOMPARE(member(act, "profession"), QString("Maçon"));
        QCOMPARE(member(act, "temoin2_nom"), QString("ZONGO Rasmata"));
        QCOMPARE(member(act, "officier_signataire"), QString("ZONGO Marc"));
        QCOMPARE(member(act, "qualite_signataire"), QString("Officier de l'Etat Civil"));
        trialclient::Client client(m_trial->port());
        // The spouse is fetched by a request of its own, using the act's number. The keys differ
        // from the form's: profession_conjoint comes back as profession, and domicile_conjoint as
        // domicile.
        const QJsonObject spouse = client.post("get_conjoint.php", {{"id_acte", id}}).json().value("data").toObject();
        QCOMPARE(member(spouse, "nom_conjoint"), QString("SANOU Mariam"));
        QCOMPARE(member(spouse, "profession"), QString("Couturière"));
        QCOMPARE(member(spouse, "domicile"), QString("Pô, secteur 1"));
        QCOMPARE(member(spouse, "lieu_naissance"), QString("Pô"));
    }
};

VELTARO_TEST_MAIN(TestCertificatePendingTrial)
#include "test_certificate_pending_trial.moc"
