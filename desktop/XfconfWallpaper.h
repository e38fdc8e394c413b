// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include "desktop/WallpaperTarget.h"

// Tells XFCE's desktop through xfconf (org.xfce.Xfconf on the session bus,
// channel "xfce4-desktop"): every existing
// /backdrop/screen*/monitor<NAME>/workspace*/last-image gets the picture (the
// one composed for monitor NAME, where there is one) and its image-style the
// style; when there is none yet, they are created for workspace 0 of each
// monitor a picture was composed for, else of each of `monitors` (RandR
// output names). Throws DesktopFailure.
void ApplyXfconfWallpaper(const WallpaperTarget& target, const QStringList& monitors);
