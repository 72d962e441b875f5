#pragma once
// The requests a screen has in flight, and what leaving the screen does meanwhile: the navigator asks before a
// screen with a pending outcome or with typed work is left, and keeps a left screen alive (hidden) until its
// pending outcomes have been shown, so whoever opened it hears of it only after the answer.
//
// Screens never use the tokens themselves: ScreenBase::send holds one for each request (machinery/screen.h
// explains the road once). What the rest of the machinery reads here:
//  - Freeze: `Pending::onBusyChanged(widget, fn)` calls fn(busy) now and at each change.
//  - Typed work: the base's setModified sets `Pending::setUnsaved`.
//  - A close after a success: `Navigator::popWhenNoPreview` waits until no document preview of the screen is
//    open (DocumentPreview::open holds a PreviewMark meanwhile).
//  - Leaving by the agent goes through `Navigator::leave(screen)` (back arrow, Escape); the window's close
//    through `Navigator::mayCloseWindow()`. Both ask "Enregistrement en cours" or "Quitter sans enregistrer ?".

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace Pending {

enum class Kind {
    Check,   // a read or a check that precedes a save (duplicate check, registry search, step read)
    Outcome, // a save, update, deletion, mention or push: its outcome is shown even once the screen is left
};

// A request in flight on a screen, from construction until end() or destruction. Move-only.
class Token {
public:
    Token() = default;
    Token(QWidget* anyWidgetOfScreen, Kind kind);
    Token(Token&& other) noexcept;
    Token& operator=(Token&& other) noexcept;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token();
    void end();
    bool active() const { return m_active; }

private:
    QPointer<QWidget> m_screen;
    Kind m_kind = Kind::Check;
    bool m_active = false;
};

// The screen that holds w: the widget below the navigation stack, or w's window when it is in none.
QWidget* screenOf(QWidget* w);
inline Token begin(QWidget* anyWidgetOfScreen, Kind kind) {
    return Token(anyWidgetOfScreen, kind);
}

bool busy(const QWidget* screen);            // any request in flight
bool awaitingOutcome(const QWidget* screen); // an Outcome request in flight
// The agent left the screen while it waited (set by the navigator). A flow that resumes on a left screen opens
// no dialog, preview or further request; it still shows its outcome's notice (on the window).
bool left(const QWidget* screen);
void markLeft(QWidget* screen);

// Work typed and not saved: the kits set it on the agent's edits and clear it when the work is saved.
void setUnsaved(QWidget* screen, bool unsaved);
bool unsaved(const QWidget* screen);

// A document preview open over a screen, from construction to destruction.
class PreviewMark {
public:
    explicit PreviewMark(QWidget* anyWidgetOfScreen);
    ~PreviewMark();
    PreviewMark(const PreviewMark&) = delete;
    PreviewMark& operator=(const PreviewMark&) = delete;

private:
    QPointer<QWidget> m_screen;
};
bool previewOpen(const QWidget* screen);
// Runs fn once no preview of the screen is open (at once when none is), unless the screen is gone by then.
void whenNoPreview(QWidget* screen, std::function<void()> fn);

// Reports every change of a screen's busy state (the kits freeze and thaw on it) and the end of its last
// Outcome request (the navigator deletes a left screen then).
class Watcher : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void busyChanged(QWidget* screen, bool busy);
    void outcomesDone(QWidget* screen);
    void previewsClosed(QWidget* screen);
};
Watcher* watcher();

// Calls fn(busy) now and at every change of the busy state of the screen that holds `w`, while `w` lives.
void onBusyChanged(QWidget* w, std::function<void(bool)> fn);

} // namespace Pending
