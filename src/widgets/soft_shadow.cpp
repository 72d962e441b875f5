#include "widgets/soft_shadow.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

// QtWidgets exports the blur behind QGraphicsDropShadowEffect; using it keeps the shadow's profile the same.
void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);

SoftShadow::SoftShadow(QWidget* widget, int blurRadius, QPoint offset, const QColor& colour)
    : QGraphicsEffect(widget), m_widget(widget), m_radius(blurRadius), m_offset(offset), m_colour(colour) {
    widget->installEventFilter(this);
    widget->setGraphicsEffect(this);
}

QRectF SoftShadow::boundingRectFor(const QRectF& rect) const {
    return rect.united(rect.translated(m_offset).adjusted(-m_radius, -m_radius, m_radius, m_radius));
}

bool SoftShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::StyleChange) m_tileSize = QSize();
    return QGraphicsEffect::eventFilter(watched, event);
}

// The shadow over boundingRectFor() of a widget of `size`, made as the stock effect makes it: the background's
// alpha, shifted, blurred at half scale, then filled with the colour.
QImage SoftShadow::shadowOf(QSize size) const {
    const QRect widgetRect(QPoint(0, 0), size);
    const QRect area = boundingRectFor(widgetRect).toAlignedRect();
    QImage shape(area.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.translate(m_offset - area.topLeft());
        QStyleOption option;
        option.initFrom(m_widget);
        option.rect = widgetRect;
        m_widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &p, m_widget);
    }
    QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter p(&shadow);
    qt_blurImage(&p, shape, m_radius, false, true);
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shadow.rect(), m_colour);
    return shadow;
}

void SoftShadow::draw(QPainter* painter) {
    const QRect source = sourceBoundingRect(Qt::LogicalCoordinates).toAlignedRect();
    if (source.isEmpty()) return drawSource(painter);
    // Past this size the middle of each side is a plain run of the blur. The tile keeps the parity of the
    // real size so that the blur's half-scale grid falls on the edges as it would on the whole widget.
    const int whole = 8 * m_radius + 40;
    const auto tileSide = [whole](int side) { return side > whole ? whole + (side & 1) : side; };
    const QSize tileSize(tileSide(source.width()), tileSide(source.height()));
    if (tileSize != m_tileSize) {
        m_tile = shadowOf(tileSize);
        m_tileSize = tileSize;
    }
    // Three columns and three rows of the tile: the single middle column and row stretch to the real size.
    const QRect out = boundingRectFor(source).toAlignedRect();
    const int tileW = m_tile.width(), tileH = m_tile.height();
    const int midX = tileW / 2, midY = tileH / 2;
    const int fromX[4] = {0, midX, midX + 1, tileW};
    const int fromY[4] = {0, midY, midY + 1, tileH};
    const int toX[4] = {out.left(), out.left() + midX, out.right() + 1 - (tileW - midX - 1), out.right() + 1};
    const int toY[4] = {out.top(), out.top() + midY, out.bottom() + 1 - (tileH - midY - 1), out.bottom() + 1};
    const bool stretched = tileW < out.width() && tileH < out.height();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // The stretched centre lies under the widget's opaque background.
            if (stretched && row == 1 && col == 1) continue;
            const QRect from(QPoint(fromX[col], fromY[row]), QPoint(fromX[col + 1] - 1, fromY[row + 1] - 1));
            const QRect to(QPoint(toX[col], toY[row]), QPoint(toX[col + 1] - 1, toY[row + 1] - 1));
            if (!from.isEmpty() && !to.isEmpty()) painter->drawImage(to, m_tile, from);
        }
    painter->restore();
    drawSource(painter);
}
