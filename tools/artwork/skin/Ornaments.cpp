// SPDX-License-Identifier: MIT
// The ornaments over the two upper corners: laurel twigs with pearl berries, a swag of pearls,
// a pearl in a gold rosette, and a walnut cartouche (the left one carries the window's title).

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRadialGradient>
#include <QTransform>
#include <array>
#include <cmath>
#include <vector>

#include "SkinArt.h"

namespace skinart {
namespace {

// Shadows fall only on what is already painted, never on the transparent surround.
void PaintShadow(QPainter& p, const QPainterPath& shape, const QColor& colour)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shape);
    p.restore();
}

void PaintPearl(QPainter& p, QPointF at, double r)
{
    QPainterPath shadow;
    shadow.addEllipse(at + QPointF(r * 0.25, r * 0.35), r, r);
    PaintShadow(p, shadow, QColor(30, 20, 10, 90));
    p.setPen(Qt::NoPen);
    QRadialGradient pearl(at, r, at + QPointF(-r * 0.4, -r * 0.45));
    pearl.setColorAt(0, QColor(252, 250, 244));
    pearl.setColorAt(0.35, QColor(236, 230, 218));
    pearl.setColorAt(0.8, QColor(196, 186, 178));
    pearl.setColorAt(1, QColor(140, 128, 120));
    p.setBrush(pearl);
    p.drawEllipse(at, r, r);
    // A faint rosy sheen on the shadowed side.
    QRadialGradient sheen(at + QPointF(r * 0.45, r * 0.45), r * 0.7);
    sheen.setColorAt(0, QColor(236, 196, 196, 90));
    sheen.setColorAt(1, QColor(236, 196, 196, 0));
    p.setBrush(sheen);
    p.drawEllipse(at, r, r);
}

