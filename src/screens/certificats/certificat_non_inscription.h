#pragma once
// The certificate of non-registration of a birth or a death: the mode chosen first, the registers searched
// before the save, the attestation previewed once saved.

#include "services/certificate_rules.h"
#include "widgets/certificate_frame.h"

class CertificatNonInscriptionPage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit CertificatNonInscriptionPage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialiserPage();
    QCoro::Task<void> _sauvegarder();
    void _afficherApercuPDF();
    // "NAISSANCE" or "DECES"; a choice empties the event's date and place; locked once saved.
    QString _typeNonInscription() const { return m_mode->value; }
    void setMode(const QString& value);

protected:
    void refreshActions() override;

private:
    const CertificateRules::NonInscription::Mode* m_mode = &CertificateRules::NonInscription::naissance();
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
};

namespace NonInscriptionForm {
QList<Certificate::FieldSpec> fieldSpecs();
QList<Certificate::Line> lines(bool correction);
// The event's date and place labelled by the mode.
void applyMode(Certificate::CertificateFrame& frame, const CertificateRules::NonInscription::Mode& mode);
} // namespace NonInscriptionForm
