#pragma once
// The individual life certificate: the holder and the paper produced. The next act identifier is asked for
// before the form shows, so that the certificate can be previewed before it is saved.

#include "screens/certificats/certificate_frame.h"

class CertificatVieIndividuelPage : public Certificate::CertificateEntry {
    Q_OBJECT
public:
    explicit CertificatVieIndividuelPage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialiserPage() override;
    QCoro::Task<void> _fetchNextId();

    // The identifier the server predicted for the next act ("" when none).
    QString predictedId() const { return m_predictedId; }

protected:
    bool previewable() const override;
    CertificateRules::Values previewExtra() const override;

private:
    QString m_predictedId;
};

namespace VieIndividuel {
// The individual life form's fields, named after the list row's members; the correction adds the protected
// identifier, its labels, the row's keys and the dates converted at load.
QList<Certificate::FieldSpec> fields(bool correction);
// Their lines; the correction's references hold the protected identifier.
QList<Certificate::Line> lines(bool correction);
// How the correction fills them from the list's row, in the row's reading order.
QList<FormLoad::Reading> readings();
} // namespace VieIndividuel
