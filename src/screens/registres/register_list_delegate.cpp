/*
 * Draws the cells of a register table straight from the model's column descriptions, and turns a
 * mouse release or a tooltip request back into the action or text under the pointer. Painting,
 * clicking and tooltips each ask visibleActions() and actionRects() afresh and pair the two lists
 * by index, so a glyph answers where it is drawn. Painting and width measuring share lineFonts()
 * and padding() in the same way, so a change to either moves both. A click alters nothing here: it
 * leaves as a signal carrying the row.
 */
#include "screens/registres/register_list_delegate.h"

#include "services/autres_parametres.h"
#include "widgets/controls.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>

using namespace RegisterList;

namespace {
// The glyph is drawn 20 px wide inside a 28 px square that takes the click, which leaves 4 px on
// each side; the gap lies between two squares.
constexpr int kGlyph = 20;
constexpr int kGlyphGap = 8;

// A smaller font: the application's stylesheet sizes fonts in pixels, where the point size reads -1.
QFont scaled(QFont f, double factor) {
    // At 0.85 a 14 px font becomes qRound(11.9) = 12 px. The floor of 1 is there because Qt
    // refuses a pixel size of zero. A font with neither size set comes back unchanged.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * factor);
    else if (f.pixelSize() > 0)
        f.setPixelSize(qMax(1, qRound(f.pixelSize() * factor)));
    return f;
}

// Zero means the column sets no colour of its own.
QColor colourOf(quint32 argb, const QColor& fallback) {
    return argb ? QColor::fromRgba(argb) : fallback;
}
} // namespace

RegisterListDelegate::RegisterListDelegate(const Model* model, QList<Action> actions, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_actions(std::move(actions)) {}

// paint() takes these by position, 0 for the first line and 1 for the second. An action cell has
// no text and gets an empty list, so its samples add nothing to leastWidth().
QList<QFont> RegisterListDelegate::lineFonts(const Column& c, const QFont& base) {
    switch (c.cell) {
    case Cell::Text: {
        QFont f = c.small ? scaled(base, 0.85) : base;
        f.setBold(c.bold);
        return {f};
    }
    case Cell::TwoLines: {
        const QFont small = scaled(base, 0.85);
        return {small, small};
    }
    case Cell::Name:
    case Cell::NameKeepCase: {
        QFont first = base;
        first.setBold(true);
        return {first, scaled(base, 0.92)};
    }
    case Cell::Actions:
        break;
    }
    return {};
}

// With a gap of 30 a column fixed at 100 takes 130, and a flexible one whose widest text measures
// 80 takes 80 + 2 * 15 = 110.
int RegisterListDelegate::leastWidth(const Column& c, const QFont& base, const QFont& headingFont) const {
    if (c.width > 0) return c.width + m_gap;
    // Whole pixels rounded up, and one more: the painter's elision measures in fractions.
    const auto room = [](const QFont& f, const QString& text) {
        // An advance of 71.2 gives 72 + 1 = 73.
        return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text))) + 1;
    };
    int text = room(headingFont, c.heading);
    const QList<QFont> fonts = lineFonts(c, base);
    for (const QString& sample : c.samples)
        for (const QFont& f : fonts)
            text = qMax(text, room(f, sample));
    return qMax(m_gap, text + 2 * padding());
}

// Any gate other than Everyone needs an admin or super user. The order of m_actions is kept, and
// actionRects() returns as many squares as this list has entries.
QList<Action> RegisterListDelegate::visibleActions() const {
    QList<Action> out;
    const bool adminOrSuper = Params::isAdminOrSuper();
    for (const Action& a : m_actions)
        if (a.gate == Gate::Everyone || adminOrSuper) out.append(a);
    return out;
}

// In a cell at left 100, top 0 and height 48, with a padding of 8, the squares start at y = (48 -
// 28) / 2 = 10 and at x = 108, 144, 180 and so on. They are not clipped to the cell, so the column
// must be wide enough for them.
QList<QRect> RegisterListDelegate::actionRects(const QRect& cell) const {
    QList<QRect> rects;
    const int n = int(visibleActions().size());
    int x = cell.left() + padding();
    const int y = cell.top() + (cell.height() - kGlyph - 8) / 2;
    for (int i = 0; i < n; ++i) {
        rects.append(QRect(x, y, kGlyph + 8, kGlyph + 8));
        x += kGlyph + 8 + kGlyphGap;
    }
    return rects;
}

// Each glyph is rendered once and kept under the action's name, so two actions of one delegate
// must not share a name if their glyph or colour differs.
QPixmap RegisterListDelegate::glyph(const Action& action) const {
    auto it = m_glyphs.constFind(action.name);
    if (it != m_glyphs.constEnd()) return *it;
    const QPixmap pix =
        FormKit::glyphIcon(action.glyph, QColor::fromRgba(action.colour), kGlyph).pixmap(kGlyph, kGlyph);
    m_glyphs.insert(action.name, pix);
    return pix;
}

void RegisterListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QList<Column>& columns = m_model->columns();
    if (index.column() < 0 || index.column() >= columns.size()) return;
    const Column& c = columns.at(index.column());
    painter->save();
    // A row whose act has a request under way is shaded, its glyphs faded: none of them answers meanwhile.
    const bool busy = m_model->isBusyRow(index.row());
    // Busy shading replaces the hover shading; the two are not added together.
    if (busy)
        painter->fillRect(option.rect, QColor(0, 0, 0, 22));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, QColor(0, 0, 0, 10));
    // Text stays inside this padded area. The action squares start from option.rect instead,
    // because actionRects() adds the padding itself.
    const QRect area = option.rect.adjusted(padding(), 0, -padding(), 0);
    const QColor text = option.palette.color(QPalette::Text);

    if (c.cell == Cell::Actions) {
        const QList<Action> actions = visibleActions();
        const QList<QRect> rects = actionRects(option.rect);
        // The restore() below also undoes this opacity, so the next cell is painted at full
        // strength.
        if (busy) painter->setOpacity(0.3);
        for (int i = 0; i < actions.size(); ++i) {
            const QRect r = rects.at(i);
            painter->drawPixmap(r.left() + 4, r.top() + 4, glyph(actions.at(i)));
        }
        painter->restore();
        return;
    }

    const QStringList lines = m_model->cellLines(index.row(), index.column());
    const QList<QFont> fonts = lineFonts(c, option.font);
    if (c.cell == Cell::Text) {
        const QFont f = fonts.value(0);
        painter->setFont(f);
        painter->setPen(colourOf(c.colour, text));
        const QString shown = QFontMetrics(f).elidedText(lines.value(0), Qt::ElideRight, area.width());
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        painter->restore();
        return;
    }

    // Two lines: a name (bold over plain) or the parents (two small lines).
    const QFont first = fonts.value(0);
    const QFont second = fonts.value(1);
    const QFontMetrics m1(first);
    const QFontMetrics m2(second);
    const QString line2 = lines.value(1);
    // The lines are centred as one block: heights of 18 and 15 make 18 + 2 + 15 = 35, which starts
    // 6 px down in a 48 px row. Without a second line the first is centred alone.
    const int height = m1.height() + (line2.isEmpty() ? 0 : 2 + m2.height());
    int y = area.top() + (area.height() - height) / 2;
    painter->setPen(colourOf(c.colour, text));
    painter->setFont(first);
    painter->drawText(QRect(area.left(), y, area.width(), m1.height()), Qt::AlignLeft | Qt::TextSingleLine,
                      m1.elidedText(lines.value(0), Qt::ElideRight, area.width()));
    if (!line2.isEmpty()) {
        y += m1.height() + 2;
        painter->setFont(second);
        painter->drawText(QRect(area.left(), y, area.width(), m2.height()), Qt::AlignLeft | Qt::TextSingleLine,
                          m2.elidedText(line2, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

bool RegisterListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    const QList<Column>& columns = m_model->columns();
    if (event->type() != QEvent::MouseButtonRelease || index.column() >= columns.size() ||
        columns.at(index.column()).cell != Cell::Actions)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // Returning true uses up the click, so a busy row emits nothing.
    if (m_model->isBusyRow(index.row())) return true;
    const QList<Action> actions = visibleActions();
    const QList<QRect> rects = actionRects(option.rect);
    for (int i = 0; i < actions.size(); ++i) {
        if (rects.at(i).contains(mouse->position().toPoint())) {
            // The receiver runs later, when the rows may have changed, so the signal carries the
            // row itself along with its source position and the generation that position belongs
            // to.
            Q_EMIT actionTriggered(actions.at(i).name, m_model->rowAt(index.row()), m_model->sourceRow(index.row()),
                                   m_model->generation());
            return true;
        }
    }
    return false;
}

bool RegisterListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid()) return false;
    const QList<Column>& columns = m_model->columns();
    if (index.column() >= columns.size()) return false;
    QString tip;
    if (columns.at(index.column()).cell == Cell::Actions) {
        const QList<Action> actions = visibleActions();
        const QList<QRect> rects = actionRects(option.rect);
        for (int i = 0; i < actions.size(); ++i)
            if (rects.at(i).contains(event->pos()))
                tip = actions.at(i).name +
                      (m_model->isBusyRow(index.row()) ? QStringLiteral(" (opération en cours)") : QString());
    } else {
        // The whole text of a cell cut short.
        const QStringList lines = m_model->cellLines(index.row(), index.column());
        const int room = option.rect.width() - 2 * padding();
        const QFontMetrics metrics(option.font);
        // One line too long is enough to show them all. The conversion escapes the text, so
        // characters such as < appear as written instead of being taken for markup.
        for (const QString& l : lines)
            if (metrics.horizontalAdvance(l) > room) tip = Qt::convertFromPlainText(lines.join(u'\n'));
    }
    // Hiding the tip keeps the one of a neighbouring cell or glyph from lingering over a place
    // that has none.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}
