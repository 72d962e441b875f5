#pragma once
// The correction of a collective life certificate: the head of family from the list's row, the children read
// back from the server at each passage to the second step, the whole act sent in one update.

#include "screens/certificats/certificate_frame.h"

#include <QJsonObject>

class ModVieCollectifPage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit ModVieCollectifPage(QJsonObject acteData, QWidget* parent = nullptr);

    QCoro::Task<void> _chargerEtRemplirEtape1();
    void _ajouterEnfant();
    QCoro::Task<void> _chargerDonneesEnfantsEtPasser();
    QCoro::Task<void> _sauvegarderModification();
    void _afficherApercuPDF();

private:
    QJsonObject m_acteData;
};
