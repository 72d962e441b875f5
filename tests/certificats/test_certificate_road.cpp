// The road of one certificate of celibacy against the trial server: issued, previewed, found in the list,
// corrected and deleted.
#include "screen_world.h"
#include "screens/certificats/certificat_celibat.h"
#include "screens/certificats/mod_celibat.h"
#include "screens/divers/liste_actes_divers.h"
#include "trial_server_process.h"
#include "widgets/theme.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

QString pdfText(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() < 1) return {};
    return pdf.getAllText(0).text();
}

} // namespace

class TestCertificateRoad : public QObject, CertificateWorld {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> serverDir;
    std::unique_ptr<TrialServerProcess> server;

    ListeActesDiversPage* openList() {
        auto* list = new ListeActesDiversPage;
        nav()->open(list);
        if (!QTest::qWaitFor([list] { return !list->isLoading(); }, 10000)) qFatal("list still loading");
        return list;
    }
    static int rowOf(ListeActesDiversPage* list, const QString& numero) {
        const QList<QJsonObject>& shown = list->shownActes();
        for (int i = 0; i < shown.size(); ++i)
            if (shown.at(i).value("numero_identifiant").toString() == numero) return i;
        return -1;
    }
    ModCelibatPage* openCorrection(ListeActesDiversPage* list, const QString& numero) {
        const int row = rowOf(list, numero);
        if (row < 0) qFatal("act %s not listed", qPrintable(numero));
        clickRowAction(list, row, "editButton");
        auto* correction = qobject_cast<ModCelibatPage*>(nav()->current());
        if (!correction) qFatal("no correction screen");
        return waitLoaded(correction);
    }
    // Waits until the list, back on top, has reloaded into the expected state.
    template <typename Check> bool listReloadedUntil(ListeActesDiversPage* list, Check check) {
        return QTest::qWaitFor([&] { return nav()->current() == list && !list->isLoading() && check(); }, 10000);
    }
    static QString member(ListeActesDiversPage* list, const QString& numero, const QString& key) {
        const int row = rowOf(list, numero);
        return row < 0 ? QString() : list->shownActes().at(row).value(key).toString();
    }

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }
    void init() {
        begin();
        serverDir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<TrialServerProcess>(serverDir->path());
        QVERIFY2(server->isRunning(), qPrintable(server->errorOutput()));
        open(server->address(), 1);
        // The reference data a login leaves in the local tables.
        addTownHallRow(1);
        addSignatory("KABORÉ Issa", "Officier de l'Etat Civil");
    }
    void cleanup() {
        Api::resetNetwork();
        server.reset();
        serverDir.reset();
        end();
    }

    void celibacyCertificateRoad() {
        // Issued.
        auto* page = new CertificatCelibatPage;
        nav()->open(page);
        waitLoaded(page);
        type(page, "numero_identifiant", "CEL-0042/2025");
        type(page, "nom_complet", "SAWADOGO Aminata");
        type(page, "date_naissance", "12/08/1996");
        type(page, "lieu_naissance", "Ziniaré");
        type(page, "profession", "Enseignante");
        type(page, "domicile", "Ziniaré, secteur 2");
        type(page, "nom_pere", "SAWADOGO Moussa");
        type(page, "piece_num", "B0123456");
        type(page, "temoin1_nom", "OUÉDRAOGO Paul");
        type(page, "temoin2_nom", "ZONGO Ali");
        choice(page, "civilite")->choose("Mademoiselle");
        choice(page, "type_piece")->choose("CNIB");
        choice(page, "officier_signataire")->choose("KABORÉ Issa");
        choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 10000);
        QVERIFY(!page->idActe().isEmpty());
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));

        // Previewed: the server's PDF names the holder.
        QByteArray document;
        closePreviewWhenLoaded(&document);
        press(page, "previewButton");
        QVERIFY(document.startsWith("%PDF"));
        QVERIFY2(pdfText(document).contains("SAWADOGO Aminata"), qPrintable(pdfText(document)));
        page->findChild<QToolButton*>("backButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(nav()->depth() == 1, 20000);

        // Found in the list.
        auto* list = openList();
        const int row = rowOf(list, "CEL-0042/2025");
        QVERIFY(row >= 0);
        QCOMPARE(list->shownActes().at(row).value("type_acte").toString(), QString("CELIBAT"));
        list->findChild<QLineEdit*>("searchField")->setText("aminata");
        QCOMPARE(list->shownActes().size(), 1);
        list->findChild<QLineEdit*>("searchField")->clear();

        // Corrected: the stored values come back, the update closes the screen and the list shows it.
        auto* correction = openCorrection(list, "CEL-0042/2025");
        QCOMPARE(title(correction), QString("MODIFIER ACTE : SAWADOGO Aminata"));
        QCOMPARE(textOf(correction, "date_delivrance"), QDate::currentDate().toString("dd/MM/yyyy"));
        QCOMPARE(textOf(correction, "date_naissance"), QString("12/08/1996"));
        QCOMPARE(choice(correction, "civilite")->value(), QString("Mademoiselle"));
        QCOMPARE(choice(correction, "officier_signataire")->value(), QString("KABORÉ Issa"));
        type(correction, "nom_complet", "SAWADOGO Aminata Rose");
        type(correction, "domicile", "Ziniaré, secteur 5");
        press(correction, "updateButton");
        QVERIFY(listReloadedUntil(
            list, [&] { return member(list, "CEL-0042/2025", "nom_complet") == "SAWADOGO Aminata Rose"; }));
        QCOMPARE(Notices::last().text, QString("✅ Certificat mis à jour avec succès"));
        QCOMPARE(member(list, "CEL-0042/2025", "domicile"), QString("Ziniaré, secteur 5"));

        // Deleted from its correction screen: the list no longer holds it.
        correction = openCorrection(list, "CEL-0042/2025");
        QString question;
        answerDeletion(&question, true);
        press(correction, "deleteButton");
        QCOMPARE(question, QString("Voulez-vous vraiment supprimer définitivement l'acte de SAWADOGO Aminata Rose ?"));
        QVERIFY(listReloadedUntil(list, [&] { return rowOf(list, "CEL-0042/2025") == -1; }));
        QCOMPARE(Notices::last().text, QString("✅ Acte supprimé avec succès"));
        QCOMPARE(Notices::last().color, Theme::warning);
    }
};

QTEST_MAIN(TestCertificateRoad)
#include "test_certificate_road.moc"
