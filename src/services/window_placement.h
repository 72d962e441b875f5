#pragma once
// Where the main window opens: inside the available area of a screen (task bars excluded), at the size and
// place the agent last gave it while that place still lies on a screen.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace WindowPlacement {

// The window as the agent left it: the top-left corner of its frame, its inner size (frame excluded), both
// as it stands when not maximized, and whether it was maximized.
struct Placement {
    QPoint framePos;
    QSize size;
    bool maximized = false;
    // Where the inside's corner stood in the frame the window manager drew, when known: the window is then put
    // back by its inside, which every window manager places where asked (a frame asked for before it is drawn
    // lands where each manager reads it).
    std::optional<QPoint> inside;
    bool operator==(const Placement&) const = default;
};

// The size the screens were laid out for: the first size where the screen has room for it.
inline constexpr QSize kPreferredSize{1200, 800};

// The placement to open with. `available` holds the screens' available areas, `primary` the index of the one a
// new window opens on, `frame` the frame drawn around the inner size and `least` the window's least size.
// Without a stored placement, or with one whose frame meets no screen now, the window is centred on the
// primary screen; otherwise it stays where it was, on the screen it lies most on. Either way its size (the
// stored one, else the preferred one) is shrunk to that screen's room and the frame moved wholly inside it.
Placement place(const QList<QRect>& available, int primary, std::optional<Placement> stored, QMargins frame,
                QSize least);

// The placement kept in the preference store; none when nothing usable is stored.
std::optional<Placement> load();
void save(const Placement& placement);

} // namespace WindowPlacement
