/*
 * Draws a half-transparent layer over its parent and places a panel on it, full height at the left
 * or full width at the bottom. The size setters and the parent's resizes end in place(), which
 * recomputes both geometries from the stored width or fraction. A drag on the bottom sheet's grip
 * becomes a new fraction of the parent's height. A press beside the panel and the Escape key both
 * go through closePanel().
 */
#include "screens/menu/menu_overlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

namespace {
// The grip at the top of a bottom sheet: dragging it moves the sheet's top edge.
class DragHandle : public QWidget {
public:
    DragHandle(QWidget* parent, std::function<void(int)> onDrag) : QWidget(parent), m_onDrag(std::move(onDrag)) {
        setObjectName(QStringLiteral("sheetHandle"));
        setFixedHeight(24);
        setCursor(Qt::SizeVerCursor);
        setToolTip(QStringLiteral("Faire glisser pour agrandir ou réduire"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xBD, 0xBD, 0xBD));
        const QRectF grip(width() / 2.0 - 20, height() / 2.0 - 2, 40, 4);
        p.drawRoundedRect(grip, 2, 2);
    }
    // Accepting the press keeps it from travelling up to the overlay.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The global position is used because the handle itself moves with the sheet during the
        // drag.
        if (e->buttons() & Qt::LeftButton) m_onDrag(int(e->globalPosition().y()));
    }

private:
    std::function<void(int)> m_onDrag;
};
} // namespace

MenuOverlay::MenuOverlay(QWidget* parent, Edge edge) : QWidget(parent), m_edge(edge) {
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("overlayPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setAutoFillBackground(true);
    auto* col = new QVBoxLayout(m_panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (edge == Edge::Bottom) {
        m_panel->setStyleSheet(QStringLiteral("#overlayPanel{background:white;border-top-left-radius:16px;"
                                              "border-top-right-radius:16px;}"));
        m_handle = new DragHandle(m_panel, [this](int globalY) {
            const QWidget* host = parentWidget();
            if (!host || host->height() <= 0) return;
            const int top = host->mapFromGlobal(QPoint(0, globalY)).y();
            // With a host 800 px high and the pointer at 320, the fraction is (800 - 320) / 800 =
            // 0.6.
            setHeightFraction(double(host->height() - top) / host->height());
        });
        col->addWidget(m_handle);
    } else {
        m_panel->setStyleSheet(QStringLiteral("#overlayPanel{background:white;}"));
    }
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    col->addLayout(m_content, 1);
    // The overlay is in no layout, so it has to watch its parent to follow its size. The parent
    // must not be null.
    parent->installEventFilter(this);
    hide();
}

void MenuOverlay::setPanelWidth(int width) {
    m_width = width;
    place();
}

void MenuOverlay::setFractionRange(double min, double max) {
    m_min = min;
    m_max = max;
    // The current fraction is applied again so that a new range takes effect at once.
    setHeightFraction(m_fraction);
}

void MenuOverlay::setHeightFraction(double fraction) {
    m_fraction = qBound(m_min, fraction, m_max);
    place();
}

void MenuOverlay::openPanel() {
    place();
    show();
    raise();
    // The focus is what lets keyPressEvent() receive Escape.
    setFocus();
}

void MenuOverlay::closePanel() {
    // Closing a closed panel does nothing and emits no signal.
    if (isHidden()) return;
    hide();
    Q_EMIT closed();
}

bool MenuOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void MenuOverlay::place() {
    const QWidget* host = parentWidget();
    if (!host) return;
    setGeometry(host->rect());
    if (m_edge == Edge::Left) {
        m_panel->setGeometry(0, 0, qMin(m_width, host->width()), host->height());
    } else {
        // Adding 0.5 rounds to the nearest pixel: 601 px at 0.6 is 360.6, which gives 361.
        const int h = int(host->height() * m_fraction + 0.5);
        m_panel->setGeometry(0, host->height() - h, host->width(), h);
    }
}

void MenuOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
}

// Presses that the panel's own widgets ignore travel up to here too, so the position has to be
// tested.
void MenuOverlay::mousePressEvent(QMouseEvent* event) {
    // A click on the backdrop, outside the panel, closes it.
    if (!m_panel->geometry().contains(event->position().toPoint())) closePanel();
}

void MenuOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closePanel();
        return;
    }
    QWidget::keyPressEvent(event);
}
