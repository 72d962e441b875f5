#pragma once
// The certificate of celibacy: one form saved on the server, previewed before and after the save.

#include "widgets/certificate_frame.h"

class CertificatCelibatPage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit CertificatCelibatPage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialiserPage();
    QCoro::Task<void> _sauvegarder();
    void _afficherApercuPDF();

protected:
    void refreshActions() override;

private:
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
};

namespace Celibat {
// The civilités of the celibacy screens.
const QStringList& civilites();
} // namespace Celibat
