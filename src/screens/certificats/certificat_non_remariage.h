#pragma once
// The certificate of non-remarriage: one form saved on the server, previewed once saved.

#include "widgets/certificate_frame.h"

class CertificatNonRemariagePage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit CertificatNonRemariagePage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialiserPage();
    QCoro::Task<void> _sauvegarder();
    void _afficherApercuPDF();

protected:
    void refreshActions() override;

private:
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
};

namespace NonRemariageForm {
// The fields and lines of the certificate, shared with its correction.
QList<Certificate::FieldSpec> fieldSpecs();
QList<Certificate::Line> lines(bool correction);
} // namespace NonRemariageForm
