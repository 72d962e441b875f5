/*
 * Lays out a DocumentSpec as a portrait PDF: letterhead, title, optional subtitle, a rule, then
 * section headings and key/value rows. documentFromFields turns received fields into a spec, and
 * renderPdf has renderNow draw it on the application's thread and hands back the bytes. While
 * drawing, one PageCursor holds the vertical position that the steps share: a block is measured,
 * drawn at cursor.y(), and the cursor then moves down by its height, so the order of the calls is
 * the order on the page. Page breaks come from reserve(), which the loop over the lines calls
 * before it draws a heading or a row.
 */
#include "pdf_render.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>
#include <QThread>

#include <cmath>

#include <algorithm>

namespace trial {

namespace {

// Dots per inch, used both by the writer and by mmToPx; if the two differed, the millimetre gaps
// would no longer match the page.
constexpr int kResolution = 150;
const char* const kFamily = "DejaVu Sans";

QFont font(double points, bool bold = false, bool italic = false) {
    QFont f(QString::fromLatin1(kFamily));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

int mmToPx(double mm) {
    // The cast drops the fraction: 6 mm gives 35.4, so 35 pixels, and 2 mm gives 11.8, so 11.
    return static_cast<int>(mm / 25.4 * kResolution);
}

// Position on the current page, in pixels from the top of the printable area. It holds references,
// so the writer and the painter must outlive it.
class PageCursor {
public:
    PageCursor(QPdfWriter& writer, QPainter& painter, int width, int height)
        : m_writer(writer), m_painter(painter), m_width(width), m_height(height) {}

    int y() const { return m_y; }
    int width() const { return m_width; }
    void advance(int dy) { m_y += dy; }
    // Starts a new page when the next block of the given height would not fit.
    void reserve(int h) {
        // At the top of a page a new one would offer no more room, so a block taller than the page
        // does not leave a blank page before it.
        if (m_y + h <= m_height || m_y == 0) return;
        m_writer.newPage();
        m_y = 0;
    }
    QPainter& painter() { return m_painter; }

private:
    QPdfWriter& m_writer;
    QPainter& m_painter;
    int m_width;
    int m_height;
    int m_y = 0;
};

// Draws lines centred in a column; returns the height used.
int drawColumn(QPainter& p, const QRect& area, const std::vector<std::pair<QString, QFont>>& lines) {
    // Only the area's left, top and width matter: callers pass a height of 0, and the column grows
    // with its wrapped lines.
    int y = area.top();
    for (const auto& [text, f] : lines) {
        p.setFont(f);
        // The 10000 is just ample room for measuring; the wrapped height that comes back sizes the
        // real drawing and places the next line.
        const QRect r =
            p.boundingRect(QRect(area.left(), y, area.width(), 10000), Qt::AlignHCenter | Qt::TextWordWrap, text);
        p.drawText(QRect(area.left(), y, area.width(), r.height()), Qt::AlignHCenter | Qt::TextWordWrap, text);
        y += r.height();
    }
    return y - area.top();
}

void drawLetterhead(PageCursor& cursor, const DocumentSpec& spec, double scale) {
    QPainter& p = cursor.painter();
    const int w = cursor.width();
    // Each side column takes two fifths of the width, which leaves the middle fifth for the logo.
    const int side = w * 2 / 5;
    const Letterhead& h = spec.head;
    const QFont line = font(8.5 * scale, true);
    const QFont sep = font(7 * scale);
    const QString separator = QStringLiteral("*-*-*-*-*");

    std::vector<std::pair<QString, QFont>> left;
    // Skips blank texts and puts the separator before an entry only when one precedes it, so a
    // missing region leaves no stray separator at the top.
    auto addLeft = [&](const QString& text) {
        if (text.trimmed().isEmpty()) return;
        if (!left.empty()) left.emplace_back(separator, sep);
        left.emplace_back(text, line);
    };
    addLeft(h.region.toUpper());
    addLeft(h.province.toUpper());
    // Blankness is tested here because the prefix would make an empty commune look filled to
    // addLeft.
    if (!h.commune.trimmed().isEmpty()) addLeft(QStringLiteral("COMMUNE DE ") + h.commune.toUpper());
    // The town hall's name is usually stored as "Mairie de …" already.
    const QString mairie = h.mairieNom.trimmed().toUpper();
    // "Mairie de Kaya" is kept as "MAIRIE DE KAYA", while "Kaya" gets the prefix and reads the
    // same.
    if (!mairie.isEmpty())
        addLeft(mairie == QLatin1String("MAIRIE") || mairie.startsWith(QLatin1String("MAIRIE "))
                    ? mairie
                    : QStringLiteral("MAIRIE DE ") + mairie);
    addLeft(QStringLiteral("SERVICE DE L'ETAT CIVIL"));
    // Added directly rather than through addLeft, so no separator comes before it and it has its
    // own smaller, regular font.
    if (!h.codeRegistre.trimmed().isEmpty())
        left.emplace_back(QStringLiteral("Code registre : ") + h.codeRegistre, font(7.5 * scale));

    const std::vector<std::pair<QString, QFont>> right = {
        {QStringLiteral("BURKINA FASO"), font(10 * scale, true)},
        {separator, sep},
        {QStringLiteral("La Patrie ou la Mort, nous Vaincrons"), font(8 * scale, false, true)}};

    // Both columns and the logo start from this same top; the cursor moves once, after all three
    // are drawn.
    const int top = cursor.y();
    const int hl = drawColumn(p, QRect(0, top, side, 0), left);
    const int hr = drawColumn(p, QRect(w - side, top, side, 0), right);
    int hc = 0;
    // Empty or undecodable bytes give a null image; the middle then stays blank and counts for no
    // height.
    const QImage logo = QImage::fromData(spec.logo);
    if (!logo.isNull()) {
        // The box never exceeds the gap between the columns. On A5 with 40 mm side margins the
        // text is 68 mm wide, so the gap of about 14 mm wins over 22 x 0.85 = 18.7 mm.
        const int box = std::min(w - 2 * side, mmToPx(22 * scale));
        const QImage scaled = logo.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPoint((w - scaled.width()) / 2, top), scaled);
        hc = scaled.height();
    }
    // The tallest of the three decides where the title starts, so none of them runs into it.
    cursor.advance(std::max({hl, hr, hc}) + mmToPx(6));
}

} // namespace

Letterhead letterheadFromFields(const FormData& f) {
    Letterhead h;
    h.region = f.value(QStringLiteral("region"));
    h.province = f.value(QStringLiteral("province"));
    h.departement = f.value(QStringLiteral("departement"));
    h.commune = f.value(QStringLiteral("commune"));
    h.mairieNom = f.value(QStringLiteral("mairie_nom"), f.value(QStringLiteral("nom_mairie")));
    h.codeRegistre = f.value(QStringLiteral("code_registre"));
    return h;
}

DocumentSpec documentFromFields(const QString& title, const FormData& fields, bool a5) {
    DocumentSpec spec;
    spec.title = title;
    spec.head = letterheadFromFields(fields);
    spec.a5 = a5;
    // A value that is not a number keeps the default; a number is held between 5 and 40 mm, so
    // "60" gives 40 and "2" gives 5.
    auto margin = [&](const char* key, double current) {
        bool ok = false;
        const double v = fields.value(QLatin1String(key)).trimmed().toDouble(&ok);
        return ok ? std::clamp(v, 5.0, 40.0) : current;
    };
    // QMarginsF takes left, top, right, bottom, in that order.
    spec.marginsMm = QMarginsF(margin("marge_gauche", 15), margin("marge_haut", 15), margin("marge_droite", 15),
                               margin("marge_bas", 15));
    for (const auto& [key, value] : fields.items()) {
        if (key == QLatin1String("logo_base64")) {
            // Any invalid base64 character rejects the whole value: the logo stays empty, and the
            // text is still not listed as a line.
            const auto decoded =
                QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) spec.logo = *decoded;
            continue;
        }
        // The letterhead and margin fields are listed here too, besides the use made of them
        // above.
        spec.lines.push_back({key, value});
    }
    return spec;
}

