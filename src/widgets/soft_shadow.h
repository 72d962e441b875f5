#pragma once
// The soft shadow of QGraphicsDropShadowEffect, for a widget whose style sheet gives it an opaque
// background. The stock effect renders the widget and all its children offscreen and blurs them on
// every paint; this one blurs the outline of the widget's own background once, on a tile small enough
// to be cheap, lays the tile around the widget in pieces (the middle of each side stretched) and lets the
// widget paint straight to the window.

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPoint>

class QWidget;

class SoftShadow : public QGraphicsEffect {
public:
    // Installs itself on `widget`, which owns it.
    SoftShadow(QWidget* widget, int blurRadius, QPoint offset, const QColor& colour);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage shadowOf(QSize size) const;

    QWidget* m_widget;
    int m_radius;
    QPoint m_offset;
    QColor m_colour;
    QSize m_tileSize;
    QImage m_tile;
};
