#pragma once
// The family-booklet extract, in three steps: the head of family with the booklet and the officer, the wives,
// the children. Each step is sent as the agent leaves it; the first one names the act.

#include "screens/certificats/certificate_frame.h"

class ExtraitLivretFamillePage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit ExtraitLivretFamillePage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialiserDonnees();
    // On the last step once saved, without validation: the values on screen at the press.
    void _afficherApercuPDF();
};
