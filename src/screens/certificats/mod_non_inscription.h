#pragma once
// The correction of a certificate of non-registration, its mode fixed by the row's act type.

#include "screens/certificats/certificate_frame.h"
#include "services/certificate_rules.h"

class ModNonInscriptionPage : public Certificate::CertificateCorrection {
    Q_OBJECT
public:
    explicit ModNonInscriptionPage(QJsonObject acteData, QWidget* parent = nullptr);

    QString _typeNonInscription() const { return m_mode.value; }

protected:
    // A name the registers are searched by, changed from what the server holds, is searched again as at the
    // certificate's save.
    QCoro::Task<bool> beforeUpdate(CertificateRules::Values sent) override;

private:
    CertificateRules::NonInscription::Mode m_mode;
};
