// SPDX-License-Identifier: MIT
#pragma once

#include "desktop/WallpaperTarget.h"

// Hands the script to org.kde.plasmashell on the session bus. Throws
// DesktopFailure when the shell is not there, times out or reports an error.
void ApplyPlasmaWallpaper(const WallpaperTarget& target);
