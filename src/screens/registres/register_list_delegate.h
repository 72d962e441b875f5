#pragma once
// Paints the cells of a register list (texts, two-line names and parents, action glyphs) and finds
// the action under a click or a tooltip: the rows are painted, never made of widgets.

#include "services/register_list.h"

#include <QFont>
#include <QHash>
#include <QJsonObject>
#include <QPixmap>
#include <QStyledItemDelegate>

class RegisterListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RegisterListDelegate(const RegisterList::Model* model, QList<RegisterList::Action> actions, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The gap between columns: half of it pads each side of a cell.
    void setGap(int gap) { m_gap = gap; }
    // What pads each side of a cell's text.
    int padding() const { return qMax(8, m_gap / 2); }
    // The fonts of a cell's lines, from the table's font: as they are painted.
    static QList<QFont> lineFonts(const RegisterList::Column& column, const QFont& base);
    // The least width of a column: a fixed column's width and the gap; else room for its heading in
    // `headingFont` and for each of its samples in its cells' fonts, padded on both sides.
    int leastWidth(const RegisterList::Column& column, const QFont& base, const QFont& headingFont) const;
    // The actions the current user sees, judged now.
    QList<RegisterList::Action> visibleActions() const;
    // Where each visible action's glyph sits in a cell.
    QList<QRect> actionRects(const QRect& cell) const;

Q_SIGNALS:
    // Queued by the page: the row is the one clicked, as it was then, with its place in that generation of rows.
    void actionTriggered(const QString& action, const QJsonObject& row, int sourceRow, qulonglong generation);

private:
    QPixmap glyph(const RegisterList::Action& action) const;

    const RegisterList::Model* m_model;
    QList<RegisterList::Action> m_actions;
    int m_gap = 0;
    mutable QHash<QString, QPixmap> m_glyphs;
};
