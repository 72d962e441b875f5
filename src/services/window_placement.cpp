/*
 * Works out where the window opens and keeps that placement in the preference file between runs.
 * load() gives the stored placement or none, place() fits it to the screens present now, and
 * save() writes the keys load() reads back. place() touches no settings and no window: it picks a
 * screen, then fits the size, then the position, each step resting on the one before.
 */
#include "services/window_placement.h"

#include "services/app_config.h"

#include <QSettings>

namespace WindowPlacement {

namespace {
const QString kGroup = QStringLiteral("fenetre");

// One side is widened before the multiplication so that the product is computed in 64 bits;
// rectangles that do not meet count as 0.
qint64 areaOf(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}
} // namespace

Placement place(const QList<QRect>& available, int primary, std::optional<Placement> stored, QMargins frame,
                QSize least) {
    // The maximized flag and the inside corner pass through unchanged; only size and position are
    // fitted below.
    Placement result{.framePos = {},
                     .size = kPreferredSize,
                     .maximized = stored && stored->maximized,
                     .inside = stored ? stored->inside : std::nullopt};
    if (stored && stored->size.isValid() && !stored->size.isEmpty()) result.size = stored->size;
    // With no screen known there is nothing to fit to: the stored position, or the origin, is
    // returned with the size as it is.
    if (available.isEmpty()) {
        if (stored) result.framePos = stored->framePos;
        return result;
    }
    // An index outside the list is brought back into it, so -1 reads the first screen.
    int screen = qBound(0, primary, int(available.size()) - 1);
    bool keepPlace = false;
    if (stored) {
        const QRect storedFrame(stored->framePos, result.size.grownBy(frame));
        // The largest shared area wins, and the first screen on a tie. With two 1920-wide screens
        // side by side, a frame 1000 wide at x 1500 has 420 on the first and 580 on the second,
        // which is chosen. No shared area leaves the primary screen and a centred window.
        qint64 best = 0;
        for (int i = 0; i < available.size(); ++i) {
            const qint64 shared = areaOf(storedFrame & available.at(i));
            if (shared > best) {
                best = shared;
                screen = i;
                keepPlace = true;
            }
        }
    }
    const QRect area = available.at(screen);
    // The least size wins over a screen smaller than it: the window cannot shrink below it anyway.
    result.size = result.size.boundedTo(area.size().shrunkBy(frame)).expandedTo(least);
    // Measured again because the size may just have changed; centring and bounds need the final
    // frame.
    const QSize frameSize = result.size.grownBy(frame);
    QPoint pos = keepPlace ? stored->framePos
                           : area.topLeft() + QPoint((area.width() - frameSize.width()) / 2,
                                                     (area.height() - frameSize.height()) / 2);
    // The top-left bound wins when the frame is larger than the area: the title bar stays in view.
    pos.setX(qMax(area.left(), qMin(pos.x(), area.left() + area.width() - frameSize.width())));
    // Top plus height is used because QRect::bottom() is one less. In an area from 0 to 1040, a
    // frame 840 high stored at y 400 moves up to 200.
    pos.setY(qMax(area.top(), qMin(pos.y(), area.top() + area.height() - frameSize.height())));
    result.framePos = pos;
    return result;
}

std::optional<Placement> load() {
    QSettings s(AppConfig::preferencesPath(), QSettings::IniFormat);
    s.beginGroup(kGroup);
    int values[4];
    const char* keys[4] = {"x", "y", "largeur", "hauteur"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = s.value(QLatin1String(keys[i])).toInt(&ok);
        // One missing or unreadable number drops the whole placement, so place() never gets a
        // half-read rectangle.
        if (!ok) return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    bool left = false, top = false;
    const QPoint inside(s.value(QStringLiteral("cadre_gauche")).toInt(&left),
                        s.value(QStringLiteral("cadre_haut")).toInt(&top));
    // The inside corner counts only when both its coordinates were read; without it the rest is
    // still used.
    return Placement{.framePos = {values[0], values[1]},
                     .size = {values[2], values[3]},
                     .maximized = s.value(QStringLiteral("maximisee"), false).toBool(),
                     .inside = left && top ? std::optional<QPoint>(inside) : std::nullopt};
}

void save(const Placement& placement) {
    QSettings s(AppConfig::preferencesPath(), QSettings::IniFormat);
    s.beginGroup(kGroup);
    s.setValue(QStringLiteral("x"), placement.framePos.x());
    s.setValue(QStringLiteral("y"), placement.framePos.y());
    s.setValue(QStringLiteral("largeur"), placement.size.width());
    s.setValue(QStringLiteral("hauteur"), placement.size.height());
    s.setValue(QStringLiteral("maximisee"), placement.maximized);
    if (placement.inside) {
        s.setValue(QStringLiteral("cadre_gauche"), placement.inside->x());
        s.setValue(QStringLiteral("cadre_haut"), placement.inside->y());
    } else {
        // Old corner values must go, or the next load() would pair them with a frame they do not
        // belong to.
        s.remove(QStringLiteral("cadre_gauche"));
        s.remove(QStringLiteral("cadre_haut"));
    }
    s.endGroup();
    s.sync();
}

} // namespace WindowPlacement
