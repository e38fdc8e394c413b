// SPDX-License-Identifier: MIT
// The frame: a twisted gold rope, a walnut cushion and a row of gilded beads, shaded per pixel
// from a height profile so the bevels catch the light from the upper left.

#include <QColor>
#include <cmath>

#include "SkinArt.h"

namespace skinart {
namespace {

// Signed distance to the frame's outer edge: negative inside.
double OuterEdgeDistance(double x, double y)
{
    const double cx = kFrameOuter.center().x(), cy = kFrameOuter.center().y();
    const double hx = kFrameOuter.width() / 2 - kFrameRadius;
    const double hy = kFrameOuter.height() / 2 - kFrameRadius;
    const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - kFrameRadius;
}

// Where a point lies on the moulding: its depth from the outer edge, its position along the
// frame's side, and which of the four mitred lengths of wood it belongs to.
struct MouldingPoint {
    double depth;
    double along;
    int side;  // 0 top, 1 right, 2 bottom, 3 left
};

MouldingPoint LocateOnMoulding(double x, double y)
{
    const double toLeft = x - kFrameOuter.left(), toRight = kFrameOuter.right() - x;
    const double toTop = y - kFrameOuter.top(), toBottom = kFrameOuter.bottom() - y;
    const bool vertical = std::min(toLeft, toRight) < std::min(toTop, toBottom);
    const int side = vertical ? (toLeft < toRight ? 3 : 1) : (toTop < toBottom ? 0 : 2);
    return {-OuterEdgeDistance(x, y), vertical ? y : x, side};
}

enum class Material { Gold, Wood, Groove };

// The moulding's profile from the outside in: a twisted gold rope, a walnut cushion, and a row of
// small gilded beads at the sight edge.
double MouldingHeight(const MouldingPoint& m, Material* material = nullptr)
{
    const double d = m.depth;
    auto set = [&](Material value) {
        if (material) *material = value;
    };
    if (d < 7) {
        set(Material::Gold);
        const double across = (d - 3.5) / 3.5;
        const double rope = 0.5 + 0.5 * std::sin((m.along + d * 1.4) * 2 * kPi / 7.0);
        return 3.8 * std::sqrt(std::max(0.0, 1 - across * across)) * (0.7 + 0.3 * rope);
    }
    if (d < 9) {
        set(Material::Groove);
        return 0.3;
    }
    if (d < 31) {
        set(Material::Wood);
        const double t = (d - 9) / 22;
        return 1.0 + 4.5 * std::sin(kPi * std::pow(t, 0.8));
    }
    if (d < 32.5) {
        set(Material::Groove);
        return 0.5;
    }
    set(Material::Gold);
    if (d < 38.5) {
        const double u = (std::fmod(m.along + 1000, 6.0) - 3.0) / 2.8;
        const double v = (d - 35.5) / 3.0;
        return 0.8 + 2.6 * std::sqrt(std::max(0.0, 1 - u * u - v * v));
    }
    return 0.8 * (1 - Clamp01((d - 38.5) / 1.5));
}

Rgb WoodColour(const MouldingPoint& m)
{
    const double seed = m.side * 37.0;
    const double warp = 3.2 * Fbm(m.along * 0.012 + seed, m.depth * 0.06 + seed);
    const double ring = std::pow(0.5 + 0.5 * std::sin((m.depth * 0.45 + warp * 2.4) * 2.2), 3);
    const double fibre = Fbm(m.along * 0.22 + seed, m.depth * 1.6 + seed, 3);
    const Rgb light{152, 88, 44}, dark{74, 38, 20};
    return Mix(light, dark, Clamp01(0.55 * ring + 0.75 * (fibre - 0.25)));
}

Rgb GoldColour(double light)
{
    const Rgb deep{86, 52, 14}, mid{196, 146, 54}, bright{246, 218, 132};
    return light < 0.5 ? Mix(deep, mid, light * 2) : Mix(mid, bright, (light - 0.5) * 2);
}

// Lambert plus a specular highlight, lit from the upper left.
Rgb ShadeMoulding(double x, double y)
{
    const MouldingPoint here = LocateOnMoulding(x, y);
    Material material = Material::Wood;
    MouldingHeight(here, &material);
    auto height = [](double px, double py) { return MouldingHeight(LocateOnMoulding(px, py)); };
    const double dx = (height(x + 0.5, y) - height(x - 0.5, y));
    const double dy = (height(x, y + 0.5) - height(x, y - 0.5));
    const double nlen = std::sqrt(dx * dx + dy * dy + 1);
    const double nx = -dx / nlen, ny = -dy / nlen, nz = 1 / nlen;
    const double lx = -0.52, ly = -0.62, lz = 0.59;  // towards the light
    const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    const double hx = lx, hy = ly, hz = lz + 1, hlen = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double specular = std::max(0.0, (nx * hx + ny * hy + nz * hz) / hlen);

    switch (material) {
        case Material::Gold: {
            const double glint = std::pow(specular, 24);
            return Add(GoldColour(Clamp01(0.15 + 0.85 * diffuse)),
                       Scale({255, 240, 200}, 0.45 * glint));
        }
        case Material::Wood: {
            const Rgb lit = Scale(WoodColour(here), 0.35 + 0.85 * diffuse);
            return Add(lit, Scale({255, 220, 170}, 0.18 * std::pow(specular, 16)));
        }
        case Material::Groove:
            return Scale(GoldColour(0.2), 0.6 + 0.3 * diffuse);
    }
    return {0, 0, 0};
}

}  // namespace

QImage ComposeFrame(const QImage& landscape, double scale)
{
    QImage out(landscape.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* scene = reinterpret_cast<const QRgb*>(landscape.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The device pixel's centre in layout units.
            const double px = (x + 0.5) / scale, py = (y + 0.5) / scale;
            const double depth = -OuterEdgeDistance(px, py);
            if (depth < 0) continue;
            Rgb colour;
            if (depth < kFrameWidth) {
                colour = ShadeMoulding(px, py);
            } else {
                // The moulding casts a soft shadow onto the painting, deeper on the lit side.
                const QColor s = QColor::fromRgba(scene[x]);
                const MouldingPoint m = LocateOnMoulding(px, py);
                const double reach = (m.side == 0 || m.side == 3) ? 9 : 4;
                const double shade =
                    1 - 0.55 * (1 - SmoothStep(kFrameWidth, kFrameWidth + reach, depth));
                colour = Scale({double(s.red()), double(s.green()), double(s.blue())}, shade);
            }
            row[x] =
                qRgb(int(std::clamp(colour.r, 0.0, 252.0)), int(std::clamp(colour.g, 0.0, 252.0)),
                     int(std::clamp(colour.b, 0.0, 252.0)));
        }
    }
    return out;
}

}  // namespace skinart
