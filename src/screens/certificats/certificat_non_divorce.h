#pragma once
// The certificate of non-divorce, in two steps: the applicant and the witnesses, then the marriage, the
// spouse and the signature; each step is saved as the agent leaves it.

#include "widgets/certificate_frame.h"

class CertificatNonDivorcePage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit CertificatNonDivorcePage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialiserDonnees();
    // The main button: step 1 saved then step 2 shown, or step 2 saved.
    QCoro::Task<void> _suivantOuEnregistrer();
    void _afficherApercuPDF();

protected:
    void refreshActions() override;

private:
    FormKit::ActionButton* m_previousButton = nullptr;
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_mainButton = nullptr;
};

namespace NonDivorceForm {
// The fields shared with the correction, under the creation's labels.
QList<Certificate::FieldSpec> fieldSpecs();
// The marriage block of step 2.
QList<Certificate::Line> marriageBlock(bool windowRows);
} // namespace NonDivorceForm
