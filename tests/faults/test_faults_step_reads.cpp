// The step corrections' reads of their later step (the non-divorce spouse, the collective life's children)
// against the shared fault table. No case of the table carries what the read exists to bring: each keeps the
// agent on step 1 with the red line, said once in red, the update and the document out of reach.
#include "certificate_corrections.h"
#include "test_registry.h"

#include <QLabel>

namespace {

struct LaterStepRead {
    QString name;
    QString script;
    std::function<Certificate::CertificateFrame*()> make;
    QString update;
};

const QList<LaterStepRead>& laterStepReads() {
    using CertificateCorrectionFaults::person;
    static const QList<LaterStepRead> reads{
        {"get_conjoint", "get_conjoint.php", [] { return new ModNonDivorcePage(person(27, "NON_DIVORCE")); },
         "update_non_divorce.php"},
        {"get_enfants", "get_enfants.php", [] { return new ModVieCollectifPage(person(28, "VIE_COLLECTIF")); },
         "update_vie_collectif.php"},
    };
    return reads;
}

} // namespace

class TestFaultsStepReads : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    void readOfTheLaterStep_data() {
        FaultChecks::addRequestRows(FaultChecks::namesOf(laterStepReads(), &LaterStepRead::name));
    }
    void readOfTheLaterStep() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        const LaterStepRead& read = laterStepReads().at(request);
        Server server;
        server.setJson(read.update, QJsonObject{{"status", "success"}});
        if (fault != "unreachable") applyFault(server, read.script, fault);
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
        auto* page = read.make();
        nav()->open(page);
        waitLoaded(page);
        QVERIFY(page->isLoaded());
        if (fault == "unreachable") {
            Api::resetNetwork();
            applyFault(server, read.script, fault);
        }
        // The read's 10 s bound, shortened below the late answer's delay.
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        press(page, "nextButton");
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && !page->isLoading(), 20000);
        FaultChecks::checkLastNotice(true, {});
        RETURN_IF_FAILED();
        QCOMPARE(Notices::history().size(), 1);
        QCOMPARE(page->step(), 0);
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
        QVERIFY(!button(page, "updateButton")->isVisible());
        QVERIFY(!button(page, "previewButton")->isVisible());
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(read.update), 0);
    }
};

VELTARO_TEST_MAIN(TestFaultsStepReads)
#include "test_faults_step_reads.moc"
