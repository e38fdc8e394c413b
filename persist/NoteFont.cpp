#include "persist/NoteFont.h"

#include <cmath>

int HeightForSize(int points, int pixelsPerInch)
{
    return -static_cast<int>(std::lround(static_cast<double>(points) * pixelsPerInch / 72.0));
}

void SetNoteFontSize(NoteFont& font, int points, int pixelsPerInch)
{
    font.size = points;
    font.height = HeightForSize(points, pixelsPerInch);
}
