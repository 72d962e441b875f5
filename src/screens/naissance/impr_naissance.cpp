/*
 * Shows a stored birth act for reading and opens its copy or its extract. The constructor puts the
 * two document buttons on the bar and starts the load inherited from the base page. Both handlers
 * do nothing until that load has succeeded; they then take one bundle of form values, mentions and
 * reference data from storedAct() and hand it to BirthDocuments, which builds the document.
 */
#include "screens/naissance/impr_naissance.h"

#include "machinery/screen_factory.h"
#include "screens/registres/document_openers.h"
#include "widgets/theme.h"

ImprNaissancePage::ImprNaissancePage(QJsonObject naissanceData, QWidget* parent)
    : StoredBirthPage(std::move(naissanceData), FormKit::Mode::Consultation,
                      QStringLiteral("CONSULTATION ET IMPRESSION"), Theme::darkBlueGrey, parent) {
    setObjectName(QStringLiteral("ImprNaissancePage"));
    addAction(
        QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), Theme::info, [this] { _afficherExtraitPDF(); }, true)
        ->setObjectName(QStringLiteral("extraitButton"));
    addAction(
        QStringLiteral("COPIE INTÉGRALE"), QStringLiteral("📄"), Theme::success, [this] { _afficherApercuPDF(); }, true)
        ->setObjectName(QStringLiteral("copieButton"));
    _chargerDonneesCompletes();
}

void ImprNaissancePage::_afficherApercuPDF() {
    if (!isLoaded()) return;
    BirthDocuments::openStoredCopy(this, BirthDocuments::consultationCopyBody(storedAct()));
}

QCoro::Task<void> ImprNaissancePage::_afficherExtraitPDF() {
    if (!isLoaded()) co_return;
    // Taken before the wait and copied into the lambda, so the extract is built from the act as it
    // stood at the click and the lambda needs nothing from the page.
    const BirthDocuments::StoredAct act = storedAct();
    // Named first: g++ 12 destroys a temporary lambda twice inside a co_await expression.
    std::function<Fields(const Row&)> body = [act](const Row& templateRow) {
        return BirthDocuments::consultationExtractBody(act, templateRow);
    };
    co_await BirthDocuments::openStoredExtract(this, std::move(body));
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ImprNaissancePage"), [](const ScreenArgs& a) {
    return new ImprNaissancePage(a.value(QStringLiteral("naissanceData")).toJsonObject());
});
