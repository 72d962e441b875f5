#pragma once
// The letterhead block of the document bodies, and the signatory's function.

#include "services/api.h"
#include "services/database_helper.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// How a screen's letterhead fills what the town-hall row lacks; the defaults are the register screens'.
struct PdfEnteteFallbacks {
    QString region;                  // e.g. Params::regionMairie on some certificates
    QString province;                // e.g. Params::provinceMairie
    QString codeRegistre;            // e.g. Params::codeRegistre
    QString commune;                 // e.g. Params::nomMairieInfo or Params::nomMairieEntete
    bool communeIsMairieNom = false; // commune falls back to the mairie_nom value instead
    bool mairieIdFromRow = false;    // the row's mairie_id, else mairieId (marriage documents)
};

// The letterhead values of one document, computed once from the screen's reference data.
struct PdfEntete {
    QString mairie_nom;
    QString region;
    QString province;
    QString departement;
    QString commune;
    QString code_registre;
    QString mairie_id;
    QString fonction_signataire;
    QString logo_base64;
    QString date_delivrance_texte;

    // mairie: the first mairie_config row (none when the table is empty); officier: the name sent
    // as officier_nom, compared exactly with the signatories' nom.
    static PdfEntete build(const std::optional<Row>& mairie, const QList<Row>& signataires, const QString& officier,
                           const PdfEnteteFallbacks& fallbacks = {}, const QDate& today = QDate::currentDate());

    // The value of a letterhead key; asserts on an unknown key.
    QString value(const QString& key) const;
    // Appends the keys in the order a screen sends them.
    void appendTo(Fields& body, const QStringList& keys) const;
};

namespace PdfEntetes {
// The places in their usual order: mairie_nom, region, province, departement, commune.
const QStringList& lieux();
// The text of a member of a local row; nullopt when there is no row or the member is absent or null.
std::optional<QString> rowText(const std::optional<Row>& row, const QString& key);
// The fonction of the first signatory whose nom equals the officer exactly; "" when none.
QString fonctionSignataire(const QList<Row>& signataires, const QString& officier);
} // namespace PdfEntetes
