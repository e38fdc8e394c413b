// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <vector>

#include "compose/Monitor.h"
#include "desktop/WallpaperTarget.h"

// How a desktop takes the pictures composed per monitor (Full Screen
// Display).
enum class PictureHandover {
    OneFile,         // one file shown on every monitor: the largest monitor's
    FilePerMonitor,  // a file for each monitor
    MonitorPixels,   // drawn here from the pixels in memory, no file at all
};

// Everything Quillet knows about one family of desktops; a new desktop is
// one entry of DesktopFamilies().
struct DesktopFamily {
    QString name;  // for messages and tests: "GNOME", "Cinnamon", ...
    // Its names in the colon list XDG_CURRENT_DESKTOP, lower case.
    QStringList sessionNames;
    // A variable that names a session of it where XDG_CURRENT_DESKTOP names
    // none we know (sway's socket, the X11 display); null for none.
    const char* sessionVariable;
    // Whether it is only seen on X11 proper: under Wayland the X11 root
    // window (Xwayland) is never on screen.
    bool x11Only;
    PictureHandover pictures;
    // The monitors of its session, in device pixels; empty when none can be
    // read. Never throws.
    Monitors (*monitors)(const QProcessEnvironment& environment);
    // Sets its wallpaper; throws DesktopFailure. The target is its own, so
    // that pictures drawn from their pixels can be let go one by one.
    void (*apply)(WallpaperTarget target);
};

// Every family, the fallbacks (sway's socket before the bare X11 display)
// in the order they are tried.
const std::vector<DesktopFamily>& DesktopFamilies();

// The desktop of the session described by `environment`: the first entry of
// XDG_CURRENT_DESKTOP a family is named by (any letter case), else the first
// family whose session variable is set. A Wayland session of a compositor we
// do not know gets none. Null for none.
const DesktopFamily* DetectDesktop(const QProcessEnvironment& environment);

// The name of the desktop family DetectDesktop picks ("X11", "sway", ...);
// empty for none.
QString DesktopName(const QProcessEnvironment& environment);