static QByteArray renderNow(const DocumentSpec& spec) {
    // Declared outside the inner block so that it outlives the writer, which writes into it until
    // the document is finished.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setTitle(spec.title);
        writer.setCreator(QStringLiteral("VELTARO serveur d'essai"));
        // Size and margins must be set before the painter opens on the writer, since that starts
        // the first page.
        writer.setPageLayout(QPageLayout(QPageSize(spec.a5 ? QPageSize::A5 : QPageSize::A4), QPageLayout::Portrait,
                                         spec.marginsMm, QPageLayout::Millimeter));
        QPainter painter(&writer);
        // The rectangle excludes the margins, and the painter's origin is its top left corner, so
        // drawing starts from 0,0 and only its width and height are needed.
        const QRect area = writer.pageLayout().paintRectPixels(kResolution);
        PageCursor cursor(writer, painter, area.width(), area.height());
        // A5 shrinks the fonts and the logo: the 14 point title becomes 11.9. The gaps in
        // millimetres stay as they are.
        const double scale = spec.a5 ? 0.85 : 1.0;

        drawLetterhead(cursor, spec, scale);

        painter.setFont(font(14 * scale, true));
        const QRect titleRect = painter.boundingRect(QRect(0, cursor.y(), cursor.width(), 10000),
                                                     Qt::AlignHCenter | Qt::TextWordWrap, spec.title);
        painter.drawText(QRect(0, cursor.y(), cursor.width(), titleRect.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                         spec.title);
        cursor.advance(titleRect.height() + mmToPx(2));
        if (!spec.subtitle.isEmpty()) {
            painter.setFont(font(10 * scale, false, true));
            const QRect r = painter.boundingRect(QRect(0, cursor.y(), cursor.width(), 10000),
                                                 Qt::AlignHCenter | Qt::TextWordWrap, spec.subtitle);
            painter.drawText(QRect(0, cursor.y(), cursor.width(), r.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                             spec.subtitle);
            cursor.advance(r.height() + mmToPx(2));
        }
        painter.drawLine(0, cursor.y(), cursor.width(), cursor.y());
        cursor.advance(mmToPx(4));

        // Of a width of 1000 pixels, keys get 380 less the 11 pixel gap, so they wrap at 369, and
        // values start at 380.
        const int keyWidth = cursor.width() * 38 / 100;
        const int gap = mmToPx(2);
        const QFont keyFont = font(9 * scale, true);
        const QFont valueFont = font(9 * scale);
        const QFont headingFont = font(10.5 * scale, true);
        // Words wrap at blanks; a long unbroken value (a number, a digest) still breaks where it must.
        QTextOption valueWrap;
        valueWrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        if (spec.lines.empty()) {
            painter.setFont(valueFont);
            painter.drawText(QRect(0, cursor.y(), cursor.width(), mmToPx(8)), Qt::AlignLeft,
                             QStringLiteral("(aucune donnée reçue)"));
        }
        for (const DocumentLine& line : spec.lines) {
            if (line.heading) {
                painter.setFont(headingFont);
                const QRect r = painter.boundingRect(QRect(0, 0, cursor.width(), 10000), Qt::TextWordWrap, line.key);
                // The 3 mm cover the space added before and after the title. Reserving comes
                // before that first advance, so a heading moved to a new page keeps its space
                // above.
                cursor.reserve(r.height() + mmToPx(3));
                cursor.advance(mmToPx(2));
                painter.drawText(QRect(0, cursor.y(), cursor.width(), r.height()), Qt::TextWordWrap, line.key);
                cursor.advance(r.height() + mmToPx(1));
                continue;
            }
            const QString key = line.key + QStringLiteral(" :");
            painter.setFont(keyFont);
            const QRect kr = painter.boundingRect(QRect(0, 0, keyWidth - gap, 10000), Qt::TextWordWrap, key);
            painter.setFont(valueFont);
            const int valueWidth = cursor.width() - keyWidth;
            // An empty value is measured as a blank so that it still has the height of one line;
            // rounding up below keeps a fraction of a pixel from being lost.
            const QRectF vr = painter.boundingRect(QRectF(0, 0, valueWidth, 10000),
                                                   line.value.isEmpty() ? QStringLiteral(" ") : line.value, valueWrap);
            const int h = std::max(kr.height(), static_cast<int>(std::ceil(vr.height())));
            // The row is reserved at the height of its taller side, so key and value start on the
            // same page.
            cursor.reserve(h);
            // Measuring left the value font set, so the key font must be chosen again before
            // drawing.
            painter.setFont(keyFont);
            painter.drawText(QRect(0, cursor.y(), keyWidth - gap, h), Qt::TextWordWrap, key);
            painter.setFont(valueFont);
            painter.drawText(QRectF(keyWidth, cursor.y(), valueWidth, h), line.value, valueWrap);
            cursor.advance(h + mmToPx(0.8));
        }
        // Ending the painter completes the PDF; the bytes are read only after this, once the
        // writer is gone as well.
        painter.end();
    }
    return buffer.data();
}

QByteArray renderPdf(const DocumentSpec& spec) {
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call from the application's own thread would wait for itself forever, so
    // that case draws directly, as does a process without an application object.
    if (!app || QThread::currentThread() == app->thread()) return renderNow(spec);
    QByteArray out;
    // The caller sleeps until the drawing is done, which is why capturing spec and out by
    // reference works. The application's thread must be running its event loop and must not be
    // waiting for this one.
    QMetaObject::invokeMethod(
        app, [&] { out = renderNow(spec); }, Qt::BlockingQueuedConnection);
    return out;
}

} // namespace trial
