#pragma once
// The application window: one navigation stack whose home is the login screen.

#include <QMainWindow>

class Navigator;
class QStackedWidget;

class MyApp : public QMainWindow {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
    Navigator* navigator() const { return m_navigator; }
    // Qt's French texts, the French locale and the green theme, once per process.
    static void installLocaleAndTheme();

private:
    QStackedWidget* m_stack;
    Navigator* m_navigator;
};
