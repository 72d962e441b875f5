#pragma once
// The correction of a certificate of non-divorce: the applicant from the list's row, then the marriage and
// the spouse read back from the server; the whole act sent in one update.

#include "screens/certificats/certificate_frame.h"

class ModNonDivorcePage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit ModNonDivorcePage(QJsonObject acteData, QWidget* parent = nullptr);

    QCoro::Task<void> _chargerEtRemplirEtape1();
    QCoro::Task<void> _chargerDonneesConjointEtPasser();
    QCoro::Task<void> _sauvegarderModification();
    void _afficherApercuPDF();

private:
    QJsonObject m_acteData;
};
