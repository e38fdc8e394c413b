// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

// The primary screen's logical pixels per inch, 96 without a screen (no
// application object yet, or the offscreen platform without one).
int PixelsPerInch();

// The Xft.dpi resource of the X server `display` (a DISPLAY value), which
// Qt's X11 platform takes as its screens' logical pixels per inch; nullopt
// when the server's resources set none. Throws DesktopFailure when the server
// cannot be reached.
std::optional<int> XftPixelsPerInch(const QString& display);
