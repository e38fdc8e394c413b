// SPDX-License-Identifier: MIT
// Shared pieces of the skin artwork program: the picture's layout, small colour and interpolation
// helpers, value noise, and the stages that paint, frame, decorate and reduce the picture.
#pragma once

#include <QImage>
#include <QRectF>
#include <algorithm>

namespace skinart {

constexpr int kWidth = 543;
constexpr int kHeight = 470;

// The frame's outer edge (a rounded rectangle) and its moulding width; the landscape fills the
// rest.
inline const QRectF kFrameOuter(42, 70, 459, 388);
constexpr double kFrameRadius = 24;
constexpr double kFrameWidth = 40;
inline const QRectF kCanvas =
    kFrameOuter.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);

constexpr double kPi = 3.14159265358979323846;

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double Mix(double a, double b, double t) { return a + (b - a) * t; }
inline double SmoothStep(double e0, double e1, double x)
{
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

struct Rgb {
    double r, g, b;
};
inline Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}
inline Rgb Scale(const Rgb& c, double k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb Add(const Rgb& a, const Rgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// A repeatable pseudo-random value in 0..1 for a pair of integers.
double Hash(int x, int y);
// Smooth value noise in 0..1, and a sum of octaves of it.
double ValueNoise(double x, double y);
double Fbm(double x, double y, int octaves = 4);

// Every stage draws at `scale` device pixels per layout unit: a picture of kWidth x kHeight
// times the scale, the same artwork with finer detail (2 for a 200 % screen).

// The painted landscape on a transparent picture, filling the frame's opening.
QImage PaintLandscape(double scale);
// The shaded moulding around the landscape; transparent outside the frame.
QImage ComposeFrame(const QImage& landscape, double scale);
// The pearl-and-twig ornaments over the two upper corners, with the title cartouche.
void PaintOrnaments(QImage& art, double scale);
// Closes transparent gaps enclosed by the artwork so the window has no holes.
void FillEnclosedGaps(QImage& art);
// The 8-bit picture: opaque pixels on a palette of 255 colours, the transparent surround white.
QImage QuantiseToPalette(const QImage& art);

}  // namespace skinart
