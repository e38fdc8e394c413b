// SPDX-License-Identifier: MIT
#include "desktop/DesktopMonitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "desktop/DesktopDetect.h"
#include "desktop/DesktopFailure.h"
#include "desktop/SwayIpc.h"
#include "desktop/X11Monitors.h"

namespace {

// Qt's screens are only the desktop's when Qt talks to a window system.
QList<QScreen*> WindowSystemScreens()
{
    // The cast gives null when there is no application object or only a QCoreApplication; either
    // way there are no screens to ask for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return {};
    return QGuiApplication::screens();
}

// Rounds to the nearest pixel, halves away from zero: 1366 at 1.25 is 1707.5 and becomes 1708.
int Scaled(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

Monitors QtScreens()
{
    Monitors monitors;
    for (const QScreen* screen : WindowSystemScreens()) {
        const QRect g = screen->geometry();
        const double scale = screen->devicePixelRatio();
        Monitor monitor;
        monitor.name = screen->name();
        monitor.scale = scale > 0 ? scale : 1;
        // Uses the checked scale, not the raw ratio, so a ratio of 0 cannot empty the rectangle. A
        // screen of 1536 x 864 at 1.25 becomes 1920 x 1080.
        monitor.geometry =
            QRect(Scaled(g.x(), monitor.scale), Scaled(g.y(), monitor.scale),
                  Scaled(g.width(), monitor.scale), Scaled(g.height(), monitor.scale));
        if (!monitor.geometry.isEmpty()) monitors.push_back(monitor);
    }
    return monitors;
}

// RandR knows no scale; Qt takes the desktop's from its font resolution.
Monitors WithQtScales(Monitors monitors)
{
    // Screen names are matched only where Qt itself runs on X11. A monitor with no screen of its
    // name keeps the scale it came with.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return monitors;
    for (Monitor& monitor : monitors) {
        for (const QScreen* screen : WindowSystemScreens()) {
            if (screen->name() == monitor.name && screen->devicePixelRatio() > 0)
                monitor.scale = screen->devicePixelRatio();
        }
    }
    return monitors;
}

Monitors AllMonitors(DesktopKind kind, const QProcessEnvironment& environment)
{
    if (kind == DesktopKind::Sway) {
        try {
            return SwayOutputs(
                SwayRequest(environment.value(QStringLiteral("SWAYSOCK")), SwayGetOutputs, {}));
        } catch (const DesktopFailure&) {
            // A sway that fails to answer ends here with no monitors; Qt's screens are not tried
            // in its place.
            return {};
        }
    }
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    // Under Wayland, DISPLAY belongs to Xwayland, so Qt's screens are used instead. They also
    // serve when the X11 query lists nothing.
    if (!wayland && !display.isEmpty()) {
        const Monitors monitors = X11Monitors(display);
        if (!monitors.empty()) return WithQtScales(monitors);
    }
    return QtScreens();
}

// The first of `items` whose monitor has the most pixels; end() for none.
template <typename Items, typename MonitorOf>
auto MostPixels(const Items& items, MonitorOf monitorOf)
{
    const auto pixels = [&](const auto& item) {
        const QRect& geometry = monitorOf(item).geometry;
        // Widened before multiplying, so the product cannot overflow an int.
        return qint64(geometry.width()) * geometry.height();
    };
    // max_element keeps the first of equals because the comparison is a strict less-than; with <=
    // a later monitor of the same size could win.
    return std::max_element(items.begin(), items.end(),
                            [&](const auto& a, const auto& b) { return pixels(a) < pixels(b); });
}

}  // namespace

Monitors LargestMonitor(const Monitors& monitors)
{
    const auto largest =
        MostPixels(monitors, [](const Monitor& monitor) -> const Monitor& { return monitor; });
    if (largest == monitors.end()) return {};
    return {*largest};
}

const MonitorPicture* LargestMonitorPicture(const MonitorPictures& pictures)
{
    const auto largest = MostPixels(
        pictures, [](const MonitorPicture& picture) -> const Monitor& { return picture.monitor; });
    // Points into the caller's `pictures`, so it is valid only while that container lives
    // unchanged.
    return largest != pictures.end() ? &*largest : nullptr;
}

Monitors DesktopMonitors(const QProcessEnvironment& environment)
{
    const DesktopKind kind = DetectDesktop(environment);
    const Monitors monitors = AllMonitors(kind, environment);
    // The five desktops listed first show one picture everywhere and get one monitor; KDE, Xfce,
    // sway and X11 fall to the default and get the full list.
    switch (kind) {
        case DesktopKind::Gnome:
        case DesktopKind::Cinnamon:
        case DesktopKind::Mate:
        case DesktopKind::Lxqt:
        case DesktopKind::Lxde:
            return LargestMonitor(monitors);
        // Empty even if Qt or X11 listed monitors, as there is no desktop to hand a picture to.
        case DesktopKind::None:
            return {};
        default:
            return monitors;
    }
}
