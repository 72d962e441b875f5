// The one-form screens' part of the certificate frame: the bottom bars of a certificate being entered and of
// its correction, with their save, update, preview and deletion.
#include "widgets/certificate_frame.h"

#include "widgets/notices.h"
#include "widgets/pending.h"

#include <QDebug>
#include <QPointer>

namespace Certificate {

// Only the two buttons are set up here. Loading waits for _initialiserPage(), whereas
// CertificateCorrection starts its own load from its constructor.
CertificateEntry::CertificateEntry(Config config, EntrySpec entry, QWidget* parent)
    : CertificateFrame(std::move(config), parent), m_entry(std::move(entry)) {
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_saveButton = addButton(QStringLiteral("saveButton"), QStringLiteral("ENREGISTRER"), QStringLiteral("💾"),
                             Theme::primary, [this] { _sauvegarder(); });
    setBusyButton(m_saveButton, QStringLiteral("💾"));
}

QCoro::Task<void> CertificateEntry::_initialiserPage() {
    co_await load();
}

QCoro::Task<void> CertificateEntry::_sauvegarder() {
    co_await save(m_entry.saveScript, m_entry.saveBody, m_entry.refusalFallback);
}

// Tells whether the act has gone far enough for a preview under the entry's rule. An act that has
// the id "12" but is not saved passes under Identified and fails under Saved; Start lets even an
// empty form through.
bool CertificateEntry::previewable() const {
    switch (m_entry.previewFrom) {
    case PreviewFrom::Start:
        return true;
    case PreviewFrom::Saved:
        return isSaved();
    case PreviewFrom::Identified:
        return isSaved() || !idActe().isEmpty();
    }
    // Reached only by a value that no case names; without it the function could end with no
    // result.
    return true;
}

void CertificateEntry::_afficherApercuPDF() {
    if (!previewable()) {
        if (m_entry.asksToSave)
            Notices::show(this, QStringLiteral("⚠️ Veuillez enregistrer avant l'aperçu"), Theme::defaultNotice);
        return;
    }
    // Validation comes after the previewable() test, so a preview that is refused anyway never
    // runs validate().
    if (m_entry.previewValidates && !validate()) return;
    preview(previewDocument(), previewExtra());
}

void CertificateEntry::refreshActions() {
    // The save button is assigned last in the constructor, so once it is set the preview button,
    // used below without a test, exists too.
    if (!m_saveButton) return;
    QString label = QStringLiteral("ENREGISTRER");
    // With this option the label follows the id alone: a saved act with the id "12" still reads
    // "MODIFIER", and only the disabled state shows that it is saved. Without it the id plays no
    // part.
    if (m_entry.modifyOnceIdentified) {
        if (!idActe().isEmpty()) label = QStringLiteral("MODIFIER");
    } else if (isSaved()) {
        label = QStringLiteral("ENREGISTRÉ");
    }
    m_saveButton->setText(label);
    m_saveButton->setEnabled(!isSaving() && !isSaved());
    const bool previewOn = previewable() && !isSaving();
    m_previewButton->setEnabled(previewOn);
    if (m_entry.previewOffColour)
        m_previewButton->setLook(m_previewButton->text(), QStringLiteral("📄"),
                                 previewOn ? Theme::warning : *m_entry.previewOffColour);
}

CertificateCorrection::CertificateCorrection(Config config, CorrectionSpec correction, QJsonObject acteData,
                                             QWidget* parent)
    : CertificateFrame(std::move(config), parent), m_correction(std::move(correction)),
      m_acteData(std::move(acteData)) {
    // An act that may not be deleted has no such button, and m_deleteButton then stays null for
    // the life of the form.
    if (m_correction.deletion)
        m_deleteButton = addButton(QStringLiteral("deleteButton"), QStringLiteral("SUPPRIMER"), QStringLiteral("🗑"),
                                   Theme::error, [this] { _supprimerActe(); });
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_updateButton = addButton(QStringLiteral("updateButton"), QStringLiteral("MODIFIER"), m_correction.updateGlyph,
                               Theme::primary, [this] { _sauvegarderModification(); });
    setBusyButton(m_updateButton, m_correction.updateGlyph);
    // A constructor cannot co_await, so the task is started and left to run. It begins at once, up
    // to its first suspension, and so comes last, when the buttons that refreshActions() switches
    // exist.
    _chargerEtRemplir();
}

QCoro::Task<void> CertificateCorrection::_chargerEtRemplir() {
    co_await load(m_acteData);
}

void CertificateCorrection::refreshActions() {
    if (!m_updateButton) return;
    // No deletion while an update or a deletion runs: their answers would cross.
    m_updateButton->setEnabled(isLoaded() && !isSaving());
    if (m_deleteButton) m_deleteButton->setEnabled(isLoaded() && !isSaving());
    m_previewButton->setEnabled(isLoaded() && !isSaving());
}

QCoro::Task<void> CertificateCorrection::_sauvegarderModification() {
    // validate() is asked last, so a form that is busy or not yet loaded is turned away before any
    // field is checked.
    if (isSaving() || !isLoaded() || !validate()) co_return;
    // The form can be destroyed while the answer is awaited; this pointer then becomes null.
    QPointer<CertificateCorrection> self(this);
    Pending::Token updating(this, Pending::Kind::Outcome);
    // A copy kept by the coroutine: the script, body and options handed to send() stay valid
    // during the wait even if the form goes, and m_correction with it.
    const CorrectionUpdate update = m_correction.update;
    const Fields body = CertificateRules::buildBody(update.body, {snapshot(), {}});
    const auto outcome = co_await send(update.script, body, update.options);
    // Nothing of the form may be touched after the wait before this test. A missing outcome ends
    // the update without a notice.
    if (!self || !outcome) co_return;
    if (outcome->ok()) {
        setWorkSaved();
        Notices::success(this, update.successNotice);
        // Closing comes last, since no member is used after it.
        if (update.closesOnSuccess) closeWith(true);
        co_return;
    }
    // A refusal and a failure show the same text in different colours, but only a failure can be
    // logged.
    const bool refused = outcome->kind == CertificateRules::Outcome::Kind::Refused;
    if (!refused && update.logsFailure) qDebug().noquote() << outcome->error;
    Notices::show(this, QStringLiteral("❌ Erreur : ") + outcome->error,
                  refused ? update.refusalColour : update.failureColour);
}

// Only loading is required; nothing is validated first, unlike the preview of an entry.
void CertificateCorrection::_afficherApercuPDF() {
    if (!isLoaded()) return;
    preview(m_correction.document);
}

QCoro::Task<void> CertificateCorrection::_supprimerActe() {
    // The deletion is optional and must be tested before it is dereferenced below.
    if (!isLoaded() || !m_correction.deletion) co_return;
    co_await deleteActe(*m_correction.deletion);
}

} // namespace Certificate
