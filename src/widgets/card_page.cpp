/*
 * Provides the card screen, its waiting page, the shape-drawn icons and a helper that keeps tall
 * letters from being cut in a label. The screen stacks two pages under its title bar, the
 * scrolling card and the progress indicator, and showBusy() switches between them by index. Both
 * icon functions share one drawing routine, whose coordinates are fractions of the requested size,
 * so a shape keeps its proportions at any size.
 */
#include "widgets/card_page.h"

#include "machinery/screen.h"
#include "widgets/controls.h"
#include "widgets/theme.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

QWidget* buildCentredProgress(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* col = new QVBoxLayout(page);
    QProgressBar* indicator = FormKit::loadingIndicator(page, Theme::primary);
    indicator->setFixedSize(220, 6);
    col->addWidget(indicator, 0, Qt::AlignCenter);
    return page;
}

QIcon drawnIcon(DrawnIcon kind, const QColor& colour, int size) {
    return QIcon(drawnPixmap(kind, colour, size));
}

// The image holds twice the pixels each way and a device ratio of 2, so size 16 gives 32 x 32
// pixels while the drawing still counts from 0 to 16.
QPixmap drawnPixmap(DrawnIcon kind, const QColor& colour, int size) {
    QPixmap pix(size * 2, size * 2);
    // A new pixmap's content is undefined, so it is cleared before shapes are drawn over it.
    pix.fill(Qt::transparent);
    // The ratio has to be set before the painter opens, as the painter takes its scale from the
    // pixmap.
    pix.setDevicePixelRatio(2.0);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    switch (kind) {
    case DrawnIcon::Person: {
        p.drawEllipse(QPointF(s * 0.5, s * 0.3), s * 0.2, s * 0.2);
        QPainterPath body;
        body.moveTo(s * 0.12, s * 0.95);
        // The control points pull the curve up to about 0.67 of the size at its middle, which
        // leaves a gap below the head, whose lowest point is 0.5.
        body.cubicTo(s * 0.12, s * 0.58, s * 0.88, s * 0.58, s * 0.88, s * 0.95);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case DrawnIcon::Lock:
        p.drawRoundedRect(QRectF(s * 0.18, s * 0.45, s * 0.64, s * 0.48), s * 0.08, s * 0.08);
        p.setPen(QPen(colour, s * 0.11));
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree: this is the upper half of the ellipse, ending at
        // its mid-height, 0.1 + 0.6 / 2 = 0.4. The two lines go on from there to 0.47, just inside
        // the body that starts at 0.45.
        p.drawArc(QRectF(s * 0.3, s * 0.1, s * 0.4, s * 0.6), 0, 180 * 16);
        p.drawLine(QPointF(s * 0.3, s * 0.4), QPointF(s * 0.3, s * 0.47));
        p.drawLine(QPointF(s * 0.7, s * 0.4), QPointF(s * 0.7, s * 0.47));
        break;
    case DrawnIcon::Shield: {
        QPainterPath shield;
        shield.moveTo(s * 0.5, s * 0.05);
        shield.lineTo(s * 0.88, s * 0.2);
        shield.cubicTo(s * 0.88, s * 0.6, s * 0.72, s * 0.82, s * 0.5, s * 0.95);
        shield.cubicTo(s * 0.28, s * 0.82, s * 0.12, s * 0.6, s * 0.12, s * 0.2);
        shield.closeSubpath();
        p.drawPath(shield);
        // The figure is white whatever the colour asked for, and is drawn after the shield so that
        // it lies on top.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s * 0.5, s * 0.38), s * 0.1, s * 0.1);
        QPainterPath bust;
        bust.moveTo(s * 0.3, s * 0.7);
        bust.cubicTo(s * 0.3, s * 0.48, s * 0.7, s * 0.48, s * 0.7, s * 0.7);
        bust.closeSubpath();
        p.drawPath(bust);
        break;
    }
    case DrawnIcon::Save:
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.08, s * 0.08);
        p.setBrush(Qt::transparent);
        // From here on shapes erase instead of paint, so the slot and the disc become holes
        // showing the background. Anything to be painted has to come before this.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawRect(QRectF(s * 0.28, s * 0.1, s * 0.44, s * 0.26));
        p.drawEllipse(QPointF(s * 0.5, s * 0.62), s * 0.13, s * 0.13);
        break;
    case DrawnIcon::PublicBuilding: {
        QPainterPath roof;
        roof.moveTo(s * 0.5, s * 0.05);
        roof.lineTo(s * 0.95, s * 0.3);
        roof.lineTo(s * 0.05, s * 0.3);
        roof.closeSubpath();
        p.drawPath(roof);
        p.drawRect(QRectF(s * 0.1, s * 0.33, s * 0.8, s * 0.06));
        // The columns start at 0.16, 0.36, 0.56 and 0.76; the last ends at 0.86, within the beam
        // above, which ends at 0.9.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(s * (0.16 + i * 0.2), s * 0.42, s * 0.1, s * 0.38));
        p.drawRect(QRectF(s * 0.05, s * 0.83, s * 0.9, s * 0.1));
        break;
    }
    }
    // Painting must be over before the pixmap is handed to the caller.
    p.end();
    return pix;
}

CardPage::CardPage(const QString& title, QWidget* parent) : ScreenBase(parent) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = makeAppBar(this, title);
    root->addWidget(m_appBar.bar);

    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);
    auto* scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("cardScroll"));
    // The inner widget follows the width of the view, which is what lets the card be centred in
    // it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QWidget;
    auto* centre = new QVBoxLayout(outer);
    centre->setContentsMargins(0, 30, 0, 30);
    m_card = new QFrame(outer);
    m_card->setObjectName(QStringLiteral("card"));
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(QStringLiteral("#card{background:white;border-radius:12px;}"));
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(25, 25, 25, 25);
    // The alignment keeps the card at its own width instead of stretching it; the stretch after it
    // takes the spare height, so a short card stays at the top.
    centre->addWidget(m_card, 0, Qt::AlignHCenter);
    centre->addStretch();
    scroll->setWidget(outer);
    // The order sets the indexes showBusy() relies on: 0 for the card, 1 for the progress page.
    m_body->addWidget(scroll);
    m_body->addWidget(buildCentredProgress(m_body));
}

void CardPage::showBusy(bool busy) {
    // The card page is hidden, not rebuilt, so its widgets keep what they hold during the wait.
    m_body->setCurrentIndex(busy ? 1 : 0);
}

void fitInk(QLabel* label) {
    label->ensurePolished(); // the style sheet decides the font
    const QFontMetrics fm(label->font());
    const QRect ink = fm.tightBoundingRect(label->text());
    // The ink is measured from the baseline, upwards being negative: a top of -17 with an ascent
    // of 15 asks for 17 - 15 + 1 = 3 pixels more above.
    const int above = qMax(0, -ink.top() - fm.ascent() + 1);
    const int below = qMax(0, ink.bottom() + 1 - fm.descent());
    if (above == 0 && below == 0) return;
    const QMargins m = label->contentsMargins();
    // The room is added to the margins already set, so a second call on the same label adds it
    // again.
    label->setContentsMargins(m.left(), m.top() + above, m.right(), m.bottom() + below);
}
