// SPDX-License-Identifier: MIT
#include "app/follow/MonitorWatch.h"

#include "app/follow/QtScreenWatch.h"
#include "app/follow/SwayOutputWatch.h"
#include "app/follow/X11MonitorWatch.h"
#include "util/QuilletError.h"

// Works out the kind of session from its environment variables and builds the monitor watch that
// fits it, which the caller then owns. An empty variable counts as unset.
SessionDisplay SessionDisplayOf(const QProcessEnvironment& environment)
{
    // The order matters: sway sets WAYLAND_DISPLAY too, and Xwayland adds DISPLAY, so a session
    // with all three must be caught here first, and one with the last two is Wayland, not X11.
    if (!environment.value(QStringLiteral("SWAYSOCK")).isEmpty()) return SessionDisplay::Sway;
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return SessionDisplay::Wayland;
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty()) return SessionDisplay::X11;
    return SessionDisplay::None;
}

std::unique_ptr<MonitorWatch> WatchMonitors(SessionDisplay display,
                                            const QProcessEnvironment& environment)
{
    switch (display) {
        case SessionDisplay::X11:
            return std::make_unique<X11MonitorWatch>(environment.value(QStringLiteral("DISPLAY")));
        case SessionDisplay::Sway:
            return std::make_unique<SwayOutputWatch>(environment.value(QStringLiteral("SWAYSOCK")));
        case SessionDisplay::Wayland:
            return std::make_unique<QtScreenWatch>();
        case SessionDisplay::None:
            break;
    }
    // Outside the switch, so None ends in an error rather than a null watch.
    throw QuilletError(
        QStringLiteral("no desktop session to follow (neither DISPLAY, "
                       "WAYLAND_DISPLAY nor SWAYSOCK is set)"));
}
