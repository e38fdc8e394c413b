// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include "compose/Monitor.h"

// The monitor list as quillet-apply prints it for quillet-render, one line
// per monitor:
//
//   WIDTHxHEIGHT+X+Y@SCALE NAME      e.g. "2560x1440+1920+0@1.5 DP-2"
//
// in device pixels (X and Y carry their sign: "+-1920"), the scale as a
// decimal number with a dot, and the name percent-encoded (RFC 3986
// unreserved characters stay), so a space, a line break or a "%" in an
// output's name cannot split or end the line; an unknown name leaves it out
// together with its space. One monitor's line is also the argument that
// names it to "quillet-apply wallpaper".
QString MonitorLine(const Monitor& monitor);

// The monitor of one line. Throws QuilletError when the line is not one
// MonitorLine() makes, or its size or scale is not a monitor's.
Monitor ParseMonitorLine(const QString& line);

// All monitors, each line ended by "\n".
QByteArray MonitorListText(const Monitors& monitors);

// The monitors of a whole list; empty lines are skipped. Throws QuilletError
// for a line that is not a monitor's.
Monitors ParseMonitorList(const QByteArray& text);

// The monitor with the most pixels (the first of equals); for desktops that
// show one picture on every monitor. Empty for no monitors.
Monitors LargestMonitor(const Monitors& monitors);
