#pragma once
// The correction of a certificate of residence: the row of the list, updated in place and previewed again.

#include "widgets/certificate_frame.h"

#include <QJsonObject>

class ModResidencePage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit ModResidencePage(QJsonObject acteData, QWidget* parent = nullptr);

    QCoro::Task<void> _chargerEtRemplir();
    QCoro::Task<void> _sauvegarderModification();
    void _afficherApercuPDF();

protected:
    void refreshActions() override;

private:
    QJsonObject m_acteData;
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_updateButton = nullptr;
};
