#pragma once
// The application window: one navigation stack whose home is the login screen.

#include "services/window_placement.h"

#include <QMainWindow>
#include <QMargins>
#include <QSize>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class Navigator;
class QStackedWidget;

class MyApp : public QMainWindow {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
    // The least size of the window, below half of a 1366 x 768 screen: the narrow layouts reach down to it.
    static constexpr QSize kLeastSize{500, 560};
    // Room kept for the frame a window manager draws (title bar, borders), which is known only once the window
    // shows: the window is placed before.
    static constexpr QMargins kFrameAllowance{8, 40, 8, 8};
    Navigator* navigator() const { return m_navigator; }
    // Qt's French texts, the French locale and the green theme, once per process.
    static void installLocaleAndTheme();
    // The start order: the configuration, then the extract settings (asked of the server when one is set),
    // then the window on its login screen. The window is built while the settings are being fetched and is
    // shown once they are in; `window` receives it.
    static QCoro::Task<void> startUp(std::unique_ptr<MyApp>* window);

    // What ends the process after the agent chose to close while an answer was awaited (tests replace it).
    static void setProcessEnd(std::function<void()> end);

protected:
    // Asks before closing while a screen awaits an answer or holds typed work.
    void closeEvent(QCloseEvent* event) override;

private:
    // Opens inside the available area of a screen, as the agent last left the window (preference store).
    void placeOnScreen();
    // Stores the size, place and maximized state the window closes with.
    void keepPlacement();

    WindowPlacement::Placement m_placement;
    QStackedWidget* m_stack;
    Navigator* m_navigator;
};
