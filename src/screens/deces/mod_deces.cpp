/*
 * Lets an agent correct a stored death act and send it back. The form is built and wired first,
 * then the load fills it, and showing the act adjusts the sections to its type and marital
 * situation. The same adjustments run when the agent changes either choice. Saving passes through
 * guards, validation and a single request, and the page changes its state only after a successful
 * answer.
 */
#include "screens/deces/mod_deces.h"

#include "screens/deces/death_fields.h"

#include "machinery/screen_factory.h"
#include "screens/registres/register_save.h"
#include "widgets/tab_order.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using FormKit::Mode;

namespace {
const QString kDeclaration = QStringLiteral("Déclaration");
} // namespace

ModDecesPage::ModDecesPage(QJsonObject decesData, bool /*isArchive: the correction never reads it*/, QWidget* parent)
    : StoredDeathPage(std::move(decesData), Mode::Correction, QStringLiteral("MODIFICATION D'UN DÉCÈS"), Theme::darkRed,
                      parent) {
    setObjectName(QStringLiteral("ModDecesPage"));
    buildForm();
    _chargerDonneesCompletes();
}

void ModDecesPage::buildForm() {
    using namespace FormKit;
    // The declarant's ticks and fields show for a declaration only; the section stays, numbered 5, otherwise.
    const auto declarant = [this](Form& f) {
        // Kept as a member so that setTypeActe() can hide the whole block at once. It must exist
        // before the first showAct(), which uses it without a null test.
        m_declarantBody = new QWidget(this);
        auto* column = new QVBoxLayout(m_declarantBody);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(f.tickLine(QStringLiteral("Cocher si : "), {"declarant_pere", "declarant_mere"}));
        column->addWidget(f.widget("declarant_nom_prenoms"));
        column->addWidget(f.row({"declarant_lien_parente", "declarant_profession"}));
        column->addWidget(f.widget("declarant_domicile"));
        return m_declarantBody;
    };
    addLines(*m_form, storedLines(custom(declarant)));
    addDocumentActions();
    m_saveButton = addAction(
        QStringLiteral("ENREGISTRER"), QStringLiteral("💾"), Theme::primary, [this] { _sauvegarderModification(); },
        true);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));

    Form& f = *m_form;
    // A type or situation set by the load is not left to these handlers: showAct() applies both
    // explicitly.
    f.onChosen("type_acte", [this](const QString& type) { setTypeActe(type); });
    f.onChosen("situation_matrimoniale", [this](const QString&) { showMariage(); });
    // Choosing an officer keeps the quality as it was.
    DeathFields::bindDeclarantTicks(f);
    // The declarant's block is put together beside the kit's lines: Tab follows the screen.
    TabOrder::followLayout(this);
    showAct();
}

void ModDecesPage::showAct() {
    setTypeActe(m_form->value(QStringLiteral("type_acte")));
    showMariage();
}

// For "Déclaration" the judgment is hidden and the declarant is section 4 with its fields. For
// "Jugement" the judgment section appears, and the declarant's heading becomes 5 with its fields
// hidden. Hiding does not clear them.
void ModDecesPage::setTypeActe(const QString& type) {
    const bool declaration = type == kDeclaration;
    showSection(QStringLiteral("jugement"), type == QLatin1String("Jugement"));
    section(QStringLiteral("declarant"))
        .title->setText(declaration ? QStringLiteral("4. DÉCLARANT") : QStringLiteral("5. DÉCLARANT"));
    m_declarantBody->setVisible(declaration);
}

Fields ModDecesPage::updateFields() {
    return DeathRules::updateBody(m_form->snapshot(), idSql());
}

// Runs as a coroutine started by the button. The isSaving() test stops a second click from sending
// the act twice while a request is pending.
QCoro::Task<void> ModDecesPage::_sauvegarderModification() {
    // A partial form never overwrites the stored act.
    if (isSaving() || !isLoaded()) co_return;
    if (!m_form->validate()) co_return;
    RegisterSave::Steps steps;
    // The body is taken from the form here, before the wait; what is typed during the request is
    // not part of it.
    steps.save = RegisterSave::request(
        QStringLiteral("sync_deces.php"), updateFields(),
        {QStringLiteral("✅ Acte mis à jour"), QStringLiteral("❌ Erreur : "), QStringLiteral("Erreur")});
    const std::optional<Answer::Outcome> out = co_await RegisterSave::run(this, std::move(steps));
    // No outcome, or a refused one, leaves the button and the page's state as they were, so the
    // agent can try again.
    if (!out || !out->ok()) co_return;
    markCorrectionSent();
    m_saveButton->setLook(QStringLiteral("MODIFIÉ"), QStringLiteral("✔"), Theme::primary);
}

Fields ModDecesPage::_buildPdfBody() {
    // The archive argument is false whatever the page was opened with, because the correction form
    // has only the chosen officer and no typed one.
    return DeathDocuments::pdfBody(source(DeathRules::actValues(m_form->snapshot(), false)));
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModDecesPage"), [](const ScreenArgs& a) {
    return new ModDecesPage(a.value(QStringLiteral("decesData")).toJsonObject(),
                            a.value(QStringLiteral("isArchive")).toBool());
});
