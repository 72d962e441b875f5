#pragma once
// The collective life certificate, in two steps: the head of family, then the children with the signature;
// each step is saved as the agent leaves it, and the preview waits for the second.

#include "screens/certificats/certificate_frame.h"

class CertificatVieCollectifPage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit CertificatVieCollectifPage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialiserDonnees();
    void _ajouterEnfant();
    // Once saved, from the fields as they stand.
    void _afficherApercuPDF();
};

namespace VieCollectifForm {
// The head of family and the signature, under the creation's labels (the correction relabels them).
QList<Certificate::FieldSpec> fieldSpecs();
// The children's cards; the correction lays their rows out by the window.
Certificate::RowListSpec children(const QString& validatorText, Certificate::RowRule rule);
// The three JSON texts of the children that the bodies send.
QList<Certificate::ListText> childrenTexts();
// Step 1's lines.
QList<Certificate::Line> headLines(bool windowRows);
} // namespace VieCollectifForm
