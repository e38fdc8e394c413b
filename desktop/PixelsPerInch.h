// SPDX-License-Identifier: MIT
#pragma once

// The primary screen's logical pixels per inch, 96 without a screen (no
// application object yet, or the offscreen platform without one).
int PixelsPerInch();
