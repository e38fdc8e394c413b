// SPDX-License-Identifier: MIT
#pragma once

#include "desktop/WallpaperTarget.h"

// The script Plasma's shell runs: every desktop gets the image wallpaper
// plugin, the picture and (style >= 0) the fill mode. With `pictures`
// composed per monitor, each screen's desktop gets the one for the monitor
// at its place (screenGeometry), else the one at its screen number, else
// `uri`. Every file is embedded as a JavaScript string literal, so no file
// name can change what the script does.
QString PlasmaWallpaperScript(const QString& uri, int style, const MonitorPictures& pictures = {});

// Hands the script to org.kde.plasmashell on the session bus. Throws
// DesktopFailure when the shell is not there, times out or reports an error.
void ApplyPlasmaWallpaper(const WallpaperTarget& target);
