#pragma once
// The certificate of non-divorce, in two steps: the applicant and the witnesses, then the marriage, the
// spouse and the signature; each step is saved as the agent leaves it.

#include "screens/certificats/certificate_frame.h"

class CertificatNonDivorcePage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit CertificatNonDivorcePage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialiserDonnees();
    // Once saved and after the form validates.
    void _afficherApercuPDF();
};

namespace NonDivorceForm {
// The fields shared with the correction, under the creation's labels.
QList<Certificate::FieldSpec> fieldSpecs();
// The marriage block of step 2.
QList<Certificate::Line> marriageBlock(bool windowRows);
} // namespace NonDivorceForm
