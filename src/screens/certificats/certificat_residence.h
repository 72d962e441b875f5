#pragma once
// The certificate of residence: who the holder is, where and since when the holder lives there, the paper
// shown and the fee's receipt; saved once, then previewed.

#include "screens/certificats/certificate_frame.h"

class CertificatResidencePage : public Certificate::CertificateEntry {
    Q_OBJECT
public:
    explicit CertificatResidencePage(QWidget* parent = nullptr);
};

namespace Residence {
// The residence form's fields, named after the list row's members; the correction adds the protected
// identifier, its labels, the row's keys and the dates converted at load.
QList<Certificate::FieldSpec> fields(bool correction);
// Their lines; the correction's references hold the protected identifier.
QList<Certificate::Line> lines(bool correction);
// How the correction fills them from the list's row, in the row's reading order.
QList<FormLoad::Reading> readings();
} // namespace Residence

namespace VieCertificats {
// The papers the residence and life certificates accept.
const QStringList& typesPiece();
// A field the residence and life forms share (the holder, the paper, the signature), with the correction's label.
Certificate::FieldSpec field(const QString& key, bool correction);
} // namespace VieCertificats
