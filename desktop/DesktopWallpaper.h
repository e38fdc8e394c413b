// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "compose/Monitor.h"

// Whether the desktop of the session described by `environment` takes the
// pictures composed per monitor as pixels: the bare X11 root is drawn from
// them, so no file needs to be written for it.
bool DesktopTakesMonitorPixels(const QProcessEnvironment& environment);

// Makes the picture at `path` (the composed "OutTest.BMP") the wallpaper of
// the desktop running in the session described by `environment`, in display
// style `style` (0 centre, 1 tile, 2 stretch, 3 fill, -1 keep the desktop's
// own).
//
// Without `pictures` the desktop is handed a fresh PNG copy beside `path`.
// With the pictures composed per monitor (Full Screen Display) each monitor
// gets its own where the desktop takes one per monitor, the largest
// monitor's where it takes one for all. The bare X11 root is drawn from the
// pictures' pixels (DesktopTakesMonitorPixels): nothing is written for them,
// and each is let go once drawn. Every other desktop is told file names:
// each picture's file is moved (renamed) to a fresh copy name beside `path`.
// The copies set before, of every monitor, are removed once the desktop has
// the new picture; on a failure they stay, and the pictures are moved back.
//
// Returns the paths handed over: the one copy, or one per picture in the
// pictures' order (none for the root). Throws QuilletError "Could not set
// the desktop wallpaper (<why>); the picture is at <path>".
QStringList SetDesktopWallpaper(const QString& path, int style,
                                const QProcessEnvironment& environment, MonitorPictures pictures);
