// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>

#include "compose/Monitor.h"

// The monitors the wallpaper is composed for, in the session described by
// `environment`, as its desktop family reads them. A desktop that shows one
// picture on every monitor (PictureHandover::OneFile) gets only the largest:
// that one picture is composed and the desktop zooms it. Empty when no
// window system can tell; never throws.
Monitors DesktopMonitors(const QProcessEnvironment& environment);

// The monitors of a window system, in device pixels with their scale: on
// X11 the monitors RandR lists (the scale from the Qt screen of the same
// name, where this program runs on that display); elsewhere Qt's screens
// (geometry times device pixel ratio). Never throws.
Monitors WindowSystemMonitors(const QProcessEnvironment& environment);

// sway's outputs, asked over its socket; empty when it does not answer.
Monitors SwayMonitors(const QProcessEnvironment& environment);

// The monitor with the most pixels (the first of equals); for desktops that
// show one picture on every monitor. Empty for no monitors.
Monitors LargestMonitor(const Monitors& monitors);

// The picture of the monitor LargestMonitor would pick; null for none.
const MonitorPicture* LargestMonitorPicture(const MonitorPictures& pictures);
