/*
 * One routine, arrange(), both measures and places the items: it groups them into lines, then
 * walks the lines from top to bottom. heightForWidth() runs it without moving anything and
 * setGeometry() runs it for real, so the height promised for a width comes from the same
 * arithmetic. The layout owns its items until takeAt() hands one out.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing, Qt::Alignment align)
    : QLayout(parent), m_h(hSpacing), m_v(vSpacing), m_align(align) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}
int FlowLayout::count() const {
    return int(m_items.size());
}
QLayoutItem* FlowLayout::itemAt(int i) const {
    return m_items.value(i);
}
QLayoutItem* FlowLayout::takeAt(int i) {
    return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr;
}
Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}
bool FlowLayout::hasHeightForWidth() const {
    return true;
}
int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// What the items would take on one line.
QSize FlowLayout::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        w += item->sizeHint().width() + (w ? m_h : 0);
        h = qMax(h, item->sizeHint().height());
    }
    return {w, h};
}

// The widest and the tallest minimum suffice, as a narrow layout can put each item on its own
// line.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    QList<QList<QLayoutItem*>> lines;
    int lineWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const int w = item->sizeHint().width();
        // With a gap of 10 and a width of 100, items of 40, 40 and 40 reach 40, then 90, then 140,
        // so the third opens a new line. An item wider than the rectangle still gets a line to
        // itself.
        if (lines.isEmpty() || lineWidth + m_h + w > rect.width()) {
            lines.append(QList<QLayoutItem*>());
            lineWidth = 0;
        }
        lineWidth += (lines.last().isEmpty() ? 0 : m_h) + w;
        lines.last().append(item);
    }
    const bool centred = m_align & Qt::AlignHCenter;
    const bool bottom = m_align & Qt::AlignBottom;
    int y = rect.y();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QLayoutItem*>& line = lines.at(i);
        if (i > 0) y += m_v;
        int total = m_h * (int(line.size()) - 1), height = 0;
        for (QLayoutItem* item : line) {
            total += item->sizeHint().width();
            height = qMax(height, item->sizeHint().height());
        }
        int x = rect.x() + (centred ? qMax(0, (rect.width() - total) / 2) : 0);
        for (QLayoutItem* item : line) {
            const QSize s = item->sizeHint();
            if (apply) item->setGeometry(QRect(QPoint(x, bottom ? y + height - s.height() : y), s));
            x += s.width() + m_h;
        }
        y += height;
    }
    return y - rect.y();
}
