// The administration screens' reads and changes while their answer is held (rows: support/screen_requests.h).
#include "held_requests.h"
#include "test_registry.h"

class TestHeldAdministration : public HeldRequestsTestBase {
    Q_OBJECT

    QHash<QString, QString> faults() const override {
        const QString noNotice = QStringLiteral("FormatExtraitsPage: its save's answer is told by no notice");
        const QString twice = QStringLiteral("GestionSignatairesPage: one signatory saved posts sync_signataires.php "
                                             "twice (the local row already marked synced goes again)");
        return {{"extract layout, save, answered: notice", noNotice},
                {"extract layout, save, left by the back arrow: notice", noNotice},
                {"extract layout, save, window closed: notice", noNotice},
                {"signatories, save, answered: received", twice},
                {"signatories, save, left by the back arrow: received", twice},
                {"signatories, save, window closed: received", twice},
                {"signatories, save, screen deleted: received", twice}};
    }

private Q_SLOTS:
    void request_data() { addRows(QStringLiteral("administration")); }
    void request() { run(); }
};

VELTARO_TEST_MAIN(TestHeldAdministration)
#include "test_held_administration.moc"
