// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>

// Makes the picture at `path` (the composed "OutTest.BMP") the desktop
// wallpaper of the running desktop, in the display style recorded in the
// desktop values. Throws QuilletError when no desktop could be told.
void SetDesktopWallpaper(const QString& path);

// The same for the session described by `environment` and an explicit style
// (0 centre, 1 tile, 2 stretch, -1 keep the desktop's own). The desktop is
// handed a fresh PNG copy beside `path`; the copies set before are removed
// once the desktop has the new one. Returns the copy's path. Throws
// QuilletError "Could not set the desktop wallpaper (<why>); the picture is
// at <path>".
QString SetDesktopWallpaper(const QString& path, int style, const QProcessEnvironment& environment);
