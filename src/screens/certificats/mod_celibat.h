#pragma once
// The correction of a certificate of celibacy, opened from the list of miscellaneous acts with its row.

#include "screens/certificats/certificate_frame.h"

class ModCelibatPage : public Certificate::CertificateCorrection {
    Q_OBJECT
public:
    explicit ModCelibatPage(QJsonObject acteData, QWidget* parent = nullptr);
};
