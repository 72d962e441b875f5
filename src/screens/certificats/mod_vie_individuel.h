#pragma once
// The correction of an individual life certificate: updated in place, previewed again, or deleted.

#include "screens/certificats/certificate_frame.h"

#include <QJsonObject>

class ModVieIndividuelPage : public Certificate::CertificateCorrection {
    Q_OBJECT
public:
    explicit ModVieIndividuelPage(QJsonObject acteData, QWidget* parent = nullptr);
};
