/*
 * Records a new death act, either a current one or an archive entry, and offers its extract and
 * full copy. A configuration passed to the base class names the scripts, the duplicate check and
 * the messages; this page adds the form, the rules tying its fields together and the bodies to
 * send or print. Construction builds the form, then starts reading the local references without
 * waiting for them. The saved act's server id is kept from the answer and goes into the documents.
 * The archive flag runs through all of it: colours, fields, saved body and printed values.
 */
#include "screens/deces/nouveau_deces.h"

#include "machinery/screen_factory.h"
#include "screens/deces/death_fields.h"
#include "screens/registres/date_alert.h"
#include "screens/registres/document_openers.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/json_read.h"
#include "widgets/theme.h"

#include <QJsonObject>

using DeathRules::DateEvent;

namespace {

const QColor kArchiveColour{0x37, 0x47, 0x4F};
const QColor kExtraitColour{0x45, 0x5A, 0x64};
const QColor kArchiveSaveColour{0x60, 0x7D, 0x8B};

// A free function, because its result is needed by the base class before the page's own members
// exist.
RegisterEntry::Config entryConfig() {
    RegisterEntry::Config c;
    c.extrait = LocalRefs::Extrait::OwnTownHall;
    c.readErrorLabel = QStringLiteral("Erreur SQLite Décès: ");
    // These keys, like those of the duplicate layout below, must be the ones of the death field
    // table. They are plain strings, so the compiler would not notice a renamed field.
    c.dayKey = QStringLiteral("jour_deces");
    c.doublonScript = QStringLiteral("verif_doublon_deces.php");
    // The function itself is stored, not its result: the body is made when the check runs.
    c.doublonBody = DeathRules::doublonBody;
    c.doublonLayout = Doublon::registerLayout(
        QStringLiteral("nom_prenoms"), QStringLiteral("sexe"), QStringLiteral("jour_deces"),
        QStringLiteral("mois_deces"), QStringLiteral("annee_deces"), QStringLiteral("lieu_deces"),
        QStringLiteral("nom_pere"), QStringLiteral("nom_mere"), QStringLiteral("identifiant_acte"));
    c.doublonTexts.overrideColour = Theme::darkRed;
    c.saveScript = QStringLiteral("save_nouveau_deces.php");
    c.savedNotice = QStringLiteral("✅ Acte de décès enregistré");
    return c;
}

} // namespace

// The order matters: the form and its marriage row must stand before the reading of references can
// touch the page.
NouveauDecesPage::NouveauDecesPage(bool isArchive, QWidget* parent)
    : RegisterEntryPage(isArchive ? QStringLiteral("SAISIE DES ARCHIVES : DÉCÈS")
                                  : QStringLiteral("ENREGISTREMENT D'UN DÉCÈS"),
                        isArchive ? kArchiveColour : Theme::darkRed, isArchive, entryConfig(), parent) {
    setObjectName(QStringLiteral("NouveauDecesPage"));
    buildForm();
    _initialiserDonnees();
}

void NouveauDecesPage::buildForm() {
    FormKit::Form& f = *m_form;
    // A copy of the table's specs, changed locally, so the rule added below applies to this page
    // and not to the correction. It has to be set before f.add() takes the specs in.
    QList<FormKit::FieldSpec> specs = DeathFields::fields(FormKit::Mode::New, m_isArchive);
    for (FormKit::FieldSpec& s : specs)
        if (s.key == QLatin1String("mois_deces"))
            // No day is stored with month "Inconnu": the save says so under "Mois".
            s.validator = [this](const QString& month) {
                return DeathRules::saveDateProblem(m_form->value(QStringLiteral("jour_deces")), month);
            };
    f.add(specs);
    const QColor parentColour = m_isArchive ? kArchiveColour : Theme::primary;
    using namespace FormKit;
    // The order here is the order on screen. Each key must exist in the table for Mode::New; the
    // hour of birth and the printing date, for instance, are available in this mode and laid out
    // nowhere else.
    addLines(f, {FormKit::section(QStringLiteral("1. RÉFÉRENCES DE L'ACTE")),
                 fields({"type_acte", "identifiant_acte"}),
                 fields({"date_acte", "num_registre", "centre_etat_civil"}),
                 FormKit::section(QStringLiteral("2. LE DÉFUNT")),
                 fields({"nom_prenoms", "sexe"}),
                 fields({"date_naissance_defunt", "heure_naissance_defunt", "lieu_naissance_defunt"}),
                 caption(QStringLiteral("DATE DÉCÈS (STATISTIQUES)"), Theme::error),
                 fields({"jour_deces", "mois_deces", "annee_deces"}),
                 fields({"heure_deces", "lieu_deces"}),
                 fields({"profession_defunt", "domicile_defunt"}),
                 fields({"situation_matrimoniale"}),
                 custom([this](Form& form) {
                     // Builds the row, keeps it for setSituation() and returns it for the layout
                     // in one expression.
                     return m_mariageRow = form.row({"date_mariage", "nom_epoux_se"});
                 }),
                 FormKit::section(QStringLiteral("3. LES PARENTS DU DÉFUNT")),
                 parentHeader(QStringLiteral("LE PÈRE"), "pere_decede", parentColour),
                 fields({"nom_pere"}),
                 fields({"date_naissance_pere", "lieu_naissance_pere"}),
                 fields({"profession_pere", "domicile_pere"}),
                 divider(),
                 parentHeader(QStringLiteral("LA MÈRE"), "mere_decedee", parentColour),
                 fields({"nom_mere"}),
                 fields({"date_naissance_mere", "lieu_naissance_mere"}),
                 fields({"profession_mere", "domicile_mere"}),
                 FormKit::section(QStringLiteral("4. DÉCLARANT"), QStringLiteral("declarant")),
                 tickLine(QStringLiteral("Cocher si : "), {"declarant_pere", "declarant_mere"}),
                 fields({"declarant_nom_prenoms"}),
                 fields({"declarant_lien_parente", "declarant_profession"}),
                 fields({"declarant_domicile"}),
                 FormKit::section(QStringLiteral("4. JUGEMENT"), QStringLiteral("jugement")),
                 fields({"jugement_num", "jugement_date"}),
                 fields({"jugement_tribunal"}),
                 FormKit::section(QStringLiteral("5. SIGNATURE ET IMPRESSION")),
                 fields({m_isArchive ? DeathRules::kOfficierSaisi : QStringLiteral("officier_nom"), "officier_qualite",
                         "date_impression"})});
    // A prefill worked out from the town hall's heading; as an ordinary form value it can still be
    // typed over.
    f.setValue(QStringLiteral("jugement_tribunal"), DeathRules::defaultTribunal(Params::nomMairieEntete));
    // Applied once by hand for the initial choice, since the handler is attached only further
    // down. It must follow addLines(), which creates the marriage row it shows or hides.
    setSituation(f.value("situation_matrimoniale"));

    // The extract comes first, then the copy; the last argument is the save button's colour, which
    // differs for archives.
    addEntryActions(
        {QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), kExtraitColour}, [this] { _afficherExtraitPDF(); },
        {QStringLiteral("COPIE"), QStringLiteral("▤"), Theme::darkRed}, [this] { _afficherCopiePDF(); },
        m_isArchive ? kArchiveSaveColour : Theme::primary);

    bindTypeAndOfficer();
    f.onChosen("situation_matrimoniale", [this](const QString& situation) { setSituation(situation); });
    // The death date is checked on what the agent settled, never on a key typed or a month passed over: an
    // alert open under the typing would take the next keys.
    DateAlert::onCommitted(f, "jour_deces", [this] { onDateEvent(DateEvent::DayLeft); });
    // The month is a choice and not a typed text, hence onSettled here and onCommitted for the day
    // and the year.
    DateAlert::onSettled(f, "mois_deces", [this] { onDateEvent(DateEvent::MonthChosen); });
    DateAlert::onCommitted(f, "annee_deces", [this] { onDateEvent(DateEvent::YearLeft); });
    DeathFields::bindDeclarantTicks(f);
}

