// SPDX-License-Identifier: MIT
// Value noise for wood grain, hills and brush texture: repeatable, so every redraw is the same.

#include <cmath>
#include <cstdint>

#include "SkinArt.h"

namespace skinart {

// Fbm adds up octaves of ValueNoise, which blends the Hash values at the four corners of the unit
// cell around a point. Nothing is stored between calls, so equal arguments give equal results.
double Hash(int x, int y)
{
    // Unsigned arithmetic lets negative coordinates and large products wrap instead of
    // overflowing.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffffu) / 65535.0;
}

double ValueNoise(double x, double y)
{
    // Floor, not truncation: -0.5 lies in cell -1 with fraction 0.5.
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    const double fx = SmoothStep(0, 1, x - xi);
    const double fy = SmoothStep(0, 1, y - yi);
    const double top = Mix(Hash(xi, yi), Hash(xi + 1, yi), fx);
    const double bottom = Mix(Hash(xi, yi + 1), Hash(xi + 1, yi + 1), fx);
    return Mix(top, bottom, fy);
}

double Fbm(double x, double y, int octaves)
{
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y);
        norm += amplitude;
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.3;
        amplitude *= 0.5;
    }
    // Four octaves weigh 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375, so dividing restores the 0..1
    // range.
    return sum / norm;
}

}  // namespace skinart
