// A certificate correction opened on a row of the list that holds none of the act's members (nothing, or its
// identifier alone) has no act to correct: its load fails, said in red, and the update, the deletion and the
// document stay off, so that nothing blanks the stored act.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include <QJsonObject>
#include <QLabel>
#include <QTest>

class TestCorrectionRows : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    void aRowWithoutTheActIsAFailedLoad_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QJsonObject>("row");
        const QList<QPair<QString, QString>> screens{{"ModCelibatPage", "CELIBAT"},
                                                     {"ModResidencePage", "RESIDENCE"},
                                                     {"ModNonInscriptionPage", "NON_INS_DECES"},
                                                     {"ModNonRemariagePage", "NON_REMARIAGE"},
                                                     {"ModVieIndividuelPage", "VIE_INDIVIDUEL"},
                                                     {"ModNonDivorcePage", "NON_DIVORCE"},
                                                     {"ModVieCollectifPage", "VIE_COLLECTIF"},
                                                     {"ModExtraitLivretPage", "LIVRET_FAMILLE"}};
        for (const auto& [screen, type] : screens) {
            QTest::addRow("%s, nothing", qPrintable(screen)) << screen << QJsonObject{};
            QTest::addRow("%s, identifier alone", qPrintable(screen))
                << screen << QJsonObject{{"id_acte", 31}, {"type_acte", type}, {"nom_complet", QJsonValue::Null}};
        }
    }
    void aRowWithoutTheActIsAFailedLoad() {
        QFETCH(QString, screen);
        QFETCH(QJsonObject, row);
        Server server;
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
        ScreenArgs args;
        args.insert(QStringLiteral("acteData"), row);
        auto* page = qobject_cast<Certificate::CertificateFrame*>(ScreenFactory::create(screen, args));
        QVERIFY(page);
        nav()->open(page);
        waitLoaded(page);
        QVERIFY(!page->isLoaded());
        auto* line = page->findChild<QLabel*>("loadError");
        QVERIFY(line->isVisible());
        QVERIFY2(line->text().contains("acte absent de la ligne de la liste"), qPrintable(line->text()));
        for (const char* action : {"updateButton", "deleteButton", "previewButton", "nextButton", "saveButton"})
            if (auto* b = page->findChild<QAbstractButton*>(action)) QVERIFY2(!b->isEnabled(), action);
        QVERIFY(waitForNetworkIdle());
        QVERIFY(server.requests().isEmpty());
    }
};

VELTARO_TEST_MAIN(TestCorrectionRows)
#include "test_correction_rows.moc"
