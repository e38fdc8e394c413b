// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>

// The desktops we know how to tell about a new wallpaper.
enum class DesktopKind {
    None,      // nothing we can talk to
    Gnome,     // also Unity, Budgie, Pantheon: org.gnome.desktop.background
    Cinnamon,  // org.cinnamon.desktop.background
    Mate,      // org.mate.background
    Kde,       // Plasma's shell over D-Bus
    Xfce,      // xfconf over D-Bus
    Lxqt,      // pcmanfm-qt
    Lxde,      // pcmanfm
    Sway,      // i3-ipc socket in $SWAYSOCK
    X11,       // any other X11 session: the root window's background
};

// Picks the desktop of the session described by `environment`: the first
// entry of the colon list XDG_CURRENT_DESKTOP we know (any letter case), else
// a sway socket, else a bare X11 display. A Wayland session of a compositor we
// do not know gets None: its X11 root window (Xwayland) is never on screen.
DesktopKind DetectDesktop(const QProcessEnvironment& environment);
