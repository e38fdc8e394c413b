// SPDX-License-Identifier: MIT
#pragma once

#include "desktop/WallpaperTarget.h"

// Runs `program` ("pcmanfm-qt" or "pcmanfm", found on the session's PATH)
// with --set-wallpaper=PATH --wallpaper-mode=MODE: the mode is always given
// (without it pcmanfm may ask), style -1 gives "stretch" since the composed
// wallpaper is made to fill a screen. The program is killed when it has not
// finished in time (pcmanfm can hang). It has taken the picture only when its
// configuration then names it as the wallpaper. Throws DesktopFailure.
void ApplyPcmanfmWallpaper(const QString& program, const WallpaperTarget& target);
