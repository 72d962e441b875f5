#pragma once
// A panel laid over its parent with a dimmed backdrop: the menu's side drawer (left edge) or its
// bottom sheet, whose height the agent drags between two fractions of the parent's height.

#include <QWidget>

class QVBoxLayout;

class MenuOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Edge { Left, Bottom };
    MenuOverlay(QWidget* parent, Edge edge);

    QWidget* panel() const { return m_panel; }
    // The panel's content goes here (below the drag handle of a bottom sheet).
    QVBoxLayout* contentLayout() const { return m_content; }

    void setPanelWidth(int width); // left edge
    int panelWidth() const { return m_width; }
    void setFractionRange(double min, double max); // bottom edge
    void setHeightFraction(double fraction);       // clamped to the range
    double heightFraction() const { return m_fraction; }

    void openPanel();
    void closePanel();
    bool isOpen() const { return !isHidden(); }

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    Edge m_edge;
    QWidget* m_panel;
    QWidget* m_handle = nullptr;
    QVBoxLayout* m_content;
    int m_width = 304;
    double m_min = 0.0;
    double m_max = 1.0;
    double m_fraction = 0.5;
};
