// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "compose/Monitor.h"

// Makes the picture at `path` (the composed "OutTest.BMP") the desktop
// wallpaper of the running desktop, in the display style recorded in the
// desktop values; where `pictures` were composed per monitor, each monitor
// gets its own. Throws QuilletError when no desktop could be told.
void SetDesktopWallpaper(const QString& path, const MonitorPictures& pictures = {});

// The same for the session described by `environment` and an explicit style
// (0 centre, 1 tile, 2 stretch, -1 keep the desktop's own). The desktop is
// handed a fresh PNG copy beside `path`; the copies set before are removed
// once the desktop has the new one. Returns the copy's path. Throws
// QuilletError "Could not set the desktop wallpaper (<why>); the picture is
// at <path>".
QString SetDesktopWallpaper(const QString& path, int style, const QProcessEnvironment& environment);

// The same with the pictures composed per monitor (Full Screen Display):
// instead of a copy of `path`, each picture is moved (renamed) to a fresh
// copy name beside `path` and the desktop gets those, each monitor its own
// where the desktop takes one per monitor, the largest monitor's where it
// takes one for all. The copies set before, of every monitor, are removed
// once the desktop has the new ones; on a failure they stay and the pictures
// are moved back. Returns the paths handed over, in the pictures' order (the
// one copy without pictures).
QStringList SetDesktopWallpaper(const QString& path, int style,
                                const QProcessEnvironment& environment,
                                const MonitorPictures& pictures);