QPointF CubicAt(const std::array<QPointF, 4>& c, double t)
{
    const double u = 1 - t;
    return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

// A pointed laurel leaf; `tint` (0..1) moves it from deep green towards a sunlit olive.
void PaintLeaf(QPainter& p, QPointF base, double angle, double length, double tint)
{
    p.save();
    p.translate(base);
    p.rotate(angle);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    leaf.cubicTo(length * 0.25, -length * 0.3, length * 0.7, -length * 0.22, length, 0);
    leaf.cubicTo(length * 0.7, length * 0.2, length * 0.25, length * 0.28, 0, 0);
    p.restore();
    const QTransform place = QTransform().translate(base.x(), base.y()).rotate(angle);
    const QPainterPath shape = place.map(leaf);
    PaintShadow(p, shape.translated(1.5, 2.2), QColor(20, 24, 8, 90));
    // Shaded across the leaf in window coordinates, so every leaf is lit from the upper left.
    const QRectF bounds = shape.boundingRect();
    QLinearGradient shade(bounds.topLeft(), bounds.bottomRight());
    shade.setColorAt(
        0, QColor(int(Mix(104, 176, tint)), int(Mix(140, 178, tint)), int(Mix(66, 84, tint))));
    shade.setColorAt(
        1, QColor(int(Mix(30, 70, tint)), int(Mix(60, 84, tint)), int(Mix(28, 30, tint))));
    p.setPen(QPen(QColor(26, 40, 16, 140), 0.6));
    p.setBrush(shade);
    p.drawPath(shape);
    p.setPen(QPen(QColor(214, 206, 128, 150), 0.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(place.map(QPointF(1.5, 0)), place.map(QPointF(length * 0.8, 0)));
}

// A tapering twig along a cubic curve, thick with leaves, ending in a cluster of pearls.
void PaintTwig(QPainter& p, const std::array<QPointF, 4>& curve, double thickness, int seed)
{
    constexpr int kSteps = 40;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kSteps; ++i) {
            const double t0 = double(i) / kSteps, t1 = double(i + 1) / kSteps;
            const double w = thickness * (1 - 0.7 * t0);
            const QPointF shift = pass == 0 ? QPointF(0, 0) : QPointF(-w * 0.2, -w * 0.25);
            const QColor colour = pass == 0 ? QColor(74, 48, 28) : QColor(146, 108, 68);
            p.setPen(QPen(colour, pass == 0 ? w : w * 0.35, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(CubicAt(curve, t0) + shift, CubicAt(curve, t1) + shift);
        }
    }
    const double span = std::hypot(curve[3].x() - curve[0].x(), curve[3].y() - curve[0].y());
    const int nodes = std::max(3, int(span / 11));
    for (int i = 1; i <= nodes; ++i) {
        const double t = 0.06 + 0.9 * i / nodes;
        const QPointF at = CubicAt(curve, t), ahead = CubicAt(curve, std::min(1.0, t + 0.02));
        const double heading = std::atan2(ahead.y() - at.y(), ahead.x() - at.x()) * 180 / kPi;
        const double length = (13 + 7 * Hash(i, seed)) * (1 - 0.35 * t);
        for (const double side : {-1.0, 1.0}) {
            const double spread = 38 + 22 * Hash(seed * 7 + i, int(side + 2));
            PaintLeaf(p, at, heading + side * spread, length, Hash(i * 3 + int(side + 1), seed));
        }
        if ((i + seed) % 3 == 0) PaintPearl(p, at + QPointF(0, 2), 2.6);
    }
    const QPointF tip = CubicAt(curve, 1.0);
    PaintPearl(p, tip + QPointF(-3, -2), 3.2);
    PaintPearl(p, tip + QPointF(3, 1), 2.9);
    PaintPearl(p, tip + QPointF(-1, 4), 3.0);
}

// The cartouche that carries the window's title label: dark walnut in a gilded rim.
void PaintCartouche(QPainter& p, const QRectF& box)
{
    QPainterPath shape;
    shape.addRoundedRect(box, 9, 9);
    PaintShadow(p, shape.translated(2, 3), QColor(30, 18, 8, 100));
    p.setPen(Qt::NoPen);
    QLinearGradient rim(box.topLeft(), box.bottomLeft());
    rim.setColorAt(0, QColor(246, 216, 128));
    rim.setColorAt(0.5, QColor(188, 138, 50));
    rim.setColorAt(1, QColor(110, 72, 22));
    p.setBrush(rim);
    p.drawPath(shape);
    QPainterPath inner;
    inner.addRoundedRect(box.adjusted(3.5, 3.5, -3.5, -3.5), 6, 6);
    QLinearGradient walnut(box.topLeft(), box.bottomLeft());
    walnut.setColorAt(0, QColor(58, 34, 20));
    walnut.setColorAt(1, QColor(34, 18, 10));
    p.setBrush(walnut);
    p.drawPath(inner);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 156, 70, 150), 0.8));
    p.drawPath(inner);
}

// The right cartouche carries no title: a gold sprig with three seed pearls is engraved in it.
void PaintEngravedSprig(QPainter& p, const QTransform& place)
{
    auto at = [&](double x, double y) { return place.map(QPointF(x, y)); };
    QPainterPath stem;
    stem.moveTo(at(30, 25));
    stem.cubicTo(at(56, 14), at(86, 36), at(128, 22));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(196, 150, 62), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stem);
    for (int i = 1; i < 8; ++i) {
        const std::array<QPointF, 4> curve{at(30, 25), at(56, 14), at(86, 36), at(128, 22)};
        const QPointF on = CubicAt(curve, i / 8.0);
        const double side = i % 2 ? -1 : 1;
        QPainterPath leaf;
        leaf.moveTo(on);
        leaf.quadTo(on + QPointF(2, side * 6), on + QPointF(7, side * 6));
        leaf.quadTo(on + QPointF(4, side * 2), on);
        p.setPen(QPen(QColor(210, 166, 74), 0.9));
        p.setBrush(QColor(160, 116, 44));
        p.drawPath(leaf);
    }
    for (const QPointF& seed : {at(40, 18), at(78, 30), at(118, 16)}) PaintPearl(p, seed, 2.6);
}

