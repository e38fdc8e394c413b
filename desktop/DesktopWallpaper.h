// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "compose/Monitor.h"

// Makes the picture at `path` (the composed "OutTest.BMP") the wallpaper of
// the desktop running in the session described by `environment`, in display
// style `style` (0 centre, 1 tile, 2 stretch, 3 fill, -1 keep the desktop's
// own).
//
// Without `pictures` the desktop is handed a fresh PNG copy beside `path`.
// With the pictures composed per monitor (Full Screen Display) each picture
// is moved (renamed) to a fresh copy name beside `path` instead, and the
// desktop gets those: each monitor its own where the desktop takes one per
// monitor, the largest monitor's where it takes one for all. The copies set
// before, of every monitor, are removed once the desktop has the new ones;
// on a failure they stay, and the pictures are moved back.
//
// Returns the paths handed over: the one copy, or one per picture in the
// pictures' order. Throws QuilletError "Could not set the desktop wallpaper
// (<why>); the picture is at <path>".
QStringList SetDesktopWallpaper(const QString& path, int style,
                                const QProcessEnvironment& environment,
                                const MonitorPictures& pictures);
