#pragma once
// Items side by side, wrapping onto a new line when the width runs out. Hidden items take no room.

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    // `align`: Qt::AlignLeft or Qt::AlignHCenter places each line; Qt::AlignTop or Qt::AlignBottom places
    // the items of a line against its top or bottom edge.
    FlowLayout(QWidget* parent, int hSpacing, int vSpacing, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int i) const override;
    QLayoutItem* takeAt(int i) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_h;
    int m_v;
    Qt::Alignment m_align;
};
