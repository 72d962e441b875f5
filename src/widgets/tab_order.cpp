/*
 * Builds the Tab chain by walking the layouts depth first and linking the widgets found. The two
 * collect() overloads call each other, one for layouts and one for widgets.
 */
#include "widgets/tab_order.h"

#include <QLayout>
#include <QList>
#include <QScrollArea>
#include <QWidget>

namespace TabOrder {

namespace {
void collect(QWidget* w, QList<QWidget*>& out);

void collect(QLayout* layout, QList<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            collect(w, out);
        else if (QLayout* inner = item->layout())
            collect(inner, out);
    }
}

void collect(QWidget* w, QList<QWidget*>& out) {
    if (w->focusPolicy() & Qt::TabFocus) out << w;
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        // A scroll area's content hangs from widget(), not from its layout, so it is entered here.
        if (scroll->widget()) collect(scroll->widget(), out);
        return;
    }
    // A widget without a layout (a line edit, a drop-down) keeps its inner parts to itself.
    if (QLayout* layout = w->layout()) collect(layout, out);
}
} // namespace

void followLayout(QWidget* root) {
    if (!root) return;
    QList<QWidget*> chain;
    if (QLayout* layout = root->layout()) collect(layout, chain);
    // Links neighbours: A, B, C gives A to B, then B to C.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

} // namespace TabOrder
