// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The names desktops know the active monitors of an X display by ("HDMI-1",
// "eDP-1"): the name of each RandR monitor's first output, or the monitor's
// own name where it has no output. Empty when the display or RandR cannot
// tell.
QStringList X11MonitorNames(const QString& display);
