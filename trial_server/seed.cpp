// First-start data: town hall 1 and its reference data; never a user.

#include "scripts.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace trial {

namespace {

// Paints a white letter on a green disc and returns it as PNG bytes, built wholly in memory. Qt
// needs a running QGuiApplication for the text drawing.
QByteArray drawLogo() {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is encoded, so all drawing is finished
        // by then.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1B, 0x5E, 0x20));
        // 8 + 240 = 248, which leaves a transparent margin of 8 pixels on each side of the
        // 256-pixel square.
        p.drawEllipse(QRectF(8, 8, 240, 240));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(150);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("V"));
    }
    QByteArray png;
    // The buffer writes straight into png, which is declared first and so outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// A single row in mairies is enough to skip the whole seed, so data changed after the first start
// is not overwritten.
void seedReferenceData(Store& store) {
    if (store.count("SELECT COUNT(*) FROM mairies") > 0) return;
    const QByteArray logo = drawLogo();
    // One transaction keeps the seed whole: if a later insert fails, the town hall row goes too,
    // and the next start counts 0 and tries again. The exec calls inside lock the store again on
    // the same thread, which its recursive mutex allows.
    store.transaction([&] {
        // The id is fixed at 1 because the inserts below write mairie_id 1 literally. This row
        // must come first, as foreign keys are enforced.
        store.exec("INSERT INTO mairies (id, region, province, departement, commune, nom_mairie, devise, "
                   "code_registre, logo, contact_orange, contact_moov, contact_telecel) "
                   "VALUES (1,?,?,?,?,?,?,?,?,?,?,?)",
                   {QStringLiteral("Plateau-Central"), QStringLiteral("Oubritenga"), QStringLiteral("Ziniaré"),
                    QStringLiteral("Ziniaré"), QStringLiteral("Ziniaré"), QStringLiteral("Unité - Progrès - Justice"),
                    QStringLiteral("ZIN-2024"), logo, QStringLiteral("70000001"), QStringLiteral("60000001"),
                    QStringLiteral("58000001")});
        store.exec("INSERT INTO signataires (mairie_id, nom, sexe, fonction, distinction) VALUES (1,?,?,?,?)",
                   {QStringLiteral("OUÉDRAOGO Mariam"), QStringLiteral("F"), QStringLiteral("Maire"),
                    QStringLiteral("Chevalier de l'Ordre National")});
        store.exec("INSERT INTO signataires (mairie_id, nom, sexe, fonction, distinction) VALUES (1,?,?,?,?)",
                   {QStringLiteral("KABORÉ Issa"), QStringLiteral("M"), QStringLiteral("Officier de l'Etat Civil"),
                    QString()});
        // Columns are name, type, code and place. Codes must differ within a town hall: a repeated
        // one breaks the UNIQUE constraint and rolls back the whole seed.
        const char* const centres[][4] = {{"Mairie centrale de Ziniaré", "Mairie", "ZIN-C01", "Secteur 1"},
                                          {"CMA de Ziniaré", "CMA/CM", "ZIN-C02", "Secteur 3"},
                                          {"CSPS de Nagréongo", "CSPS", "ZIN-C03", "Nagréongo"}};
        for (const auto& c : centres)
            store.exec(
                "INSERT INTO centres (mairie_id, nom_centre, type_centre, code_centre, localisation) "
                "VALUES (1,?,?,?,?)",
                {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]), QString::fromUtf8(c[3])});
        // extrait_config allows one row per town hall, since its mairie_id is UNIQUE.
        store.exec("INSERT INTO extrait_config (mairie_id, format_extrait, afficher_sexe, modele_selectionne, "
                   "marge_haut, marge_bas, marge_gauche, marge_droite, taille_titre, taille_corps, afficher_logo, "
                   "afficher_timbre, alignement_timbre) VALUES (1,'A4',1,?,20.0,20.0,15.0,15.0,16.0,12.0,1,1,'Droite')",
                   {QStringLiteral("Modèle 1")});
    });
}

} // namespace trial