// Only the row's visibility changes; a marriage date or spouse already typed stays in the form
// when the row is hidden.
void NouveauDecesPage::setSituation(const QString& situation) {
    m_mariageRow->setVisible(DeathRules::isMarried(situation));
}

// The constructor drops this task: it runs up to its first suspension at once and the rest follows
// from the event loop, so the page may be on screen before the references are read.
QCoro::Task<void> NouveauDecesPage::_initialiserDonnees() {
    co_await readReferences();
}

// The event tells which part was just settled, but all three parts are read from the form at that
// moment, so the rule can weigh them together. No message means no alert.
void NouveauDecesPage::onDateEvent(DateEvent event) {
    const std::optional<QString> message = DeathRules::dateAlert(event, m_form->value(QStringLiteral("jour_deces")),
                                                                 m_form->value(QStringLiteral("mois_deces")),
                                                                 m_form->value(QStringLiteral("annee_deces")));
    if (message) _alerteDate(*message);
}

// Uses the values handed in and not the form, so the body matches what the caller decided to save.
// The town hall's id is read at each call.
Fields NouveauDecesPage::saveBody(const FormKit::Values& values) const {
    return DeathRules::saveBody(values, AppConfig::mairieId(), m_isArchive);
}

// Unlike the save body, this takes a fresh snapshot of the form. An id left at 0 is sent as the
// text "0".
Fields NouveauDecesPage::_buildPdfBody() {
    DeathDocuments::Source source;
    // The archive flag is passed on because an archive entry holds its officer under the typed
    // key, not under officier_nom.
    source.act = DeathRules::actValues(m_form->snapshot(), m_isArchive);
    source.idDecesSql = QString::number(m_savedId);
    source.mairie = m_mairie;
    source.layout = m_extrait;
    source.signataires = m_signataires;
    return DeathDocuments::pdfBody(source);
}

// Keeps the id for later documents. An answer without a usable id_deces is not treated as a failed
// save.
void NouveauDecesPage::actSaved(const QJsonObject& answer) {
    // A text of digits is taken too; any other form leaves 0, the act being on the server all the same.
    m_savedId = Json::integer(answer.value(QStringLiteral("id_deces"))).value_or(0);
}

// The body is passed as a function, so the form is read when the document asks for it and not at
// the click.
void NouveauDecesPage::_afficherCopiePDF() {
    if (!entriesSendable()) return;
    DeathDocuments::_afficherCopiePDF(this, DeathDocuments::newActTitles(), [this] { return _buildPdfBody(); });
}

void NouveauDecesPage::_afficherExtraitPDF() {
    // Stops here when the entries cannot be sent, before any layout is fetched or body built.
    if (!entriesSendable()) return;
    // Two callbacks share m_extrait: the first stores the layout row it receives, and the second
    // builds the body, which reads that member. The body must therefore be asked for after the row
    // has been delivered.
    DeathDocuments::_afficherExtraitPDF(
        this, DeathDocuments::newActTitles(), [this](const Row& row) { m_extrait = row; },
        [this] { return _buildPdfBody(); });
}

// An absent isArchive argument converts to false, which opens the page for a current act.
VELTARO_REGISTER_SCREEN(QStringLiteral("NouveauDecesPage"), [](const ScreenArgs& a) {
    return new NouveauDecesPage(a.value(QStringLiteral("isArchive")).toBool());
});
