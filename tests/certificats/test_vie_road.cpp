// The road of a certificate of residence and of an individual life certificate against the trial server:
// issued, previewed, found in the list, corrected from it (the row brings back what was sent), and the
// individual one deleted.
#include "screen_world.h"
#include "screens/certificats/certificat_residence.h"
#include "screens/certificats/certificat_vie_individuel.h"
#include "screens/certificats/mod_residence.h"
#include "screens/certificats/mod_vie_individuel.h"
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

class TestVieRoad : public QObject, CertificateWorld {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> serverDir;
    std::unique_ptr<TrialServerProcess> server;

    template <typename Page> Page* openPage() {
        auto* page = new Page;
        nav()->open(page);
        return waitLoaded(page);
    }
    // The document of a preview, as text.
    QString previewText(QWidget* page) {
        QByteArray document;
        closePreviewWhenLoaded(&document);
        press(page, "previewButton");
        if (!document.startsWith("%PDF")) return {};
        return pdfText(document);
    }
    void back(QWidget* page) {
        page->findChild<QToolButton*>("backButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(nav()->current() != page, 20000);
    }
    ListeActesDiversPage* openList() {
        auto* list = new ListeActesDiversPage;
        nav()->open(list);
        if (!QTest::qWaitFor([list] { return !list->isLoading(); }, 20000)) qFatal("list still loading");
        return list;
    }
    static QJsonObject rowFor(ListeActesDiversPage* list, const QString& numero, int* index = nullptr) {
        const QList<QJsonObject>& shown = list->shownActes();
        for (int i = 0; i < shown.size(); ++i)
            if (shown.at(i).value("numero_identifiant").toString() == numero) {
                if (index) *index = i;
                return shown.at(i);
            }
        return {};
    }
    template <typename Page> Page* openCorrection(ListeActesDiversPage* list, const QString& numero) {
        int row = -1;
        rowFor(list, numero, &row);
        if (row < 0) qFatal("act %s not listed", qPrintable(numero));
        clickRowAction(list, row, "editButton");
        auto* correction = qobject_cast<Page*>(nav()->current());
        if (!correction) qFatal("no correction screen");
        return waitLoaded(correction);
    }
    bool listBackUntil(ListeActesDiversPage* list, const std::function<bool()>& check) {
        return QTest::qWaitFor([&] { return nav()->current() == list && !list->isLoading() && check(); }, 20000);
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
        addTownHallRow(1);
        addSignatory("KABORÉ Issa", "Officier de l'Etat Civil");
        addSignatory("ZONGO Marc", "Maire");
    }
    void cleanup() {
        Api::resetNetwork();
        server.reset();
        serverDir.reset();
        end();
    }

    void residenceRoad() {
        auto* page = openPage<CertificatResidencePage>();
        type(page, "numero_identifiant", "RES-7/2025");
        choice(page, "civilite")->choose("Mademoiselle");
        type(page, "nom_complet", "SAWADOGO Aminata");
        type(page, "date_naissance", "1996");
        type(page, "lieu_naissance", "Ziniaré");
        type(page, "profession", "Enseignante");
        type(page, "domicile", "Koudougou, secteur 2");
        type(page, "date_residence", "01/09/2015");
        choice(page, "type_piece")->choose("CNIB");
        type(page, "piece_num", "B0123456");
        type(page, "quittance_num", "Q-55");
        choice(page, "officier_signataire")->choose("KABORÉ Issa");
        choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        const QString id = page->idActe();
        QVERIFY(!id.isEmpty());
        const QString text = previewText(page);
        QVERIFY2(text.contains("SAWADOGO Aminata"), qPrintable(text));
        back(page);

        auto* list = openList();
        const QJsonObject row = rowFor(list, "RES-7/2025");
        QCOMPARE(row.value("type_acte").toString(), QString("RESIDENCE"));
        QCOMPARE(row.value("nom_complet").toString(), QString("SAWADOGO Aminata"));

        auto* correction = openCorrection<ModResidencePage>(list, "RES-7/2025");
        QCOMPARE(title(correction), QString("MODIFIER : SAWADOGO Aminata"));
        QCOMPARE(textOf(correction, "id_acte"), id);
        QCOMPARE(textOf(correction, "date_delivrance"), QDate::currentDate().toString("dd/MM/yyyy"));
        QCOMPARE(textOf(correction, "date_naissance"), QString("1996"));
        QCOMPARE(textOf(correction, "date_residence"), QString("2015-09-01")); // as stored
        QCOMPARE(textOf(correction, "piece_num"), QString("B0123456"));
        QCOMPARE(textOf(correction, "quittance_num"), QString("Q-55"));
        QCOMPARE(choice(correction, "civilite")->value(), QString("Mademoiselle"));
        QCOMPARE(choice(correction, "officier_signataire")->value(), QString("KABORÉ Issa"));
        type(correction, "domicile", "Koudougou, secteur 5");
        choice(correction, "officier_signataire")->choose("ZONGO Marc");
        press(correction, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Résidence mise à jour"), 20000);
        QVERIFY2(previewText(correction).contains("Koudougou, secteur 5"), "corrected preview");
        back(correction);
        QVERIFY(listBackUntil(
            list, [&] { return rowFor(list, "RES-7/2025").value("domicile").toString() == "Koudougou, secteur 5"; }));
        QCOMPARE(rowFor(list, "RES-7/2025").value("officier_signataire").toString(), QString("ZONGO Marc"));
    }

    void individualLifeRoad() {
        auto* page = openPage<CertificatVieIndividuelPage>();
        const QString predicted = page->predictedId();
        QVERIFY(!predicted.isEmpty());
        QVERIFY(button(page, "previewButton")->isEnabled());
        type(page, "numero_identifiant", "VIE-3/2025");
        choice(page, "civilite")->choose("Monsieur");
        type(page, "nom_complet", "OUÉDRAOGO Ali");
        type(page, "date_naissance", "12/03/1950");
        type(page, "lieu_naissance", "Koudougou");
        type(page, "profession", "Retraité");
        type(page, "domicile", "Secteur 1");
        choice(page, "type_piece")->choose("Passeport");
        type(page, "piece_num", "P-9");
        choice(page, "officier_signataire")->choose("ZONGO Marc");
        choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
        QVERIFY(previewText(page).contains("OUÉDRAOGO Ali"));
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        QCOMPARE(page->idActe(), predicted); // nobody else saved meanwhile
        back(page);

        auto* list = openList();
        auto* correction = openCorrection<ModVieIndividuelPage>(list, "VIE-3/2025");
        QCOMPARE(textOf(correction, "date_naissance"), QString("12/03/1950"));
        QCOMPARE(textOf(correction, "piece_num"), QString("P-9"));
        QCOMPARE(choice(correction, "type_piece")->value(), QString("Passeport"));
        type(correction, "profession", "Ancien instituteur");
        press(correction, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Mis à jour réussie"), 20000);
        const QString text = previewText(correction);
        QVERIFY2(text.contains("certifions que"), qPrintable(text));
        back(correction);
        QVERIFY(listBackUntil(
            list, [&] { return rowFor(list, "VIE-3/2025").value("profession").toString() == "Ancien instituteur"; }));
        QCOMPARE(rowFor(list, "VIE-3/2025").value("date_naissance").toString(), QString("1950-03-12"));

        correction = openCorrection<ModVieIndividuelPage>(list, "VIE-3/2025");
        answerDeletion(nullptr, true);
        press(correction, "deleteButton");
        QVERIFY(listBackUntil(list, [&] { return rowFor(list, "VIE-3/2025").isEmpty(); }));
        QCOMPARE(Notices::last().text, QString("✅ Acte supprimé"));
    }
};

QTEST_MAIN(TestVieRoad)
#include "test_vie_road.moc"
