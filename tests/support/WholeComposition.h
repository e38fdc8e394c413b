// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "compose/ComposeWallpaper.h"

// The wallpaper alone in one call, as a save without monitors composes it:
// the picture file drawn on a fresh black 1024 x 768 canvas, then
// DrawNoteAndWrite. Returns the output's path.
// Throws QuilletError: "Cannot open file %s", "Bitmap image is not valid",
// "JPEG error #%d", "Cannot create file %s".
QString ComposeWallpaper(const CompositionInputs& inputs);
