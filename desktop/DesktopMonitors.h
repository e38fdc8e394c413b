// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>

#include "compose/Monitor.h"

// The monitors the wallpaper is composed for, in the session described by
// `environment`, in device pixels with their scale: sway's outputs over its
// socket; on X11 the monitors RandR lists (the scale from the Qt screen of
// the same name, where this program runs on that display); elsewhere Qt's
// screens (geometry times device pixel ratio). A desktop that shows one
// picture on every monitor (the GNOME family, Cinnamon, MATE, pcmanfm) gets
// only the largest: that one picture is composed and the desktop zooms it.
// Empty when no window system can tell; never throws.
Monitors DesktopMonitors(const QProcessEnvironment& environment);

// The monitor with the most pixels (the first of equals); for desktops that
// show one picture on every monitor. Empty for no monitors.
Monitors LargestMonitor(const Monitors& monitors);

// The picture of the monitor LargestMonitor would pick; null for none.
const MonitorPicture* LargestMonitorPicture(const MonitorPictures& pictures);
