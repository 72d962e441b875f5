// The agents' creation, edit and deletion against the shared fault table, and left while never answered.
#include "admin_changes.h"
#include "test_registry.h"

namespace {
const QStringList kEntries{"create_user", "update_user", "delete_user"};
}

class TestFaultsUserChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }
    void cleanup() { Api::setTimeoutScale(1.0); }

    void changes_data() { FaultChecks::addRequestRows(AdminChangeFaults::entryNames(), kEntries); }
    void changes() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        AdminChangeFaults::run(request, fault);
    }

    void changeLeftWhileHeld_data() { AdminChangeFaults::addEntryRows(kEntries); }
    void changeLeftWhileHeld() {
        QFETCH(int, request);
        AdminChangeFaults::runLeft(request);
    }
};

VELTARO_TEST_MAIN(TestFaultsUserChanges)
#include "test_faults_user_changes.moc"
