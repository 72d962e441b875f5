#pragma once
// The correction of a certificate of non-remarriage, opened from the list of miscellaneous acts with its row.

#include "screens/certificats/certificate_frame.h"

class ModNonRemariagePage : public Certificate::CertificateCorrection {
    Q_OBJECT
public:
    explicit ModNonRemariagePage(QJsonObject acteData, QWidget* parent = nullptr);
};
