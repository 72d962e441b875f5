/*
 * Lays out one death form for correction and consultation, fills it from the stored act and the
 * local reference tables, and opens the extract or the full copy from what the form then holds.
 * The load keeps the identifier and the reference rows in members, and source() later hands them
 * to the documents with the act's values. The load gate is pending from construction, and each
 * document press checks it again. The deriving screen supplies the body fields and its own reading
 * of the act through virtual methods.
 */
#include "screens/deces/stored_death_page.h"

#include "screens/deces/death_fields.h"
#include "screens/registres/document_openers.h"
#include "widgets/theme.h"

#include <QDebug>

// Declares the fields but starts no load: _chargerDonneesCompletes() calls readRecord() and
// showAct(), whose overrides in the deriving class cannot be reached while this constructor runs.
StoredDeathPage::StoredDeathPage(QJsonObject decesData, FormKit::Mode mode, const QString& title, const QColor& colour,
                                 QWidget* parent)
    : FormKit::FormPage(title, colour, 700, parent, Actions::FixedBar), m_decesData(std::move(decesData)) {
    // A correction's form takes the primary colour whatever `colour` is; a consultation's form
    // follows the page.
    m_form = new FormKit::Form(this, mode == FormKit::Mode::Correction ? Theme::primary : colour, mode);
    m_form->add(DeathFields::fields(mode));
    setLoadPending();
}

QList<FormKit::Line> StoredDeathPage::storedLines(FormKit::Line own) {
    using namespace FormKit;
    // A line tagged with one of these lists belongs to that mode, an untagged one to both. So
    // nom_prenoms is listed twice: beside sexe for a correction, alone for a consultation, where
    // sexe joins the birth line.
    const QList<Mode> correction{Mode::Correction};
    const QList<Mode> consultation{Mode::Consultation};
    const bool correcting = m_form->mode() == Mode::Correction;
    return {
        FormKit::section("1. RÉFÉRENCES DE L'ACTE"),
        fields({"type_acte", "identifiant_acte"}),
        fields({"date_acte", "num_registre", "centre_etat_civil"}),
        FormKit::section("2. LE DÉFUNT"),
        fields({"nom_prenoms", "sexe"}).in(correction),
        fields({"date_naissance_defunt", "lieu_naissance_defunt"}).in(correction),
        fields({"nom_prenoms"}).in(consultation),
        fields({"sexe", "date_naissance_defunt", "lieu_naissance_defunt"}).in(consultation),
        caption(correcting ? QStringLiteral("DATE DÉCÈS (STATISTIQUES)") : QStringLiteral("DATE DÉCÈS"), Theme::error),
        fields({"jour_deces", "mois_deces", "annee_deces"}),
        fields({"heure_deces", "lieu_deces"}),
        fields({"profession_defunt", "domicile_defunt"}),
        fields({"situation_matrimoniale"}),
        mariageLine(),
        FormKit::section(correcting ? QStringLiteral("3. LES PARENTS DU DÉFUNT") : QStringLiteral("3. LES PARENTS")),
        parentHeader("LE PÈRE", "pere_decede"),
        fields({"nom_pere"}),
        fields({"date_naissance_pere", "lieu_naissance_pere"}),
        fields({"profession_pere", "domicile_pere"}),
        divider(),
        parentHeader("LA MÈRE", "mere_decedee"),
        fields({"nom_mere"}),
        fields({"date_naissance_mere", "lieu_naissance_mere"}),
        fields({"profession_mere", "domicile_mere"}),
        FormKit::section("4. JUGEMENT", "jugement"),
        fields({"jugement_num", "jugement_date"}),
        fields({"jugement_tribunal"}),
        FormKit::section("4. DÉCLARANT", "declarant").in(correction),
        own.in(correction),
        FormKit::section("4. DÉCLARANT").in(consultation),
        fields({"declarant_nom_prenoms"}).in(consultation),
        fields({"declarant_lien_parente"}).in(consultation),
        FormKit::section("5. SIGNATURE"),
        fields({"officier_nom", "officier_qualite"}),
        FormKit::section("6. MENTIONS MARGINALES", "mentions").in(consultation),
        own.in(consultation),
    };
}

