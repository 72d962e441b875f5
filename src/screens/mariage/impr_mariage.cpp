/*
 * Shows a stored marriage act read-only and opens its extract or its copy. The constructor builds
 * the form and the buttons, then starts the load, which reads the act from the server and after it
 * the local reference data. Two separate gates guard the documents: the load must be complete, and
 * the stored month must be acceptable. Document bodies are built on demand from the form's values
 * and the members the load filled.
 */
#include "screens/mariage/impr_mariage.h"

#include "machinery/screen_factory.h"
#include "screens/mariage/marriage_form.h"
#include "screens/mariage/month_gate.h"
#include "screens/registres/document_openers.h"
#include "services/marriage_loads.h"
#include "widgets/theme.h"

#include <QDebug>

namespace {
const QString kDisabled = QStringLiteral("Documents désactivés.");
using Screen = MarriageDocuments::Screen;
} // namespace

ImprMariagePage::ImprMariagePage(QJsonObject mariageData, QWidget* parent)
    : FormKit::FormPage(MarriageForm::look(MarriageForm::Screen::Consultation).title, Theme::darkRed, 700, parent,
                        Actions::FixedBar),
      m_mariageData(std::move(mariageData)) {
    setObjectName(QStringLiteral("ImprMariagePage"));
    m_form = new FormKit::Form(this, Theme::darkRed, FormKit::Mode::Consultation);
    m_form->add(MarriageForm::fields(MarriageForm::Screen::Consultation, {}));
    addLines(*m_form, MarriageForm::consultationLines());
    FormKit::ActionButton* extrait = addAction(
        QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), Theme::info, [this] { _afficherExtraitPDF(); }, true);
    extrait->setObjectName(QStringLiteral("extraitButton"));
    FormKit::ActionButton* copie = addAction(
        QStringLiteral("COPIE D'ACTE"), QStringLiteral("📄"), Theme::error, [this] { _afficherCopiePDF(); }, true);
    copie->setObjectName(QStringLiteral("copieButton"));
    // Filled before the load starts, because the load's last step hands these buttons to the month
    // gate. The guarded pointers turn null if a button is destroyed first.
    m_documentButtons = {extrait, copie};
    setLoadPending();
    _chargerDonnees();
}

QCoro::Task<void> ImprMariagePage::_chargerDonnees() {
    setLoadPending();
    // Only the server identifier names the act: an act number could name another town hall's act.
    const std::optional<qint64> id = MarriageLoads::rowActId(m_mariageData.value(u"id_mariage"));
    // Without a usable identifier no request is sent, and the page stays empty with the reason
    // shown.
    if (!id) {
        const QString cause = QStringLiteral("cet acte n'a pas d'identifiant sur le serveur ; actualisez la liste.");
        qDebug().noquote() << QStringLiteral("Erreur ImprMariage: ") + cause;
        setLoadFailed(cause, kDisabled);
        co_return;
    }
    const Send::Request<MarriageLoads::Outcome> load = MarriageForm::load(*id, MarriageLoads::consultationReadings());
    const std::optional<MarriageLoads::Outcome> read = co_await send(load);
    if (!read) co_return;
    const MarriageLoads::Outcome& loaded = *read;
    // What could be read is shown; the gate keeps a partial act from printing.
    m_form->setValues(loaded.values);
    // Both are kept aside from the values as read: the identifier goes into the documents' source,
    // the month into the gate.
    m_idMariage = loaded.values.value(QStringLiteral("id_mariage"));
    m_moisMariage = loaded.values.value(QStringLiteral("mois_mariage"));
    // Read even when the act came back incomplete, so m_refs is filled in either case.
    const std::optional<LocalRefs::Refs> refs = co_await alive(LocalRefs::read(LocalRefs::Extrait::OwnTownHall));
    if (!refs) co_return;
    m_refs = *refs;
    // The act's own cause comes first: if both the act and the local tables failed, only the act's
    // is shown.
    const QString cause = !loaded.complete ? loaded.cause : m_refs.error;
    if (cause.isEmpty()) {
        setLoadSucceeded();
    } else {
        qDebug().noquote() << QStringLiteral("Erreur ImprMariage: ") + cause;
        setLoadFailed(cause, kDisabled);
    }
    // Nothing can be chosen here: an act whose month is outside the list does not print from this screen.
    MarriageMonthGate::apply(*this, m_documentButtons, m_moisMariage);
}

// Assembled anew at each call, so a document gets the form and the references as they stand at
// that moment.
MarriageDocuments::Source ImprMariagePage::documentSource() const {
    MarriageDocuments::Source source;
    source.act = m_form->values();
    source.idMariage = m_idMariage;
    source.mairie = m_refs.mairie;
    source.signataires = m_refs.signataires;
    source.settings = m_refs.extrait;
    return source;
}

Fields ImprMariagePage::_buildBodyData() const {
    return MarriageDocuments::copyBody(Screen::Consultation, documentSource());
}

void ImprMariagePage::_afficherCopiePDF() {
    // Asked again at each press, beside the state already applied to the buttons after the load.
    if (!MarriageMonthGate::allows(*this, m_moisMariage)) return;
    MarriageDocuments::_afficherCopiePDF(this, MarriageDocuments::look(Screen::Consultation),
                                         [this] { return _buildBodyData(); });
}

void ImprMariagePage::_afficherExtraitPDF() {
    // The month is checked before a template is offered, so an act that cannot print asks for no
    // choice.
    if (!MarriageMonthGate::allows(*this, m_moisMariage)) return;
    // Built once the template is chosen, which only a live screen hears.
    MarriageDocuments::_afficherExtraitPDF(
        this, MarriageDocuments::look(Screen::Consultation), [this](const ExtraitTemplate& choice) {
            // The chosen template's settings are passed beside the source, which still carries
            // those read at load; the copy has only the latter.
            return MarriageDocuments::extractBody(Screen::Consultation, documentSource(), choice.settings);
        });
}

// Without a "mariageData" argument the page receives an empty object, which has no id_mariage.
VELTARO_REGISTER_SCREEN(QStringLiteral("ImprMariagePage"), [](const ScreenArgs& a) {
    return new ImprMariagePage(a.value(QStringLiteral("mariageData")).toJsonObject());
});
