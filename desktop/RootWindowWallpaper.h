// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <vector>

#include "desktop/WallpaperTarget.h"

// One monitor's place on the root window and the picture it shows.
struct PlacedPicture {
    QRect monitor;
    QImage picture;
};

// Bare X11 sessions have no desktop program to ask: the picture becomes the
// root window's background pixmap on $DISPLAY, placed on each monitor RandR
// lists, published in _XROOTPMAP_ID and ESETROOT_PMAP_ID for compositors and
// terminals, and kept after we exit (RetainPermanent). Where pictures were
// composed per monitor, each monitor shows its own from its pixels (one RandR
// does not list is given the largest monitor's), and no file is read;
// otherwise every monitor shows the picture at `imagePath`. Pictures of
// their monitors' sizes are sent as they are, without a root-sized image.
// The pixmap left there by the previous setter is freed. Throws
// DesktopFailure.
void ApplyRootWindowWallpaper(WallpaperTarget target);
