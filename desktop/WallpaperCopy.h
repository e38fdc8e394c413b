// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Desktops notice a new wallpaper only when its file name changes, and many
// image loaders no longer read BMP; so the desktop is handed a PNG copy of
// the output under a fresh name beside it: "OutTest-20250131-081502-042.png"
// (a counter is added when that name is taken). Returns its absolute path.
// Throws DesktopFailure when it cannot be written.
QString WriteWallpaperCopy(const QString& outputPath);

// Removes the copies of `outputPath` made earlier, all but `current`.
void RemoveOlderWallpaperCopies(const QString& outputPath, const QString& current);
