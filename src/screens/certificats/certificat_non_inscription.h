#pragma once
// The certificate of non-registration of a birth or a death: the mode chosen first, the registers searched
// before the save, the attestation previewed once saved.

#include "screens/certificats/certificate_frame.h"
#include "services/certificate_rules.h"

class CertificatNonInscriptionPage : public Certificate::CertificateEntry {
    Q_OBJECT
public:
    explicit CertificatNonInscriptionPage(QWidget* parent = nullptr);

    // The registers searched first, then the save.
    QCoro::Task<void> _sauvegarder() override;
    // "NAISSANCE" or "DECES"; a choice empties the event's date and place; locked once saved.
    QString _typeNonInscription() const { return m_mode->value; }
    void setMode(const QString& value);

protected:
    void refreshActions() override;
    Certificate::Document previewDocument() const override;

private:
    const CertificateRules::NonInscription::Mode* m_mode = &CertificateRules::NonInscription::naissance();
};

namespace NonInscriptionForm {
QList<Certificate::FieldSpec> fieldSpecs();
QList<Certificate::Line> lines(bool correction);
// The search of the registers of the mode before a certificate is saved or its names corrected.
Certificate::RegistrySearch radar(const CertificateRules::NonInscription::Mode& mode);
// The event's date and place labelled by the mode.
void applyMode(Certificate::CertificateFrame& frame, const CertificateRules::NonInscription::Mode& mode);
} // namespace NonInscriptionForm
