#pragma once
// The certificate of celibacy: one form saved on the server, previewed before and after the save.

#include "screens/certificats/certificate_frame.h"

class CertificatCelibatPage : public Certificate::CertificateEntry {
    Q_OBJECT
public:
    explicit CertificatCelibatPage(QWidget* parent = nullptr);
};
