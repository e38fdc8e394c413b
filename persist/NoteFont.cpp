// SPDX-License-Identifier: MIT
#include "persist/NoteFont.h"

#include <algorithm>
#include <climits>
#include <cmath>

int HeightForSize(int points, int pixelsPerInch)
{
    // Held within int, so no size can overflow the height.
    const double pixels = static_cast<double>(points) * pixelsPerInch / 72.0;
    return -static_cast<int>(std::lround(std::clamp(pixels, -double{INT_MAX}, double{INT_MAX})));
}

void SetNoteFontSize(NoteFont& font, int points, int pixelsPerInch)
{
    font.size = points;
    font.height = HeightForSize(points, pixelsPerInch);
}