// One upper corner's ornament, drawn in the left corner's coordinates and placed by `place`
// (identity or the mirror image); light and shadows stay in window coordinates so both corners
// are lit from the same side.
void PaintCornerOrnament(QPainter& p, const QTransform& place, bool carriesTitle)
{
    auto at = [&](double x, double y) { return place.map(QPointF(x, y)); };
    PaintTwig(p, {at(28, 158), at(6, 112), at(2, 58), at(40, 36)}, 5, 1);
    PaintTwig(p, {at(36, 48), at(90, 74), at(150, 72), at(214, 60)}, 4.5, 2);
    PaintTwig(p, {at(140, 52), at(160, 34), at(176, 28), at(194, 32)}, 3, 3);
    PaintTwig(p, {at(26, 46), at(60, 40), at(110, 50), at(150, 42)}, 3.5, 4);

    PaintCartouche(p, place.mapRect(QRectF(12, 8, 134, 33)));
    if (!carriesTitle) PaintEngravedSprig(p, place);

    // A swag of pearls hanging beneath the cartouche.
    const std::array<QPointF, 4> swag{at(22, 40), at(48, 64), at(112, 64), at(138, 40)};
    for (int i = 0; i <= 15; ++i) PaintPearl(p, CubicAt(swag, i / 15.0), 3.7);

    // A large pearl set in a gold rosette over the frame's corner.
    const QPointF corner = at(44, 78);
    QRadialGradient rosette(corner, 13, corner - QPointF(4, 4));
    rosette.setColorAt(0, QColor(246, 218, 130));
    rosette.setColorAt(0.7, QColor(180, 128, 44));
    rosette.setColorAt(1, QColor(100, 62, 18));
    p.setPen(QPen(QColor(96, 60, 18), 0.8));
    p.setBrush(rosette);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * kPi / 4 + kPi / 8;
        p.drawEllipse(corner + QPointF(std::cos(angle), std::sin(angle)) * 8, 5, 5);
    }
    PaintPearl(p, corner, 7.5);
}

}  // namespace

void PaintOrnaments(QImage& image, double scale)
{
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    PaintCornerOrnament(p, QTransform(), true);
    PaintCornerOrnament(p, QTransform(-1, 0, 0, 1, kWidth, 0), false);
}

// Small gaps the ornaments enclose would be holes in the window; they become the deep shadow
// between the leaves instead. The surround is what a flood fill from the border reaches.
void FillEnclosedGaps(QImage& art)
{
    const int width = art.width(), height = art.height();
    auto transparent = [&](int x, int y) { return qAlpha(art.pixel(x, y)) < 128; };
    std::vector<bool> surround(size_t(width) * height, false);
    std::vector<QPoint> pending;
    for (int x = 0; x < width; ++x)
        pending.insert(pending.end(), {QPoint(x, 0), QPoint(x, height - 1)});
    for (int y = 0; y < height; ++y)
        pending.insert(pending.end(), {QPoint(0, y), QPoint(width - 1, y)});
    while (!pending.empty()) {
        const QPoint pt = pending.back();
        pending.pop_back();
        if (pt.x() < 0 || pt.y() < 0 || pt.x() >= width || pt.y() >= height) continue;
        const size_t at = size_t(pt.y()) * width + pt.x();
        if (surround[at] || !transparent(pt.x(), pt.y())) continue;
        surround[at] = true;
        pending.insert(pending.end(), {pt + QPoint(1, 0), pt - QPoint(1, 0), pt + QPoint(0, 1),
                                       pt - QPoint(0, 1)});
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (transparent(x, y) && !surround[size_t(y) * width + x])
                art.setPixel(x, y, qRgb(40, 50, 24));
}

}  // namespace skinart
