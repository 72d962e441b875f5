#pragma once
// The correction of a certificate of residence: the row of the list, updated in place and previewed again.

#include "screens/certificats/certificate_frame.h"

#include <QJsonObject>

class ModResidencePage : public Certificate::CertificateCorrection {
    Q_OBJECT
public:
    explicit ModResidencePage(QJsonObject acteData, QWidget* parent = nullptr);
};
