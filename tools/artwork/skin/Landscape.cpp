// SPDX-License-Identifier: MIT
// The painting inside the frame: a soft evening sky with birds, misty layered hills, a meadow
// with a cottage and trees, and a winding river, finished with a faint brush texture.

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <vector>

#include "SkinArt.h"

namespace skinart {
namespace {

// Paints the scene back to front in layout units, with the painter scaled to device pixels, then
// adds a brush texture straight to the finished pixels. Ridge outlines come from layered noise
// plus a slow sine, and y grows downwards, so a larger sum means a higher crest. The hills, the
// meadow and the distant tree line share this height function, which is how the trees find the
// ground. The river outline is likewise shared, by the water and by the flowers that must keep off
// it. Scattered details take their places from Hash, keyed by loop index.
double RidgeHeight(double x, double baseY, double amplitude, double scale, double seed)
{
    const double n = Fbm(x * scale + seed, seed, 5);
    const double swell = std::sin(x * 0.011 + seed) * 0.35;
    return baseY - amplitude * (n + swell);
}

// Closes the ridge line down to `bottom`, so a ridge covers everything behind it below its crest.
QPainterPath RidgePath(double baseY, double amplitude, double scale, double seed, double bottom)
{
    QPainterPath path;
    // Reaches 2 units past the canvas on both sides. Samples are 2 apart, so the last one lies
    // beyond the canvas edge and the closing side stays out of view even when the width isn't a
    // multiple of 2.
    const double left = kCanvas.left() - 2, right = kCanvas.right() + 2;
    path.moveTo(left, bottom);
    for (int step = 0; left + step * 2 <= right; ++step) {
        const double x = left + step * 2;
        path.lineTo(x, RidgeHeight(x, baseY, amplitude, scale, seed));
    }
    path.lineTo(right, bottom);
    path.closeSubpath();
    return path;
}

void PaintSky(QPainter& p)
{
    QLinearGradient sky(0, kCanvas.top(), 0, 260);
    sky.setColorAt(0.0, QColor(104, 146, 190));
    sky.setColorAt(0.45, QColor(166, 190, 210));
    sky.setColorAt(0.8, QColor(232, 214, 190));
    sky.setColorAt(1.0, QColor(240, 206, 166));
    p.fillRect(kCanvas, sky);

    QRadialGradient sun(QPointF(380, 214), 120);
    sun.setColorAt(0, QColor(252, 236, 196, 220));
    sun.setColorAt(0.25, QColor(248, 222, 176, 110));
    sun.setColorAt(1, QColor(248, 222, 176, 0));
    // The last stop has alpha 0 and carries on past the radius, so filling the whole canvas
    // changes nothing further than 120 from the sun.
    p.fillRect(kCanvas, sun);

    // Soft clouds: clusters of translucent puffs.
    const std::array<QPointF, 4> clouds{QPointF(150, 140), QPointF(300, 124), QPointF(420, 150),
                                        QPointF(230, 176)};
    for (size_t c = 0; c < clouds.size(); ++c) {
        for (int i = 0; i < 9; ++i) {
            const double ox = (Hash(int(c), i) - 0.5) * 90, oy = (Hash(i, int(c) + 9) - 0.5) * 16;
            // A Hash of 0.5 gives a puff with r = 22, drawn 22 wide and 13.2 high to each side of
            // its centre. The gradient stays circular, so a puff fades out fully at its sides, but
            // still has alpha 28 of 70 at its top and bottom.
            const double r = 14 + 16 * Hash(int(c) * 3, i * 7);
            QRadialGradient puff(clouds[c] + QPointF(ox, oy), r);
            puff.setColorAt(0, QColor(246, 240, 232, 70));
            puff.setColorAt(1, QColor(246, 240, 232, 0));
            p.setBrush(puff);
            p.setPen(Qt::NoPen);
            p.drawEllipse(clouds[c] + QPointF(ox, oy), r, r * 0.6);
        }
    }
}

// Fades in from nothing at y - height to `alpha` at y, where the band stops abruptly.
void PaintMist(QPainter& p, double y, double height, int alpha)
{
    QLinearGradient mist(0, y - height, 0, y);
    mist.setColorAt(0, QColor(236, 230, 224, 0));
    mist.setColorAt(1, QColor(236, 230, 224, alpha));
    p.fillRect(QRectF(kCanvas.left(), y - height, kCanvas.width(), height), mist);
}

void PaintHills(QPainter& p)
{
    // `scale` is the noise frequency along x, so a larger value gives shorter waves. `mist` is the
    // alpha of the haze at the ridge's foot.
    struct Layer {
        double baseY, amplitude, scale, seed;
        QColor top, bottom;
        int mist;
    };
    // Ordered far to near. Ridges get lower, greener and less misty as they approach, and
    // reordering them would let a far ridge cover a near one.
    const std::array<Layer, 4> layers{{
        {208, 70, 0.010, 3.0, QColor(150, 160, 190), QColor(186, 186, 200), 150},
        {228, 60, 0.013, 11.0, QColor(118, 134, 160), QColor(168, 172, 180), 140},
        {246, 46, 0.017, 29.0, QColor(86, 112, 112), QColor(150, 160, 150), 120},
        {266, 30, 0.022, 41.0, QColor(72, 104, 70), QColor(120, 142, 96), 90},
    }};
    p.setPen(Qt::NoPen);
    for (const Layer& layer : layers) {
        QLinearGradient shade(0, layer.baseY - layer.amplitude, 0, layer.baseY + 30);
        shade.setColorAt(0, layer.top);
        shade.setColorAt(1, layer.bottom);
        p.setBrush(shade);
        p.drawPath(
            RidgePath(layer.baseY, layer.amplitude, layer.scale, layer.seed, kCanvas.bottom()));
        // Drawn before the next ridge, so the haze lies over this ridge and those behind it, but
        // under the nearer ones. The first layer's band runs from 194 to 230.
        PaintMist(p, layer.baseY + 22, 36, layer.mist);
    }
}

// PaintTreeLine stands its trees on this ridge. It repeats the amplitude 16, scale 0.02 and seed
// 57.0 used in PaintMeadow, so change them in both places or the trees leave the ground.
constexpr double kMeadowY = 286;

void PaintMeadow(QPainter& p)
{
    QLinearGradient grass(0, 262, 0, kCanvas.bottom());
    grass.setColorAt(0, QColor(128, 150, 84));
    grass.setColorAt(0.5, QColor(96, 128, 58));
    grass.setColorAt(1, QColor(58, 84, 40));
    p.setBrush(grass);
    p.setPen(Qt::NoPen);
    p.drawPath(RidgePath(kMeadowY, 16, 0.02, 57.0, kCanvas.bottom()));

    // A sunlit knoll for the cottage, its shadowed foot, and patches of light and shade.
    QRadialGradient knoll(QPointF(150, 306), 120);
    knoll.setColorAt(0, QColor(176, 190, 100, 150));
    knoll.setColorAt(1, QColor(176, 190, 100, 0));
    p.setBrush(knoll);
    // The light is gone 120 units out, inside the half width of 130, so the ellipse shows no edge
    // at its sides.
    p.drawEllipse(QPointF(150, 306), 130, 30);
    QRadialGradient hollow(QPointF(150, 352), 120);
    hollow.setColorAt(0, QColor(34, 60, 28, 90));
    hollow.setColorAt(1, QColor(34, 60, 28, 0));
    p.setBrush(hollow);
    p.drawEllipse(QPointF(150, 352), 130, 16);
    for (int i = 0; i < 40; ++i) {
        const QPointF at(kCanvas.left() + Hash(i, 3) * kCanvas.width(), 290 + Hash(i, 5) * 130);
        // A Hash of 0.5 gives r = 25: the colour fades out 25 units to each side, well inside the
        // ellipse's 45, while the height is cut to 15 each way so the patch lies flat on the
        // ground.
        const double r = 10 + 30 * Hash(i, 8);
        const bool sunlit = Hash(i, 11) > 0.5;
        QRadialGradient patch(at, r);
        patch.setColorAt(0, sunlit ? QColor(176, 186, 96, 70) : QColor(40, 66, 30, 70));
        patch.setColorAt(1, QColor(0, 0, 0, 0));
        p.setBrush(patch);
        p.drawEllipse(at, r * 1.8, r * 0.6);
    }
}

// The river's course, from the hills down to the front edge, widening as it nears.
QPainterPath RiverPath()
{
    const std::array<QPointF, 8> course{QPointF(322, 284), QPointF(292, 292), QPointF(236, 302),
                                        QPointF(212, 320), QPointF(256, 344), QPointF(338, 366),
                                        QPointF(322, 398), QPointF(262, 434)};
    // Full width of the water at the matching course point, so both arrays need the same length.
    const std::array<double, 8> width{2, 6, 11, 18, 30, 46, 68, 96};
    std::vector<QPointF> leftBank, rightBank;
    for (size_t i = 0; i + 1 < course.size(); ++i) {
        // A Catmull-Rom spline passes through p1 and p2, with p0 and p3 setting the direction
        // there. The first and last segments have no outer neighbour and reuse their own end
        // point.
        const QPointF p0 = course[i == 0 ? 0 : i - 1], p1 = course[i], p2 = course[i + 1];
        const QPointF p3 = course[std::min(i + 2, course.size() - 1)];
        // Stops at t = 11/12 because t = 1 is the next segment's first point. After the last
        // segment nothing follows, so the banks end near y 432, just short of the course's 434.
        for (int s = 0; s < 12; ++s) {
            const double t = s / 12.0, t2 = t * t, t3 = t2 * t;
            const QPointF at =
                0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                       (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
            const QPointF tangent = 0.5 * ((-p0 + p2) + 2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) * t +
                                           3 * (-p0 + 3 * p1 - 3 * p2 + p3) * t2);
            // At t = 0 the tangent is half of p2 - p0. Those two points must differ, or len is 0
            // and the banks become NaN.
            const double len = std::hypot(tangent.x(), tangent.y());
            // Seen from above, the water spreads sideways more than it recedes.
            const QPointF normal(-tangent.y() / len, 0.45 * tangent.x() / len);
            // Each bank takes half the width. At a width of 30 the banks are 30 apart where the
            // course runs straight down, but 13.5 where it runs sideways, because of the factor
            // 0.45 above.
            const double half = Mix(width[i], width[i + 1], t) / 2;
            leftBank.push_back(at + normal * half);
            rightBank.push_back(at - normal * half);
        }
    }
    QPainterPath river;
    river.moveTo(leftBank.front());
    for (const QPointF& pt : leftBank) river.lineTo(pt);
    // Walks the right bank backwards, so the outline goes down one side and up the other instead
    // of crossing itself at the ends.
    for (auto it = rightBank.rbegin(); it != rightBank.rend(); ++it) river.lineTo(*it);
    river.closeSubpath();
    return river;
}

void PaintRiver(QPainter& p)
{
    const QPainterPath river = RiverPath();
    // The bank first: a soft damp edge just outside the water.
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on the outline, so 4 of these 8 units lie outside it. The water painted
    // afterwards covers the inner half.
    p.setPen(QPen(QColor(52, 74, 38, 60), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(river);
    p.setPen(QPen(QColor(60, 78, 40, 110), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(river);

    QLinearGradient water(0, 280, 0, kCanvas.bottom());
    water.setColorAt(0, QColor(232, 220, 198));
    water.setColorAt(0.2, QColor(176, 196, 210));
    water.setColorAt(0.6, QColor(112, 148, 178));
    water.setColorAt(1, QColor(66, 104, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(water);
    p.drawPath(river);

    p.save();
    // Replaces the canvas clip set in PaintLandscape, so ripples that start or run beyond the
    // water are cut off. Without the restore below, everything painted later would show only
    // inside the river.
    p.setClipPath(river);
    // Reflections of the banks, then ripples catching the light.
    for (int i = 0; i < 60; ++i) {
        const double y = 290 + Hash(i, 21) * 140;
        const double x = 180 + Hash(i, 22) * 200;
        // Ripples lengthen towards the viewer: at a Hash of 0.5, 5.4 units at y = 290 and 14.5 at
        // y = 420.
        const double len = 4 + 14 * Hash(i, 23) * (y - 270) / 100;
        p.setPen(QPen(QColor(250, 244, 228, 150), 1.0));
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
        p.setPen(QPen(QColor(60, 90, 100, 70), 1.0));
        p.drawLine(QPointF(x + 3, y + 2), QPointF(x + 3 + len * 0.7, y + 2));
    }
    p.restore();
}

void PaintTree(QPainter& p, QPointF foot, double height, int seed)
{
    p.setPen(QPen(QColor(62, 44, 30), height * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(foot, foot - QPointF(0, height * 0.45));
    for (int i = 0; i < 7; ++i) {
        const double ox = (Hash(seed, i) - 0.5) * height * 0.5;
        const double oy = -height * (0.45 + 0.45 * Hash(i, seed));
        const double r = height * (0.18 + 0.12 * Hash(seed + i, 3));
        const QPointF at = foot + QPointF(ox, oy);
        // The gradient's centre is moved up and left, so each puff is lightest there and reaches
        // the dark green before its lower right edge.
        QRadialGradient leaves(at + QPointF(-r * 0.4, -r * 0.4), r * 1.3);
        leaves.setColorAt(0, QColor(112, 140, 70));
        leaves.setColorAt(1, QColor(42, 70, 38));
        p.setPen(Qt::NoPen);
        p.setBrush(leaves);
        p.drawEllipse(at, r, r * 0.9);
    }
}

// The cottage is sketched with the lower left corner of its long wall at (112, 298) and placed
// with that corner at `corner`, scaled by `scale`.
void PaintCottage(QPainter& p, QPointF corner, double scale)
{
    p.save();
    // The calls apply to a point in reverse: the sketch corner moves to the origin, is scaled,
    // then goes to `corner`. With corner (114, 312) and scale 1.25, sketch point (152, 276)
    // becomes (40, -22), then (50, -27.5), then (164, 284.5).
    p.translate(corner);
    p.scale(scale, scale);
    p.translate(-112, -298);
    const QRectF wall(112, 276, 40, 22);
    const QRectF gable(152, 276, 18, 22);
    p.setPen(Qt::NoPen);
    // Shadow on the grass.
    p.setBrush(QColor(30, 50, 24, 90));
    p.drawEllipse(QRectF(108, 292, 70, 10));

    QLinearGradient front(wall.topLeft(), wall.bottomLeft());
    front.setColorAt(0, QColor(232, 216, 178));
    front.setColorAt(1, QColor(196, 176, 136));
    p.setBrush(front);
    p.drawRect(wall);
    p.setBrush(QColor(170, 148, 112));
    QPainterPath gableWall;
    gableWall.moveTo(gable.topLeft());
    // Puts the peak at (161, 264), one unit below the roof's ridge, so the roof edge drawn next
    // caps it.
    gableWall.lineTo(gable.center().x(), gable.top() - 12);
    gableWall.lineTo(gable.topRight());
    gableWall.lineTo(gable.bottomRight());
    gableWall.lineTo(gable.bottomLeft());
    gableWall.closeSubpath();
    p.drawPath(gableWall);
    p.setPen(QPen(QColor(96, 44, 30), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(gable.center().x() + 1, 263), QPointF(gable.right() + 1, 277));
    p.setPen(Qt::NoPen);

    // Roof: a russet pitched roof over the long wall.
    QPainterPath roof;
    // The eaves overhang the wall by 4 units on the left and hang 2 below its top.
    roof.moveTo(108, 278);
    roof.lineTo(118, 262);
    roof.lineTo(gable.center().x() + 1, 263);
    roof.lineTo(gable.left() + 1, 278);
    roof.closeSubpath();
    QLinearGradient tiles(0, 262, 0, 278);
    tiles.setColorAt(0, QColor(168, 78, 48));
    tiles.setColorAt(1, QColor(118, 50, 34));
    p.setBrush(tiles);
    p.drawPath(roof);
    p.setPen(QPen(QColor(90, 38, 26, 140), 0.8));
    for (int course = 0; course < 4; ++course) {
        const double y = 266 + course * 3.5;
        p.drawLine(QPointF(114 - (y - 266) * 0.3, y), QPointF(158, y));
    }

    // Chimney with a wisp of smoke.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 92, 70));
    // Drawn after the roof, so the chimney's foot overlaps the ridge and leaves no gap.
    p.drawRect(QRectF(140, 256, 5, 9));
    for (int i = 0; i < 6; ++i) {
        // Each puff is 4 further right and 6 higher than the last, larger and fainter: the sixth
        // has radius 11.5 and alpha 50. Alpha falls by 20 a puff, so more than eight puffs would
        // take it below zero.
        const QPointF at(143 + i * 4 + std::sin(i) * 2, 252 - i * 6);
        QRadialGradient smoke(at, 4 + i * 1.5);
        smoke.setColorAt(0, QColor(214, 210, 204, 150 - i * 20));
        smoke.setColorAt(1, QColor(210, 206, 200, 0));
        p.setBrush(smoke);
        p.drawEllipse(at, 4 + i * 1.5, 3 + i);
    }

    // A lit window and a door.
    p.setBrush(QColor(252, 214, 120));
    p.drawRect(QRectF(118, 282, 7, 6));
    p.drawRect(QRectF(158, 282, 5, 5));
    p.setPen(QPen(QColor(90, 60, 40), 0.8));
    p.drawLine(QPointF(121.5, 282), QPointF(121.5, 288));
    p.drawLine(QPointF(118, 285), QPointF(125, 285));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 62, 40));
    // The door's bottom edge is at 298, level with the foot of the wall.
    p.drawRect(QRectF(134, 284, 7, 14));
    p.restore();
}

void PaintBirds(QPainter& p)
{
    const std::array<QPointF, 6> birds{QPointF(150, 128), QPointF(166, 136), QPointF(182, 124),
                                       QPointF(206, 140), QPointF(232, 130), QPointF(124, 146)};
    // drawPath also fills open paths, so a brush left set would turn the wings into solid shapes.
    p.setBrush(Qt::NoBrush);
    for (size_t i = 0; i < birds.size(); ++i) {
        const double s = 4 + 2 * Hash(int(i), 77);
        const QPointF at = birds[i];
        QPainterPath wings;
        wings.moveTo(at + QPointF(-s, -s * 0.2));
        wings.quadTo(at + QPointF(-s * 0.5, -s * 0.7), at);
        wings.quadTo(at + QPointF(s * 0.5, -s * 0.7), at + QPointF(s, -s * 0.15));
        p.setPen(QPen(QColor(54, 60, 74), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wings);
    }
}

void PaintReeds(QPainter& p)
{
    for (int i = 0; i < 70; ++i) {
        const double x = kCanvas.left() + Hash(i, 91) * kCanvas.width();
        // Roots the blades 2 units below the canvas, at the limit of the clip, so their cut ends
        // don't show.
        const double foot = kCanvas.bottom() + 2;
        const double h = 10 + 26 * Hash(i, 92);
        const double lean = (Hash(i, 93) - 0.5) * 10;
        QPainterPath blade;
        blade.moveTo(x, foot);
        // The control point has 30% of the lean at 60% of the height, so a blade rises steeply and
        // bends mostly near its tip.
        blade.quadTo(x + lean * 0.3, foot - h * 0.6, x + lean, foot - h);
        p.setPen(QPen(QColor(46 + int(40 * Hash(i, 94)), 74 + int(40 * Hash(i, 95)), 36), 1.2));
        p.drawPath(blade);
    }
}

// A line of distant trees along the meadow's far edge, hazy with the evening mist.
void PaintTreeLine(QPainter& p)
{
    p.setPen(Qt::NoPen);
    // Starts and ends 4 units beyond the canvas, so crowns are cut by the edge rather than
    // stopping at it.
    for (int i = 0; kCanvas.left() - 4 + i * 3.5 < kCanvas.right() + 4; ++i) {
        const double x = kCanvas.left() - 4 + i * 3.5;
        // Skipped positions leave gaps, so the line doesn't read as a hedge.
        if (Hash(i, 301) < 0.3) continue;
        const double ground = RidgeHeight(x, kMeadowY, 16, 0.02, 57.0) + 3;
        const double r = 2.5 + 3.5 * Hash(i, 302);
        // The crown's lower edge falls 0.3 r below `ground`: with r = 4 the centre is 3.2 above it
        // and the half height is 4.4, which sinks the crown 1.2 into the grass.
        const QPointF at(x, ground - r * 0.8);
        QRadialGradient crown(at + QPointF(r * 0.3, -r * 0.4), r * 1.4);
        crown.setColorAt(0, QColor(104, 126, 88));
        crown.setColorAt(1, QColor(58, 82, 62));
        p.setBrush(crown);
        p.drawEllipse(at, r, r * 1.1);
    }
    // Comes after the crowns so that it veils them, from 272 to 290.
    PaintMist(p, kMeadowY + 4, 18, 60);
}

void PaintWildflowers(QPainter& p)
{
    p.setPen(Qt::NoPen);
    const QPainterPath river = RiverPath();
    for (int i = 0; i < 160; ++i) {
        const double depth = Hash(i, 401);  // 0 far, 1 near
        // One `depth` sets both place and size, so flowers grow from radius 0.6 at y = 330 to 1.8
        // at y = 420.
        const QPointF at(kCanvas.left() + Hash(i, 402) * kCanvas.width(), 330 + depth * 90);
        // Tests the centre only, so a flower beside the bank may overlap the water by up to its
        // radius.
        if (river.contains(at)) continue;
        const double r = 0.6 + 1.2 * depth;
        p.setBrush(Hash(i, 403) < 0.6 ? QColor(238, 206, 84) : QColor(226, 168, 180));
        p.drawEllipse(at, r, r);
    }
}

// Oil-paint feel: faint horizontal brush streaks and canvas grain over the painted scene.
void AddBrushTexture(QImage& canvas, double scale)
{
    // Works in device pixels, since the painter's scaling doesn't apply to direct access. The
    // scaled canvas must lie inside the image.
    const int top = int(kCanvas.top() * scale), bottom = int(kCanvas.bottom() * scale);
    const int left = int(kCanvas.left() * scale), right = int(kCanvas.right() * scale);
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = left; x < right; ++x) {
            // Dividing by `scale` keeps the streaks the same size in the picture at any
            // resolution. The x factor is 7.5 times smaller than the y factor, which stretches
            // them sideways. The grain below uses raw pixel positions and stays one pixel fine.
            const double streak = Fbm(x / scale * 0.06, y / scale * 0.45, 3) - 0.5;
            const double grain = Hash(x, y) - 0.5;
            const double k = 1 + 0.10 * streak + 0.025 * grain;
            const QRgb c = row[x];
            // In a premultiplied format no colour channel may exceed alpha, hence the caps. An
            // opaque 250 brightened by 1.05 would be 262 and is held at 255, and a transparent
            // pixel stays 0.
            row[x] = qRgba(std::min(qAlpha(c), int(qRed(c) * k)),
                           std::min(qAlpha(c), int(qGreen(c) * k)),
                           std::min(qAlpha(c), int(qBlue(c) * k)), qAlpha(c));
        }
    }
}

}  // namespace

// Returns a premultiplied image that is transparent outside the clipped canvas. ComposeFrame takes
// its size from this image and divides by its own `scale`, so both need the same value.
QImage PaintLandscape(double scale)
{
    QImage canvas(int(kWidth * scale), int(kHeight * scale), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin of 2 matches the overshoot in RidgePath and PaintReeds.
    p.setClipRect(kCanvas.adjusted(-2, -2, 2, 2));
    PaintSky(p);
    PaintBirds(p);
    PaintHills(p);
    PaintMeadow(p);
    PaintRiver(p);
    PaintTreeLine(p);
    PaintWildflowers(p);
    PaintTree(p, QPointF(98, 316), 44, 1);
    // Comes before the cottage, which therefore covers the tree wherever they overlap.
    PaintTree(p, QPointF(194, 308), 30, 2);
    PaintCottage(p, QPointF(114, 312), 1.25);
    PaintTree(p, QPointF(404, 300), 40, 3);
    PaintTree(p, QPointF(430, 306), 30, 4);
    PaintReeds(p);
    // The painter must be finished before AddBrushTexture changes the pixels directly.
    p.end();
    AddBrushTexture(canvas, scale);
    return canvas;
}

}  // namespace skinart
