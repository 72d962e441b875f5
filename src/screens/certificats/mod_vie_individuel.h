#pragma once
// The correction of an individual life certificate: updated in place, previewed again, or deleted.

#include "widgets/certificate_frame.h"

#include <QJsonObject>

class ModVieIndividuelPage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit ModVieIndividuelPage(QJsonObject acteData, QWidget* parent = nullptr);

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