void StoredDeathPage::addDocumentActions() {
    const QColor extraitColour{0x37, 0x47, 0x4F};
    // The button carries no check of its own: the handler asks documentsAllowed() on each press.
    addAction(
        QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), extraitColour, [this] { _afficherExtraitPDF(); }, true)
        ->setObjectName(QStringLiteral("extraitButton"));
    addAction(
        QStringLiteral("COPIE INTÉGRALE"), QStringLiteral("▤"), Theme::darkRed, [this] { _afficherCopiePDF(); }, true)
        ->setObjectName(QStringLiteral("copieButton"));
}

// The row exists only once the form runs this callback, which is how showMariage() gets its
// widget.
FormKit::Line StoredDeathPage::mariageLine() {
    return FormKit::custom([this](FormKit::Form& f) {
        m_mariageRow = f.row({"date_mariage", "nom_epoux_se"});
        return m_mariageRow;
    });
}

void StoredDeathPage::showMariage() {
    // Null until the custom line has been built. The situation is read from the form, so a change
    // of value needs a new call.
    if (m_mariageRow)
        m_mariageRow->setVisible(DeathRules::isMarried(m_form->value(QStringLiteral("situation_matrimoniale"))));
}

// Fills the form first and settles the gate last, so an act read in part is still visible beside
// the reason its documents are off.
QCoro::Task<void> StoredDeathPage::_chargerDonneesCompletes() {
    const bool correction = m_form->mode() == FormKit::Mode::Correction;
    setLoadPending();
    const std::optional<DeathRules::StoredAct> read = co_await alive(DeathRules::readStored(m_decesData, correction));
    if (!read) co_return;
    const DeathRules::StoredAct& stored = *read;
    // What could be read is shown; the gate below keeps a partial act from being saved or printed.
    m_form->setValues(stored.act.values);
    // Taken from the act as read, not from the list row in m_decesData.
    m_idSql = stored.act.values.value(DeathRules::kIdDeces);
    m_refs = stored.refs;
    m_form->setItemsFrom(QStringLiteral("signataires"), m_refs.officerNames());
    m_form->setItemsFrom(QStringLiteral("centres"), m_refs.centreNames());
    // act.ok and cause are separate tests: an act read whole while the local tables failed still
    // goes through readRecord(), then ends in setLoadFailed(). showAct() runs in either case.
    if (stored.act.ok) readRecord(stored);
    showAct();
    if (stored.cause.isEmpty()) {
        setLoadSucceeded();
    } else {
        qDebug().noquote() << (correction ? QStringLiteral("Erreur ModDeces: ")
                                          : QStringLiteral("Erreur ImprDeces: ")) +
                                  stored.cause;
        setLoadFailed(stored.cause, correction ? QStringLiteral("Enregistrement et documents désactivés.")
                                               : QStringLiteral("Documents désactivés."));
    }
}

// Takes the act's values from the caller, since they may differ from what was stored; the rest
// comes from the last load, except the layout, which an extract opened since may have replaced.
DeathDocuments::Source StoredDeathPage::source(DeathRules::Values act) const {
    DeathDocuments::Source s;
    s.act = std::move(act);
    s.idDecesSql = m_idSql;
    s.mairie = m_refs.mairie;
    s.layout = m_refs.extrait;
    s.signataires = m_refs.signataires;
    return s;
}

// Only a whole act prints; the correction's required fields are checked first.
bool StoredDeathPage::documentsAllowed() {
    // The order counts: validate() runs only on a loaded act, and only in a correction.
    return isLoaded() && (m_form->mode() != FormKit::Mode::Correction || m_form->validate());
}

void StoredDeathPage::_afficherCopiePDF() {
    if (!documentsAllowed()) return;
    // The body is passed as a callback, so the fields are read when the document asks for them,
    // not at the press.
    DeathDocuments::_afficherCopiePDF(this, DeathDocuments::plainTitles(), [this] { return _buildPdfBody(); });
}

void StoredDeathPage::_afficherExtraitPDF() {
    if (!documentsAllowed()) return;
    // The extract's template row becomes the layout row of the later copies too.
    DeathDocuments::_afficherExtraitPDF(
        this, DeathDocuments::plainTitles(), [this](const Row& row) { m_refs.extrait = row; },
        [this] { return _buildPdfBody(); });
}
