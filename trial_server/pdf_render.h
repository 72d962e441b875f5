#pragma once

// Plain, readable PDF documents drawn with QPdfWriter: letterhead, title, "key: value" lines.

#include "http_util.h"

#include <QByteArray>
#include <QMarginsF>
#include <QString>

#include <vector>

namespace trial {

struct Letterhead {
    QString region, province, departement, commune, mairieNom, codeRegistre;
};

struct DocumentLine {
    QString key;
    QString value;
    bool heading = false; // a section title drawn in bold; value unused
};

struct DocumentSpec {
    QString title;
    QString subtitle;
    Letterhead head;
    std::vector<DocumentLine> lines;
    bool a5 = false;
    QMarginsF marginsMm{15, 15, 15, 15};
    QByteArray logo; // encoded image bytes; drawn when they decode
};

// The letterhead keys that documents receive (mairie_nom, region, province, departement, commune, code_registre).
Letterhead letterheadFromFields(const FormData& fields);

// Every received field as a line, logo_base64 aside (decoded into the logo instead);
// marge_* fields, when numbers, become the page margins.
DocumentSpec documentFromFields(const QString& title, const FormData& fields, bool a5);

// Renders on the application's thread (fonts and painting stay there) and returns the PDF bytes.
QByteArray renderPdf(const DocumentSpec& spec);

} // namespace trial
