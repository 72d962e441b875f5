#pragma once
// The correction of a certificate of non-remarriage, opened from the list of miscellaneous acts with its row.

#include "widgets/certificate_frame.h"

class ModNonRemariagePage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit ModNonRemariagePage(QJsonObject acteData, QWidget* parent = nullptr);

    QCoro::Task<void> _chargerEtRemplir();
    QCoro::Task<void> _sauvegarderModification();
    void _afficherApercuPDF();
    QCoro::Task<void> _supprimerActe();

protected:
    void refreshActions() override;

private:
    QJsonObject m_acteData;
    FormKit::ActionButton* m_deleteButton = nullptr;
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_updateButton = nullptr;
};
