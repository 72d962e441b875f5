// Every certificate once saved, against the trial server: its fields are read-only (typing changes nothing and
// leaves nothing to save), and APERÇU prints what the store holds, as the list of miscellaneous acts reads it.
#include "screen_requests.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include <QLineEdit>
#include <QTest>

namespace {

// A certificate as the held-answer table saves it: its row there, or its own way of sending.
struct SavedCertificate {
    QString request; // the row of ScreenRequests::certificates() that saves it
    QString key;     // the text field the agent tries to change once saved
    QString numero;  // the stored identifier the list finds it by
};

const QList<SavedCertificate>& savedCertificates() {
    static const QList<SavedCertificate> all{
        {"celibacy, save", "domicile", "12/2025"},           {"residence, save", "domicile", "R-12/2025"},
        {"individual life, save", "domicile", "V-3/2025"},   {"non-remarriage, save", "domicile", "5/2025"},
        {"non-registration, save", "nom_complet", "9/2025"}, {"non-divorce, save", "domicile", "8/2025"},
        {"collective life, save", "domicile", "VC-4/2025"},  {"family booklet, save", "lieu_naissance", "LF-3/2025"},
    };
    return all;
}

ScreenRequests::Request requestNamed(const QString& name) {
    for (const ScreenRequests::Request& r : ScreenRequests::certificates())
        if (r.name == name) return r;
    qFatal("no request %s", qPrintable(name));
}

} // namespace

class TestSavedCertificatesRoad : public CertificateRoadTestBase {
    Q_OBJECT

private Q_SLOTS:
    void aSavedCertificatePrintsWhatIsStored_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < savedCertificates().size(); ++i)
            QTest::newRow(qPrintable(savedCertificates().at(i).request)) << i;
    }
    void aSavedCertificatePrintsWhatIsStored() {
        QFETCH(int, index);
        const SavedCertificate& c = savedCertificates().at(index);
        const ScreenRequests::Request r = requestNamed(c.request);
        // An agent who may not override a match: the search decides alone.
        Params::userRole = "Utilisateur";
        QPointer<Certificate::CertificateFrame> page =
            qobject_cast<Certificate::CertificateFrame*>(ScreenFactory::create(r.screen, r.args));
        QVERIFY(page);
        nav()->open(page);
        waitLoaded(page.data());
        r.send(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QVERIFY(Notices::last().text.startsWith("✅"));
        const int lastStep = page->config().steps.size() - 1;

        // The field, on the first step of a step certificate (PRÉCÉDENT goes back; nothing leads forward again).
        for (int step = page->step(); step > 0; --step)
            press(page, "previousButton");
        QLineEdit* field = page->findChild<QLineEdit*>(c.key);
        QVERIFY(field && field->isVisible());
        const QString saved = field->text();
        QVERIFY(!saved.isEmpty());
        QVERIFY(field->isReadOnly());
        field->setFocus();
        QTest::keyClicks(field, " (quartier Tanghin)");
        QCOMPARE(field->text(), saved);
        QVERIFY(!Pending::unsaved(page));

        if (lastStep > 0) page->goToStep(lastStep);
        const QString printed = previewText(page);
        QVERIFY2(printed.contains(saved), qPrintable(printed));
        QVERIFY(!printed.contains("Tanghin"));

        // Leaving asks nothing; the list shows what the document printed.
        QVERIFY(!Pending::unsaved(page));
        page->findChild<QAbstractButton*>("backButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page || nav()->current() != page, 20000);
        QVERIFY(Dialogs::shownTitles().filter("Quitter").isEmpty());
        RegisterListPage* list = openActesList();
        QCOMPARE(member(list, c.numero, c.key), saved);
    }
};

VELTARO_TEST_MAIN(TestSavedCertificatesRoad)
#include "test_saved_certificates_road.moc"
