#pragma once
// The correction of a certificate of non-registration, its mode fixed by the row's act type.

#include "services/certificate_rules.h"
#include "widgets/certificate_frame.h"

class ModNonInscriptionPage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit ModNonInscriptionPage(QJsonObject acteData, QWidget* parent = nullptr);

    QCoro::Task<void> _chargerEtRemplir();
    QCoro::Task<void> _sauvegarderModification();
    void _afficherApercuPDF();
    QCoro::Task<void> _supprimerActe();
    QString _typeNonInscription() const { return m_mode.value; }

protected:
    void refreshActions() override;

private:
    QJsonObject m_acteData;
    CertificateRules::NonInscription::Mode m_mode;
    FormKit::ActionButton* m_deleteButton = nullptr;
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_updateButton = nullptr;
};
