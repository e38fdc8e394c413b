// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include "compose/Monitor.h"

// How much a save composes for the monitors, whatever told it of them (the
// desktop, a --screen): every monitor's picture is drawn on a canvas of its
// own, four bytes a pixel, and all of them are held at once.
constexpr int MostMonitors = 16;
constexpr int MonitorSideMost = 16384;
// All the monitors' canvases together: 1 GiB.
constexpr qint64 MonitorPixelsMost = qint64{MonitorSideMost} * MonitorSideMost;

// Throws QuilletError naming the limit `monitors` goes beyond: more than
// MostMonitors, a side longer than MonitorSideMost, or more than
// MonitorPixelsMost pixels together.
void CheckMonitorLimits(const Monitors& monitors);
