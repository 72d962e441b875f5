// The one-form screens' part of the certificate frame: the bottom bars of a certificate being entered and of
// its correction, with their save, update, preview and deletion.
#include "screens/certificats/certificate_frame.h"

#include "widgets/notices.h"

#include <QDebug>

namespace Certificate {

// Runs the bottom bar of a certificate shown as one form, both for entering it and for correcting
// it. Each constructor keeps its spec, adds its buttons to the frame and ties them to the methods
// below. The entry screen hands its script and body to the frame's save(), while the correction
// screen builds its own request from a snapshot and either closes or stays afterwards.
// refreshActions() derives the buttons' labels and enabled state from the frame's saving, saved
// and loaded state.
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

// Both the press and refreshActions() ask here, so the button and its action agree. Identified is
// looser than Saved: an act that has an id passes even while isSaved() is false.
bool CertificateEntry::previewable() const {
    switch (m_entry.previewFrom) {
    case PreviewFrom::Start:
        return true;
    case PreviewFrom::Saved:
        return isSaved();
    case PreviewFrom::Identified:
        return isSaved() || !idActe().isEmpty();
    }
    return true;
}

void CertificateEntry::_afficherApercuPDF() {
    if (!previewable()) {
        if (m_entry.asksToSave)
            Notices::show(this, QStringLiteral("⚠️ Veuillez enregistrer avant l'aperçu"), Theme::defaultNotice);
        return;
    }
    // The spec picks the check: the frame's validate(), or only the form's validateEntries().
    // Either one failing stops the preview.
    if (m_entry.previewValidates ? !validate() : !form().validateEntries()) return;
    preview(previewDocument(), previewExtra());
}

void CertificateEntry::refreshActions() {
    // The preview button is created before the save button, so this one test covers both.
    if (!m_saveButton) return;
    QString label = QStringLiteral("ENREGISTRER");
    // In this mode the id alone decides the label, so "ENREGISTRÉ" is never shown, although a
    // saved form still disables the button below.
    if (m_entry.modifyOnceIdentified) {
        if (!idActe().isEmpty()) label = QStringLiteral("MODIFIER");
    } else if (isSaved()) {
        label = QStringLiteral("ENREGISTRÉ");
    }
    m_saveButton->setText(label);
    m_saveButton->setEnabled(!isSaving() && !isSaved());
    const bool previewOn = previewable() && !isSaving();
    m_previewButton->setEnabled(previewOn);
    // Without an off colour the button keeps its look and only its enabled state changes.
    if (m_entry.previewOffColour)
        m_previewButton->setLook(m_previewButton->text(), QStringLiteral("📄"),
                                 previewOn ? Theme::warning : *m_entry.previewOffColour);
}

CertificateCorrection::CertificateCorrection(Config config, CorrectionSpec correction, QJsonObject acteData,
                                             QWidget* parent)
    : CertificateFrame(std::move(config), parent), m_correction(std::move(correction)),
      m_acteData(std::move(acteData)) {
    if (m_correction.deletion)
        m_deleteButton = addButton(QStringLiteral("deleteButton"), QStringLiteral("SUPPRIMER"), QStringLiteral("🗑"),
                                   Theme::error, [this] { _supprimerActe(); });
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_updateButton = addButton(QStringLiteral("updateButton"), QStringLiteral("MODIFIER"), m_correction.updateGlyph,
                               Theme::primary, [this] { _sauvegarderModification(); });
    setBusyButton(m_updateButton, m_correction.updateGlyph);
    // Comes last because a QCoro task starts running at once, inside the constructor: the buttons
    // and m_acteData must already be in place.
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

// Lets the update go on by default. An answer of false ends _sauvegarderModification() before its
// request is built.
QCoro::Task<bool> CertificateCorrection::beforeUpdate(CertificateRules::Values) {
    co_return true;
}

QCoro::Task<void> CertificateCorrection::_sauvegarderModification() {
    if (isSaving() || !isLoaded() || !validate()) co_return;
    // A copy, since the coroutine and the notice lambda use it across waits.
    const CorrectionUpdate update = m_correction.update;
    // One snapshot for the check before the update and the update itself.
    const CertificateRules::Values sent = snapshot();
    // Two ways to stop: no value from alive(), or a value of false from the check.
    const std::optional<bool> goOn = co_await alive(beforeUpdate(sent));
    if (!goOn || !*goOn) co_return;
    const Fields body = CertificateRules::buildBody(update.body, {sent, {}});
    Send::Request<CertificateRules::Outcome> request =
        changeRequest(update.script, body, update.options, [update](const CertificateRules::Outcome& o) {
            if (o.ok()) return Notices::successNotice(update.successNotice);
            const bool refused = o.kind == CertificateRules::Outcome::Kind::Refused;
            return Notice{QStringLiteral("❌ Erreur : ") + o.error,
                          refused ? update.refusalColour : update.failureColour};
        });
    // Wraps the request's own reader to log what it returns. The old reader is copied out first,
    // otherwise the new one would call itself. Refusals are not logged, only failures.
    if (update.logsFailure) {
        const std::function<CertificateRules::Outcome(const HttpResult&)> read = request.read;
        request.read = [read](const HttpResult& answer) {
            const CertificateRules::Outcome o = read(answer);
            if (o.kind == CertificateRules::Outcome::Kind::Failed) qDebug().noquote() << o.error;
            return o;
        };
    }
    // The closing route ends here, so the bookkeeping after send() is for a screen that stays
    // open.
    if (update.closesOnSuccess) {
        co_await changeAndClose(request);
        co_return;
    }
    const std::optional<CertificateRules::Outcome> outcome = co_await send(request);
    if (!outcome || !outcome->ok()) co_return;
    // Records the snapshot that was sent, not the fields as they are now. A failed update has
    // already returned, so the form still counts as modified.
    holdSent(update.body, sent);
    setModified(false);
}

void CertificateCorrection::_afficherApercuPDF() {
    if (!isLoaded()) return;
    preview(m_correction.document);
}

QCoro::Task<void> CertificateCorrection::_supprimerActe() {
    // The deletion spec is optional and is dereferenced below, so it is tested here as well as by
    // the missing button.
    if (!isLoaded() || !m_correction.deletion) co_return;
    co_await deleteActe(*m_correction.deletion);
}

} // namespace Certificate
