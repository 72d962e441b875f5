#pragma once
// The certificate of non-remarriage: one form saved on the server, previewed once saved.

#include "screens/certificats/certificate_frame.h"

class CertificatNonRemariagePage : public Certificate::CertificateEntry {
    Q_OBJECT
public:
    explicit CertificatNonRemariagePage(QWidget* parent = nullptr);
};

namespace NonRemariageForm {
// The fields and lines of the certificate, shared with its correction.
QList<Certificate::FieldSpec> fieldSpecs();
QList<Certificate::Line> lines(bool correction);
} // namespace NonRemariageForm
