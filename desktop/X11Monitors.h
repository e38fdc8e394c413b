// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include "compose/Monitor.h"

// The active monitors of an X display as RandR lists them, at their place on
// the root window, scale 1; the listed monitor that is the whole screen is
// left out (see WithoutWholeScreen). Each is named as desktops know it
// ("HDMI-1", "eDP-1"): by its first output's name, or by the monitor's own
// name where it has no output. Empty when the display or RandR cannot tell.
Monitors X11Monitors(const QString& display);

// Their names, each once.
QStringList X11MonitorNames(const QString& display);

// Some servers (Xvfb) keep listing the whole screen as a monitor beside the
// monitors set on it: a monitor that wholly contains every other one is the
// screen, not a monitor. A single monitor stays, and so do mirrored ones
// (the same place twice).
Monitors WithoutWholeScreen(const Monitors& monitors);
