/*
 * Registers a new birth act, or one copied from the archives, on top of the shared register entry
 * page. entryConfig() gives the base the scripts, messages and body builder for the duplicate
 * check and the save. The constructor builds the form first, then starts reading the local
 * reference data, which supplies the default court. The save body and both documents are made from
 * the form's entries, and the archive flag chosen at opening decides the title, colour, fields and
 * save body.
 */
#include "screens/naissance/nouvelle_naissance.h"

#include "machinery/screen_factory.h"
#include "screens/naissance/birth_form.h"
#include "screens/registres/date_alert.h"
#include "screens/registres/document_openers.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/birth_rules.h"
#include "widgets/theme.h"

namespace {

const QColor kArchiveColour{0x37, 0x47, 0x4F};

// Used for both the title and the entry buttons, so the two keep the same colour in either mode.
QColor titleColour(bool isArchive) {
    return isArchive ? kArchiveColour : Theme::primary;
}

RegisterEntry::Config entryConfig() {
    RegisterEntry::Config c;
    // The stored-act screens ask for OwnTownHall instead; the choice decides which extract row the
    // documents receive.
    c.extrait = LocalRefs::Extrait::First;
    c.readErrorLabel = QStringLiteral("Erreur SQLite Naissance: ");
    c.dayKey = QStringLiteral("jour_naissance");
    c.doublonScript = QStringLiteral("verif_doublon_naissance.php");
    // The function itself is handed over, not its result, since the entries do not exist yet when
    // the configuration is built.
    c.doublonBody = BirthRules::doublonBody;
    // These keys are matched by position, so their order must follow registerLayout's parameters.
    c.doublonLayout = Doublon::registerLayout(
        QStringLiteral("nom_prenoms"), QStringLiteral("sexe"), QStringLiteral("jour_naissance"),
        QStringLiteral("mois_naissance"), QStringLiteral("annee_naissance"), QStringLiteral("lieu_naissance"),
        QStringLiteral("pere_nom_prenoms"), QStringLiteral("mere_nom_prenoms"), QStringLiteral("identifiant_acte"));
    c.saveScript = QStringLiteral("save_nouvelle_naissance.php");
    c.refusalFallback = QStringLiteral("Erreur");
    c.savedNotice = QStringLiteral("✅ Acte enregistré avec succès");
    return c;
}

} // namespace

NouvelleNaissancePage::NouvelleNaissancePage(bool isArchive, QWidget* parent)
    : RegisterEntryPage(isArchive ? QStringLiteral("SAISIE DES ARCHIVES : NAISSANCE")
                                  : QStringLiteral("ENREGISTREMENT D'UNE NAISSANCE"),
                        titleColour(isArchive), isArchive, entryConfig(), parent) {
    setObjectName(QStringLiteral("NouvelleNaissancePage"));
    // Must precede the reading of references: referencesRead() writes into "jugement_tribunal", a
    // field that buildForm() creates.
    buildForm();
    _initialiserPage();
}

void NouvelleNaissancePage::buildForm() {
    FormKit::Form& f = *m_form;
    f.add(BirthForm::fields(FormKit::Mode::New, m_isArchive));
    addLines(f, BirthForm::lines(FormKit::Mode::New, m_isArchive));
    addEntryActions(
        {QStringLiteral("EXTRAIT"), QStringLiteral("▤"), Theme::blueGrey}, [this] { _afficherExtraitPDF(); },
        {QStringLiteral("COPIE INTÉGRALE"), QStringLiteral("🖨"), Theme::blueGrey}, [this] { _afficherApercuPDF(); },
        titleColour(m_isArchive));
    // From here on the handlers look fields up by key, so the fields must already have been added.
    bindTypeAndOfficer();
    DateAlert::onSettled(f, "mois_naissance", [this] { _verifierCoherenceDate(); });
    // The year is typed, so it is checked on Enter and on leaving the field. Enter on "2024" runs
    // the check and remembers the text; leaving with "2024" unchanged runs no second one, while
    // any edit in between forgets it and leaving checks again.
    DateAlert::onCommitted(f, "annee_naissance", [this] { _verifierCoherenceDate(); });
    BirthForm::bindDeclarantTicks(f);
}

QCoro::Task<void> NouvelleNaissancePage::_initialiserPage() {
    // The constructor does not wait for this, so the form exists before the town hall's data has
    // arrived.
    co_await readReferences();
}

void NouvelleNaissancePage::referencesRead() {
    // The town hall's own name when its row has one, else the letterhead's.
    m_form->setValue(QStringLiteral("jugement_tribunal"),
                     BirthRules::defaultTribunal(m_mairie, Params::nomMairieEntete));
}

void NouvelleNaissancePage::_formatName(QLineEdit* field) {
    FormKit::recaseField(field);
}

void NouvelleNaissancePage::_verifierCoherenceDate() {
    const std::optional<QString> message = BirthRules::dateCoherenceMessage(
        m_form->value(QStringLiteral("jour_naissance")), m_form->value(QStringLiteral("mois_naissance")),
        m_form->value(QStringLiteral("annee_naissance")));
    // Only warns: the date fields keep what was typed.
    if (message) _alerteDate(*message);
}

Fields NouvelleNaissancePage::saveBody(const FormKit::Values& values) const {
    // Works from the values it is given rather than from the form; the town hall id and archive
    // flag are not among them and are added here.
    return BirthRules::saveBody(values, AppConfig::mairieId(), m_isArchive);
}

void NouvelleNaissancePage::_afficherApercuPDF() {
    if (!entriesSendable()) return;
    // Takes the fields from saveFields() and not from a stored act, so the document shows the
    // current entries.
    BirthDocuments::_afficherApercuPDF(this, {saveFields(), m_mairie, m_extrait, m_signataires});
}

void NouvelleNaissancePage::_afficherExtraitPDF() {
    if (!entriesSendable()) return;
    BirthDocuments::_afficherExtraitPDF(this, {saveFields(), m_mairie, m_extrait, m_signataires});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("NouvelleNaissancePage"), [](const ScreenArgs& a) {
    // A missing "isArchive" reads as false and opens the ordinary declaration.
    return new NouvelleNaissancePage(a.value(QStringLiteral("isArchive")).toBool());
});
