// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Desktops notice a new wallpaper only when its file name changes, and many
// image loaders no longer read BMP; so the desktop is handed a PNG copy of
// the output under a fresh name beside it: "OutTest-20250131-081502-042.png"
// (a counter is added when that name is taken). Returns its absolute path.
// Throws DesktopFailure when it cannot be written.
QString WriteWallpaperCopy(const QString& outputPath);

// A picture composed for one monitor (index `index` in the monitor list)
// needs no copy: it is moved (renamed) beside the output to a fresh name of
// the same family, "OutTest-20250131-081502-042-screen0.png". Returns its
// absolute path. Throws DesktopFailure when it is not a regular file or
// cannot be renamed.
QString MoveToWallpaperCopy(const QString& outputPath, const QString& picturePath, int index);

// Removes the copies of `outputPath` made earlier (of every monitor), all
// but those in `current`.
void RemoveOlderWallpaperCopies(const QString& outputPath, const QStringList& current);
