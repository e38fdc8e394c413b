// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>

#include "desktop/WallpaperTarget.h"

// The picture as it covers a root window of `rootSize`: centred at its own
// size on black, tiled from the top left corner, or stretched over the whole
// root. Style -1 stretches: the composed wallpaper is made to fill a screen.
QImage RootBackground(const QImage& picture, QSize rootSize, int style);

// Bare X11 sessions have no desktop program to ask: the picture becomes the
// root window's background pixmap on $DISPLAY, published in _XROOTPMAP_ID and
// ESETROOT_PMAP_ID for compositors and terminals, and kept after we exit
// (RetainPermanent). The pixmap left there by the previous setter is freed.
// Throws DesktopFailure.
void ApplyRootWindowWallpaper(const WallpaperTarget& target);
