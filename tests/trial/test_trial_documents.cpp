// The trial server's documents as the agent reads them: their letterhead names the town hall once, whether its
// stored name says "Mairie de …" or not.
#include "test_base.h"
#include "test_registry.h"
#include "trial_client.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Every row posts to a script of the one shared server and reads the text of the PDF it returns,
// so the check bears on what is printed.
class TestTrialDocuments : public TestBase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    trialclient::Session m_trial;

private Q_SLOTS:
    // No acts are seeded: the requests carry the names the documents need.
    void initTestCase() override {
        TestBase::initTestCase();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QString why;
        QVERIFY2(m_trial.start(m_dir->path(), 0, TrialServerProcess::kReadyTimeoutMs, &why), qPrintable(why));
    }
    void cleanupTestCase() { m_trial.stop(); }

    // The stored names vary in capitals, in a leading space and in the article ("de", "d'"). The
    // bare "Ziniaré" must gain "MAIRIE DE", while the other two already hold the word and must not
    // gain a second.
    void letterheadNamesTheTownHallOnce_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("heading");
        QTest::newRow("copy, stored with Mairie") << "apercu_naissance_pdf.php"
                                                  << "Mairie de Koudougou"
                                                  << "MAIRIE DE KOUDOUGOU";
        QTest::newRow("certificate, stored with Mairie") << "apercu_celibat_pdf.php"
                                                         << " mairie d'Ouahigouya"
                                                         << "MAIRIE D'OUAHIGOUYA";
        QTest::newRow("extract, the bare name") << "modele1_mariage.php"
                                                << "Ziniaré"
                                                << "MAIRIE DE ZINIARÉ";
    }
    void letterheadNamesTheTownHallOnce() {
        QFETCH(QString, script);
        QFETCH(QString, name);
        QFETCH(QString, heading);
        // The commune stays "Koudougou" in every row, so for Ouahigouya and Ziniaré the heading
        // can only come from mairie_nom.
        const trialclient::Answer answer = m_trial.client->post(
            script.toLatin1().constData(),
            {{"mairie_id", "1"}, {"mairie_nom", name}, {"commune", "Koudougou"}, {"nom_prenoms", "OUÉDRAOGO Awa"}});
        QCOMPARE(answer.status, 200);
        QBuffer buffer;
        buffer.setData(answer.body);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QPdfDocument pdf;
        pdf.load(&buffer);
        // A body that is not a readable PDF, such as an error message sent with status 200, has no
        // pages and stops here.
        QVERIFY(pdf.pageCount() > 0);
        const QString text = pdf.getAllText(0).text();
        QVERIFY2(text.contains(heading), qPrintable(text));
        // Checked before the count because a failure here prints the whole page text, where the
        // count would give only two numbers.
        QVERIFY2(!text.contains("MAIRIE DE MAIRIE") && !text.contains("MAIRIE DE  MAIRIE"), qPrintable(text));
        // The count is case-sensitive and covers the whole first page, so the word in capitals may
        // not appear elsewhere on it either.
        QCOMPARE(text.count("MAIRIE"), 1);
    }
};

VELTARO_TEST_MAIN(TestTrialDocuments)
#include "test_trial_documents.moc"
