// Draws the main window's skin: a gilded wooden picture frame with pearl-and-twig ornaments over
// the two upper corners, around a painted landscape, on a pure white surround. White is the
// window's transparent colour, so the surround is exactly white and nothing inside the frame is.
// The result is written as an 8-bit BMP with a 256-entry palette built from the artwork.
//
// Usage: quillet-draw-skin OUTPUT.bmp [PREVIEW.png]

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <QVector>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// Paints the skin from hashed noise and fixed coordinates, so repeated runs draw the same art.
// Control runs straight through from main: PaintLandscape fills a transparent canvas from back to
// front, ComposeFrame sets that scene inside the shaded moulding, PaintOrnaments draws over the
// upper corners, FillEnclosedGaps closes the holes they leave, and Quantise turns the result into
// palette indexes. Until that last step, low alpha is what marks the surround. The steps share one
// image size and one set of window coordinates, and each builds on the pixels of the one before,
// so their order matters.
constexpr int kWidth = 543;
constexpr int kHeight = 470;

// The frame's outer edge (a rounded rectangle) and its moulding width; the landscape fills the
// rest.
const QRectF kFrameOuter(42, 70, 459, 388);
constexpr double kFrameRadius = 24;
// Must stay larger than kFrameRadius: beyond that depth the contours of OuterEdgeDistance have
// square corners, so the sight edge at depth 40 matches the rectangle kCanvas, here (82, 110) to
// (461, 418). MouldingHeight has its bands written as plain numbers ending at 40, so a new width
// needs new bands as well.
constexpr double kFrameWidth = 40;
const QRectF kCanvas = kFrameOuter.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);

constexpr double kPi = 3.14159265358979323846;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Mix(double a, double b, double t) { return a + (b - a) * t; }
// Eases from 0 at e0 to 1 at e1 with zero slope at both ends, and stays flat outside them. The two
// edges must differ because their difference is the divisor. A quarter of the way along gives
// 0.0625 * 2.5, about 0.16.
double SmoothStep(double e0, double e1, double x)
{
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Channels use the 0..255 scale but are not limited to it: Scale and Add can push a highlight past
// 255, and ComposeFrame clamps the value when it writes the pixel.
struct Rgb {
    double r, g, b;
};
Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}
Rgb Scale(const Rgb& c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb Add(const Rgb& a, const Rgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// ---- Noise --------------------------------------------------------------------------------------

double Hash(int x, int y)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates and overflowing products
    // are fine here. The low 16 bits are divided by 65535, which makes both 0 and 1 possible
    // results. The two factors differ, so swapping x and y generally gives another value; callers
    // rely on that to draw several independent numbers from one index.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffffu) / 65535.0;
}

double ValueNoise(double x, double y)
{
    // Rounding with floor rather than a cast keeps the lattice cells continuous below zero, where
    // a cast would round towards zero and fold two cells into one.
    const int xi = static_cast<int>(std::floor(x));
    const int yi = static_cast<int>(std::floor(y));
    // Easing the fractions flattens the slope at lattice points, which hides the creases that
    // plain linear blending would show along the grid.
    const double fx = SmoothStep(0, 1, x - xi);
    const double fy = SmoothStep(0, 1, y - yi);
    const double top = Mix(Hash(xi, yi), Hash(xi + 1, yi), fx);
    const double bottom = Mix(Hash(xi, yi + 1), Hash(xi + 1, yi + 1), fx);
    return Mix(top, bottom, fy);
}

double Fbm(double x, double y, int octaves = 4)
{
    // Each octave adds finer detail at half the strength of the last. Dividing by the summed
    // amplitudes (0.9375 for four octaves) keeps the result within 0..1 whatever the count, so
    // callers can subtract 0.5 to centre it. At least one octave is needed, or the division is 0 /
    // 0.
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y);
        norm += amplitude;
        // A factor slightly off 2, together with the offsets, keeps the lattices of successive
        // octaves from lining up and showing as a grid.
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.3;
        amplitude *= 0.5;
    }
    return sum / norm;
}

// ---- The frame moulding, shaded per pixel ------------------------------------------------------

// Signed distance to the frame's outer edge: negative inside.
double OuterEdgeDistance(double x, double y)
{
    // The point is folded into one quadrant and measured against the rectangle left after
    // shrinking the frame by its corner radius; subtracting the radius at the end rounds the
    // corners. Halfway down the left edge, x = 42 gives qx = 229.5 - 205.5 = 24 and so 24 - 24 =
    // 0; at x = 82 qx is -16 and the result is -40, the sight edge.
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
    // Positive inside the frame and negative outside, the reverse of OuterEdgeDistance.
    double depth;
    // Window x on the top and bottom lengths and window y on the sides, so patterns based on it
    // restart at the mitres.
    double along;
    int side;  // 0 top, 1 right, 2 bottom, 3 left
};

MouldingPoint LocateOnMoulding(double x, double y)
{
    const double toLeft = x - kFrameOuter.left(), toRight = kFrameOuter.right() - x;
    const double toTop = y - kFrameOuter.top(), toBottom = kFrameOuter.bottom() - y;
    // The nearest edge decides which length a point belongs to, which puts the mitres on the
    // diagonals from the corners. An exact tie goes to the top or bottom length.
    const bool vertical = std::min(toLeft, toRight) < std::min(toTop, toBottom);
    const int side = vertical ? (toLeft < toRight ? 3 : 1) : (toTop < toBottom ? 0 : 2);
    return {-OuterEdgeDistance(x, y), vertical ? y : x, side};
}

enum class Material { Gold, Wood, Groove };

// The moulding's profile from the outside in: a twisted gold rope, a walnut cushion, and a row of
// small gilded beads at the sight edge.
double MouldingHeight(const MouldingPoint& m, Material* material = nullptr)
{
    // Returns the relief height in pixels, and reports the material only when a pointer is given.
    // ShadeMoulding also samples half a pixel beyond the moulding, so depths a little below 0 and
    // above 40 must give a height too.
    const double d = m.depth;
    auto set = [&](Material value) {
        if (material) *material = value;
    };
    if (d < 7) {
        set(Material::Gold);
        const double across = (d - 3.5) / 3.5;
        // Mixing depth into the phase slants the strands, which makes the band look twisted; they
        // repeat every 7 pixels along the frame.
        const double rope = 0.5 + 0.5 * std::sin((m.along + d * 1.4) * 2 * kPi / 7.0);
        // A half-round section, highest at depth 3.5. The max keeps the square root's argument
        // from going negative just outside the edge: depth -0.5 gives across = -1.14 and 1 - 1.31
        // < 0.
        return 3.8 * std::sqrt(std::max(0.0, 1 - across * across)) * (0.7 + 0.3 * rope);
    }
    if (d < 9) {
        set(Material::Groove);
        return 0.3;
    }
    if (d < 31) {
        set(Material::Wood);
        const double t = (d - 9) / 22;
        // The exponent 0.8 moves the crest outwards: the sine peaks where t is about 0.42, at a
        // depth near 18 instead of the band's middle at 20, with a height of 5.5.
        return 1.0 + 4.5 * std::sin(kPi * std::pow(t, 0.8));
    }
    if (d < 32.5) {
        set(Material::Groove);
        return 0.5;
    }
    set(Material::Gold);
    if (d < 38.5) {
        // u and v measure the distance from the centre of the nearest bead, one bead every 6
        // pixels. At along = 203 the remainder is 3, so u is 0 and the height at depth 35.5 is
        // 3.4; at along = 200 u is -1.07, the root is clamped to 0 and the flat 0.8 between beads
        // remains.
        const double u = (std::fmod(m.along + 1000, 6.0) - 3.0) / 2.8;
        const double v = (d - 35.5) / 3.0;
        return 0.8 + 2.6 * std::sqrt(std::max(0.0, 1 - u * u - v * v));
    }
    // The lip falls from 0.8 to 0 at depth 40, and the clamp holds it at 0 for samples taken past
    // the sight edge.
    return 0.8 * (1 - Clamp01((d - 38.5) / 1.5));
}

Rgb WoodColour(const MouldingPoint& m)
{
    // Shifts the noise for each of the four lengths, so the grain breaks at the mitres as it would
    // between separate pieces of wood.
    const double seed = m.side * 37.0;
    const double warp = 3.2 * Fbm(m.along * 0.012 + seed, m.depth * 0.06 + seed);
    // Cubing the wave narrows its crests, giving thin dark rings with wider pale wood between
    // them; the warp bends the rings along the length.
    const double ring = std::pow(0.5 + 0.5 * std::sin((m.depth * 0.45 + warp * 2.4) * 2.2), 3);
    // Noise runs much faster across the depth (1.6) than along the length (0.22), which stretches
    // it into fibres lying along the wood.
    const double fibre = Fbm(m.along * 0.22 + seed, m.depth * 1.6 + seed, 3);
    const Rgb light{152, 88, 44}, dark{74, 38, 20};
    // The clamp is needed because the sum ranges from about -0.19 to 1.11.
    return Mix(light, dark, Clamp01(0.55 * ring + 0.75 * (fibre - 0.25)));
}

Rgb GoldColour(double light)
{
    // Expects light within 0..1, which ShadeMoulding ensures by clamping. Both halves of the ramp
    // meet at the middle tone when light is 0.5.
    const Rgb deep{86, 52, 14}, mid{196, 146, 54}, bright{246, 218, 132};
    return light < 0.5 ? Mix(deep, mid, light * 2) : Mix(mid, bright, (light - 0.5) * 2);
}

// Lambert plus a specular highlight, lit from the upper left.
Rgb ShadeMoulding(double x, double y)
{
    const MouldingPoint here = LocateOnMoulding(x, y);
    Material material = Material::Wood;
    // Called for the material alone; the height it returns is not used here.
    MouldingHeight(here, &material);
    auto height = [](double px, double py) { return MouldingHeight(LocateOnMoulding(px, py)); };
    // The samples lie one pixel apart, so their difference already is the slope and needs no
    // division. The slopes then tilt the surface normal (-dx, -dy, 1) away from the viewer.
    const double dx = (height(x + 0.5, y) - height(x - 0.5, y));
    const double dy = (height(x, y + 0.5) - height(x, y - 0.5));
    const double nlen = std::sqrt(dx * dx + dy * dy + 1);
    const double nx = -dx / nlen, ny = -dy / nlen, nz = 1 / nlen;
    // Close to unit length, so the dot product needs no further scaling. Window y grows downwards,
    // which is why a negative ly means light from above. A flat surface gets a diffuse value of
    // 0.59.
    const double lx = -0.52, ly = -0.62, lz = 0.59;  // towards the light
    const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    // The halfway vector between the light and a viewer looking straight down the z axis, hence lz
    // + 1. Highlights peak where the normal matches it.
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
    // Not reached for the three materials handled above; it gives the function a value on the path
    // after the switch.
    return {0, 0, 0};
}

// ---- The landscape

double RidgeHeight(double x, double baseY, double amplitude, double scale, double seed)
{
    // The noise lies within 0..1 and the swell within -0.35..0.35, so the ridge stays between
    // baseY - 1.35 * amplitude and baseY + 0.35 * amplitude. For the meadow (286, 16) that is
    // roughly 264 to 292. The same arguments give the same line, which PaintTreeLine depends on.
    const double n = Fbm(x * scale + seed, seed, 5);
    const double swell = std::sin(x * 0.011 + seed) * 0.35;
    return baseY - amplitude * (n + swell);
}

QPainterPath RidgePath(double baseY, double amplitude, double scale, double seed, double bottom)
{
    QPainterPath path;
    // Two extra pixels on each side put the steep closing edges of the outline outside the canvas,
    // where they cannot show beside the frame.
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
    // The gradient ends at 260; below that Qt repeats the last colour, and the hills and meadow
    // cover most of that area. This opaque fill also gives the canvas full alpha throughout, which
    // ComposeFrame needs when it reads the scene's colours.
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
    p.fillRect(kCanvas, sun);

    // Soft clouds: clusters of translucent puffs.
    const std::array<QPointF, 4> clouds{QPointF(150, 140), QPointF(300, 124), QPointF(420, 150),
                                        QPointF(230, 176)};
    for (size_t c = 0; c < clouds.size(); ++c) {
        for (int i = 0; i < 9; ++i) {
            // Offsets reach 45 pixels sideways but just 8 up or down, so the nine puffs of a
            // cluster merge into a long flat cloud. Swapped or scaled hash arguments keep the x
            // offset, y offset and radius from following one another.
            const double ox = (Hash(int(c), i) - 0.5) * 90, oy = (Hash(i, int(c) + 9) - 0.5) * 16;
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

void PaintMist(QPainter& p, double y, double height, int alpha)
{
    // Mist is clear at the top of its band and thickest at y, where it stops abruptly. Callers
    // paint something nearer afterwards to cover much of that lower edge.
    QLinearGradient mist(0, y - height, 0, y);
    mist.setColorAt(0, QColor(236, 230, 224, 0));
    mist.setColorAt(1, QColor(236, 230, 224, alpha));
    p.fillRect(QRectF(kCanvas.left(), y - height, kCanvas.width(), height), mist);
}

void PaintHills(QPainter& p)
{
    struct Layer {
        double baseY, amplitude, scale, seed;
        QColor top, bottom;
        int mist;
    };
    // Ordered from the farthest ridge to the nearest, since each is painted over the last. Colours
    // go from hazy blue to green and the mist thins from 150 to 90, which gives the sense of
    // distance.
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
        // Painted inside the loop, before the next ridge, so the haze lies between two ridges and
        // not over both.
        PaintMist(p, layer.baseY + 22, 36, layer.mist);
    }
}

// Shared by the meadow and the tree line so the trees move with the ground. The cottage, the
// larger trees, the knoll and the river have their own fixed coordinates and would not follow a
// change.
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
    p.drawEllipse(QPointF(150, 306), 130, 30);
    QRadialGradient hollow(QPointF(150, 352), 120);
    hollow.setColorAt(0, QColor(34, 60, 28, 90));
    hollow.setColorAt(1, QColor(34, 60, 28, 0));
    p.setBrush(hollow);
    p.drawEllipse(QPointF(150, 352), 130, 16);
    for (int i = 0; i < 40; ++i) {
        const QPointF at(kCanvas.left() + Hash(i, 3) * kCanvas.width(), 290 + Hash(i, 5) * 130);
        // The gradient has radius r while the ellipse is 1.8r wide and 0.6r high, so a patch fades
        // out fully at its sides and is cut while still faint above and below, reading as a flat
        // patch on the ground. Qt blends gradient stops premultiplied by default, so the
        // transparent black end stop does not darken the rim.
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
    const std::array<double, 8> width{2, 6, 11, 18, 30, 46, 68, 96};
    std::vector<QPointF> leftBank, rightBank;
    for (size_t i = 0; i + 1 < course.size(); ++i) {
        // A Catmull-Rom spline passes through the course points, and each segment needs a
        // neighbour on either side. At the two ends the end point itself is used again in place of
        // the missing one.
        const QPointF p0 = course[i == 0 ? 0 : i - 1], p1 = course[i], p2 = course[i + 1];
        const QPointF p3 = course[std::min(i + 2, course.size() - 1)];
        // Sampling stops at t = 11/12 because the next segment begins at the point where t would
        // be 1. Seven segments give 84 vertices on each bank.
        for (int s = 0; s < 12; ++s) {
            const double t = s / 12.0, t2 = t * t, t3 = t2 * t;
            const QPointF at =
                0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                       (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
            const QPointF tangent = 0.5 * ((-p0 + p2) + 2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) * t +
                                           3 * (-p0 + 3 * p1 - 3 * p2 + p3) * t2);
            // Keep neighbouring course points distinct: a tangent of zero length would make the
            // next line divide by zero.
            const double len = std::hypot(tangent.x(), tangent.y());
            // Seen from above, the water spreads sideways more than it recedes.
            const QPointF normal(-tangent.y() / len, 0.45 * tangent.x() / len);
            // Widths belong to the course points and are blended along the segment, then halved
            // because each bank is offset from the centre line. With the flattened normal, a width
            // of 46 shows in full where the river runs down the picture and as about 21 where it
            // runs across.
            const double half = Mix(width[i], width[i + 1], t) / 2;
            leftBank.push_back(at + normal * half);
            rightBank.push_back(at - normal * half);
        }
    }
    QPainterPath river;
    river.moveTo(leftBank.front());
    for (const QPointF& pt : leftBank) river.lineTo(pt);
    // The right bank is added in reverse so the outline goes down one side and back up the other;
    // added forwards, it would cross itself.
    for (auto it = rightBank.rbegin(); it != rightBank.rend(); ++it) river.lineTo(*it);
    river.closeSubpath();
    return river;
}

void PaintRiver(QPainter& p)
{
    const QPainterPath river = RiverPath();
    // The bank first: a soft damp edge just outside the water.
    p.setBrush(Qt::NoBrush);
    // A stroke straddles the outline, so half its width falls outside: 4 pixels for this pen and
    // 1.5 for the next. The water, filled afterwards, hides the inner half.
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

    // setClipPath replaces the clip set by PaintLandscape, so the state is saved here and restored
    // after the ripples. Without the restore, the trees and cottage painted later would show only
    // inside the river.
    p.save();
    p.setClipPath(river);
    // Reflections of the banks, then ripples catching the light.
    for (int i = 0; i < 60; ++i) {
        const double y = 290 + Hash(i, 21) * 140;
        const double x = 180 + Hash(i, 22) * 200;
        // Ripples lengthen towards the viewer: the random part is at most 14 * 0.2 = 2.8 pixels at
        // y = 290 but 14 * 1.6 = 22.4 at y = 430.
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
    // Sizes are fractions of `height`, so one routine serves all four trees. The trunk stops at
    // 0.45 of the height, where the lowest crown discs are centred; the highest discs can reach
    // about 1.17 times the height. `seed` selects the arrangement of leaves.
    p.setPen(QPen(QColor(62, 44, 30), height * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(foot, foot - QPointF(0, height * 0.45));
    for (int i = 0; i < 7; ++i) {
        const double ox = (Hash(seed, i) - 0.5) * height * 0.5;
        const double oy = -height * (0.45 + 0.45 * Hash(i, seed));
        const double r = height * (0.18 + 0.12 * Hash(seed + i, 3));
        const QPointF at = foot + QPointF(ox, oy);
        // The gradient's centre sits up and to the left of the disc, which lights the foliage from
        // the side that also lights the moulding.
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
    // Qt applies these calls to a point in reverse: the sketch is moved to the origin, scaled,
    // then moved to `corner`. With corner (114, 312) and scale 1.25, the sketch point (152, 276)
    // lands at (164, 284.5). In another order the scale would also shift the cottage.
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
    roof.moveTo(108, 278);
    roof.lineTo(118, 262);
    // The ridge ends one pixel beyond and above the gable's peak at (161, 264), so the roof
    // overhangs the end wall.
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
    p.drawRect(QRectF(140, 256, 5, 9));
    // Each puff sits 6 pixels higher and about 4 further right, and is larger and fainter; alpha
    // falls from 150 to 50. A ninth puff would take the alpha below zero.
    for (int i = 0; i < 6; ++i) {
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
    p.drawRect(QRectF(134, 284, 7, 14));
    p.restore();
}

void PaintBirds(QPainter& p)
{
    const std::array<QPointF, 6> birds{QPointF(150, 128), QPointF(166, 136), QPointF(182, 124),
                                       QPointF(206, 140), QPointF(232, 130), QPointF(124, 146)};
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
        // Roots lie 2 pixels below the canvas, so the blades seem to grow from behind the moulding
        // instead of ending on a visible line.
        const double foot = kCanvas.bottom() + 2;
        const double h = 10 + 26 * Hash(i, 92);
        const double lean = (Hash(i, 93) - 0.5) * 10;
        QPainterPath blade;
        blade.moveTo(x, foot);
        blade.quadTo(x + lean * 0.3, foot - h * 0.6, x + lean, foot - h);
        p.setPen(QPen(QColor(46 + int(40 * Hash(i, 94)), 74 + int(40 * Hash(i, 95)), 36), 1.2));
        p.drawPath(blade);
    }
}

// A line of distant trees along the meadow's far edge, hazy with the evening mist.
void PaintTreeLine(QPainter& p)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; kCanvas.left() - 4 + i * 3.5 < kCanvas.right() + 4; ++i) {
        const double x = kCanvas.left() - 4 + i * 3.5;
        // Leaves out roughly three trees in ten, so the row has gaps instead of an even hedge.
        if (Hash(i, 301) < 0.3) continue;
        // These must be the amplitude, scale and seed that PaintMeadow gives its ridge; otherwise
        // the trees would float above the ground or sink into it.
        const double ground = RidgeHeight(x, kMeadowY, 16, 0.02, 57.0) + 3;
        const double r = 2.5 + 3.5 * Hash(i, 302);
        const QPointF at(x, ground - r * 0.8);
        QRadialGradient crown(at + QPointF(r * 0.3, -r * 0.4), r * 1.4);
        crown.setColorAt(0, QColor(104, 126, 88));
        crown.setColorAt(1, QColor(58, 82, 62));
        p.setBrush(crown);
        p.drawEllipse(at, r, r * 1.1);
    }
    PaintMist(p, kMeadowY + 4, 18, 60);
}

void PaintWildflowers(QPainter& p)
{
    p.setPen(Qt::NoPen);
    const QPainterPath river = RiverPath();
    for (int i = 0; i < 160; ++i) {
        // One number drives both height and size, so nearer flowers are lower and larger: from y =
        // 330 with radius 0.6 to y = 420 with radius 1.8.
        const double depth = Hash(i, 401);  // 0 far, 1 near
        const QPointF at(kCanvas.left() + Hash(i, 402) * kCanvas.width(), 330 + depth * 90);
        // RiverPath returns the same outline PaintRiver filled, so flowers centred on the water
        // are skipped.
        if (river.contains(at)) continue;
        const double r = 0.6 + 1.2 * depth;
        p.setBrush(Hash(i, 403) < 0.6 ? QColor(238, 206, 84) : QColor(226, 168, 180));
        p.drawEllipse(at, r, r);
    }
}

// Oil-paint feel: faint horizontal brush streaks and canvas grain over the painted scene.
void AddBrushTexture(QImage& canvas)
{
    for (int y = int(kCanvas.top()); y < int(kCanvas.bottom()); ++y) {
        auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = int(kCanvas.left()); x < int(kCanvas.right()); ++x) {
            // The noise changes 7.5 times faster down the image than across it, which draws it out
            // into horizontal streaks.
            const double streak = Fbm(x * 0.06, y * 0.45, 3) - 0.5;
            const double grain = Hash(x, y) - 0.5;
            const double k = 1 + 0.10 * streak + 0.025 * grain;
            const QRgb c = row[x];
            // The pixels are premultiplied, where a channel above its alpha is invalid, so
            // brightening is capped at alpha. The factor k stays between about 0.94 and 1.06.
            row[x] = qRgba(std::min(qAlpha(c), int(qRed(c) * k)),
                           std::min(qAlpha(c), int(qGreen(c) * k)),
                           std::min(qAlpha(c), int(qBlue(c) * k)), qAlpha(c));
        }
    }
}

QImage PaintLandscape()
{
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // The two-pixel margin lets shapes run on under the moulding's inner edge. ComposeFrame takes
    // scene pixels from depth 40 inwards, so the margin itself does not appear.
    p.setClipRect(kCanvas.adjusted(-2, -2, 2, 2));
    // From here each call paints over the earlier ones: birds fly behind the hills, the river cuts
    // the meadow, and the trees, cottage and reeds cover flowers and water. Moving a call changes
    // what hides what.
    PaintSky(p);
    PaintBirds(p);
    PaintHills(p);
    PaintMeadow(p);
    PaintRiver(p);
    PaintTreeLine(p);
    PaintWildflowers(p);
    PaintTree(p, QPointF(98, 316), 44, 1);
    PaintTree(p, QPointF(194, 308), 30, 2);
    PaintCottage(p, QPointF(114, 312), 1.25);
    PaintTree(p, QPointF(404, 300), 40, 3);
    PaintTree(p, QPointF(430, 306), 30, 4);
    PaintReeds(p);
    // The painter has to release the image before AddBrushTexture changes its pixels directly
    // through scanLine.
    p.end();
    AddBrushTexture(canvas);
    return canvas;
}

// ---- Frame and landscape together

QImage ComposeFrame(const QImage& landscape)
{
    QImage out(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The rows are read as QRgb, so the landscape must have the same size and a 32-bit format.
        const auto* scene = reinterpret_cast<const QRgb*>(landscape.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // Samples are taken at pixel centres, so column 81 has depth 39.5 and is moulding,
            // while column 82 has depth 40.5 and shows the scene.
            const double px = x + 0.5, py = y + 0.5;
            const double depth = -OuterEdgeDistance(px, py);
            // Pixels outside the frame keep alpha 0, which later marks them as surround.
            if (depth < 0) continue;
            Rgb colour;
            if (depth < kFrameWidth) {
                colour = ShadeMoulding(px, py);
            } else {
                // The moulding casts a soft shadow onto the painting, deeper on the lit side.
                const QColor s = QColor::fromRgba(scene[x]);
                const MouldingPoint m = LocateOnMoulding(px, py);
                // Light comes from the upper left, so the top and left lengths throw the longer
                // shadow. Beside them brightness is 0.45 at the sight edge, 0.725 at depth 44.5
                // and 1 from depth 49.
                const double reach = (m.side == 0 || m.side == 3) ? 9 : 4;
                const double shade =
                    1 - 0.55 * (1 - SmoothStep(kFrameWidth, kFrameWidth + reach, depth));
                colour = Scale({double(s.red()), double(s.green()), double(s.blue())}, shade);
            }
            // The cap of 252 keeps bright highlights short of the white reserved for the surround,
            // and qRgb makes the pixel opaque.
            row[x] =
                qRgb(int(std::clamp(colour.r, 0.0, 252.0)), int(std::clamp(colour.g, 0.0, 252.0)),
                     int(std::clamp(colour.b, 0.0, 252.0)));
        }
    }
    return out;
}

// ---- The corner ornaments

// Shadows fall only on what is already painted, never on the transparent surround.
void PaintShadow(QPainter& p, const QPainterPath& shape, const QColor& colour)
{
    p.save();
    // Source-atop leaves the alpha below unchanged, so a shadow cannot alter which pixels later
    // count as surround.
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
    // The focal point is offset up and left but stays inside the circle, about 0.6r from the
    // centre, which turns an even gradient into a ball with a highlight.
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
    // The Bernstein form of a cubic Bézier: t = 0 gives the first point, t = 1 the last, and the
    // middle two just pull the curve.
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
    // The leaf is outlined along the x axis with its base at the origin, then mapped to its place
    // below. Its two edges bulge by slightly different amounts, so it is not quite symmetrical.
    leaf.moveTo(0, 0);
    leaf.cubicTo(length * 0.25, -length * 0.3, length * 0.7, -length * 0.22, length, 0);
    leaf.cubicTo(length * 0.7, length * 0.2, length * 0.25, length * 0.28, 0, 0);
    p.restore();
    // A mapped point is rotated first and then moved, so the leaf turns about its base. The angle
    // is in degrees, and with y pointing down a positive one turns clockwise.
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
    // The whole dark twig is drawn before the narrow highlight. In a single pass, the round cap of
    // each dark segment would cover the end of the highlight before it.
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
    // About one node per 11 pixels of the straight distance between the ends, but at least three.
    // The twig from (36, 48) to (214, 60) spans 178.4 pixels and gets 16 nodes.
    const int nodes = std::max(3, int(span / 11));
    for (int i = 1; i <= nodes; ++i) {
        const double t = 0.06 + 0.9 * i / nodes;
        const QPointF at = CubicAt(curve, t), ahead = CubicAt(curve, std::min(1.0, t + 0.02));
        // The twig's direction is taken from a point slightly further along, converted to degrees
        // for PaintLeaf. Nodes end at t = 0.96, and the min keeps the look-ahead on the curve if
        // that range is widened.
        const double heading = std::atan2(ahead.y() - at.y(), ahead.x() - at.x()) * 180 / kPi;
        const double length = (13 + 7 * Hash(i, seed)) * (1 - 0.35 * t);
        for (const double side : {-1.0, 1.0}) {
            // side + 2 gives 1 or 3, so the two leaves of a node get different angles between 38
            // and 60 degrees. On the mirrored twig the sides change places, so the corners are
            // similar but not exact reflections.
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
    // The rim is the full shape filled with gold; the walnut panel covers all but its outer 3.5
    // pixels. The box must already be in window coordinates.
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
    // Stem and pearls follow the mirror through this mapping, but the leaf offsets below are added
    // after it and so keep their direction in the window.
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
    // Drawn from back to front: the cartouche covers the twigs crossing it, the swag hangs over
    // both, and the rosette with its pearl comes last.
    PaintTwig(p, {at(28, 158), at(6, 112), at(2, 58), at(40, 36)}, 5, 1);
    PaintTwig(p, {at(36, 48), at(90, 74), at(150, 72), at(214, 60)}, 4.5, 2);
    PaintTwig(p, {at(140, 52), at(160, 34), at(176, 28), at(194, 32)}, 3, 3);
    PaintTwig(p, {at(26, 46), at(60, 40), at(110, 50), at(150, 42)}, 3.5, 4);

    // mapRect returns a normalised rectangle even for the mirror, where x from 12 to 146 becomes
    // 397 to 531.
    PaintCartouche(p, place.mapRect(QRectF(12, 8, 134, 33)));
    if (!carriesTitle) PaintEngravedSprig(p, place);

    // A swag of pearls hanging beneath the cartouche.
    const std::array<QPointF, 4> swag{at(22, 40), at(48, 64), at(112, 64), at(138, 40)};
    for (int i = 0; i <= 15; ++i) PaintPearl(p, CubicAt(swag, i / 15.0), 3.7);

    // A large pearl set in a gold rosette over the frame's corner.
    const QPointF corner = at(44, 78);
    // One gradient, fixed to the rosette's centre, serves all eight petals, so they shade as a
    // single dome. Petals centred 8 pixels out with radius 5 reach 13, the gradient's radius.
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

void PaintOrnaments(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PaintCornerOrnament(p, QTransform(), true);
    // Maps x to 543 - x. The frame spans 42 to 501, which add up to 543, so both ornaments sit
    // alike on their corners.
    PaintCornerOrnament(p, QTransform(-1, 0, 0, 1, kWidth, 0), false);
}

// Small gaps the ornaments enclose would be holes in the window; they become the deep shadow
// between the leaves instead. The surround is what a flood fill from the border reaches.
void FillEnclosedGaps(QImage& art)
{
    // The threshold of 128 must match the one in Quantise: a pixel left unfilled here has to be
    // one that becomes surround there.
    auto transparent = [&](int x, int y) { return qAlpha(art.pixel(x, y)) < 128; };
    std::vector<bool> surround(size_t(kWidth) * kHeight, false);
    std::vector<QPoint> pending;
    for (int x = 0; x < kWidth; ++x)
        pending.insert(pending.end(), {QPoint(x, 0), QPoint(x, kHeight - 1)});
    for (int y = 0; y < kHeight; ++y)
        pending.insert(pending.end(), {QPoint(0, y), QPoint(kWidth - 1, y)});
    // Pending points sit in a vector, so a large surround does not deepen the call stack.
    // Neighbours are pushed unchecked; bounds, visited and opacity tests happen when a point is
    // taken off, and the visited mark ends the loop.
    while (!pending.empty()) {
        const QPoint pt = pending.back();
        pending.pop_back();
        if (pt.x() < 0 || pt.y() < 0 || pt.x() >= kWidth || pt.y() >= kHeight) continue;
        const size_t at = size_t(pt.y()) * kWidth + pt.x();
        if (surround[at] || !transparent(pt.x(), pt.y())) continue;
        surround[at] = true;
        // Spreads to four neighbours and not diagonally, so a gap touching the surround just at a
        // corner still counts as enclosed.
        pending.insert(pending.end(), {pt + QPoint(1, 0), pt - QPoint(1, 0), pt + QPoint(0, 1),
                                       pt - QPoint(0, 1)});
    }
    // Runs after the fill has finished, since any unmarked transparent pixel is now known to be
    // enclosed. Filling makes it opaque, so it joins the palette and is no longer a hole.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (transparent(x, y) && !surround[size_t(y) * kWidth + x])
                art.setPixel(x, y, qRgb(40, 50, 24));
}

// ---- Palette and file

struct Colour {
    int r, g, b;
};

// Median cut: split the box with the largest spread along its widest channel until there are
// `count` boxes; each palette entry is its box's mean.
std::vector<Colour> BuildPalette(std::vector<Colour> pixels, size_t count)
{
    // A half-open range of `pixels`. The boxes together always cover the whole vector without
    // overlap, and splitting one reorders just its own range; that is why the vector is taken by
    // value.
    struct Box {
        size_t begin, end;
    };
    auto channel = [](const Colour& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
    auto spread = [&](const Box& box, int* widest) {
        double best = -1;
        for (int k = 0; k < 3; ++k) {
            double sum = 0, sumSq = 0;
            for (size_t i = box.begin; i < box.end; ++i) {
                const double v = channel(pixels[i], k);
                sum += v;
                sumSq += v * v;
            }
            const double n = double(box.end - box.begin);
            // Variance times the pixel count, so large areas are split before small ones of equal
            // contrast. Values 0 and 10 give 100 - 100 / 2 = 50.
            const double error = sumSq - sum * sum / n;  // n * variance
            if (error > best) {
                best = error;
                if (widest) *widest = k;
            }
        }
        return best;
    };
    std::vector<Box> boxes{{0, pixels.size()}};
    while (boxes.size() < count) {
        size_t pick = 0;
        double pickSpread = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // A box with one pixel cannot be split, so it gets -1 and is passed over.
            const double s = boxes[i].end - boxes[i].begin > 1 ? spread(boxes[i], nullptr) : -1;
            if (s > pickSpread) {
                pickSpread = s;
                pick = i;
            }
        }
        // No box has any spread left, so the image holds fewer distinct colours than `count` and
        // the palette comes out shorter.
        if (pickSpread <= 0) break;
        int k = 0;
        spread(boxes[pick], &k);
        // A copy is needed: the slot is overwritten two steps later, and push_back may move the
        // vector's storage while box.end is still in use.
        const Box box = boxes[pick];
        const size_t middle = (box.begin + box.end) / 2;
        // A partial sort is enough, since just the division at the median matters. With at least
        // two pixels in the box, both halves are non-empty. Equal values may fall on either side.
        std::nth_element(
            pixels.begin() + box.begin, pixels.begin() + middle, pixels.begin() + box.end,
            [&](const Colour& a, const Colour& b) { return channel(a, k) < channel(b, k); });
        boxes[pick] = {box.begin, middle};
        boxes.push_back({middle, box.end});
    }
    std::vector<Colour> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            r += pixels[i].r;
            g += pixels[i].g;
            b += pixels[i].b;
        }
        // The divisor is the box size, so the input must hold at least one pixel; splitting never
        // creates an empty box.
        const double n = double(box.end - box.begin);
        palette.push_back(
            {int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n))});
    }
    return palette;
}

int Nearest(const std::vector<Colour>& palette, double r, double g, double b)
{
    int best = 0;
    double bestDistance = 1e18;
    for (size_t i = 0; i < palette.size(); ++i) {
        const double dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
        // Weights errors roughly as the eye does: a difference of 10 costs 200 in red, 400 in
        // green and 300 in blue. The inputs may lie outside 0..255 because diffused error has been
        // added. On a tie the lower index wins.
        const double distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

// Index 255 is pure white and marks the surround; every pixel of the window maps to 0..254, with
// light error diffusion so the sky's gradients stay smooth.
QImage Quantise(const QImage& art)
{
    constexpr int kSurround = 255;
    std::vector<Colour> inside;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = art.pixel(x, y);
            if (qAlpha(c) >= 128) inside.push_back({qRed(c), qGreen(c), qBlue(c)});
        }
    // Asking for at most 255 entries keeps them in 0..254 and leaves the last index free for the
    // surround.
    std::vector<Colour> palette = BuildPalette(inside, kSurround);
    for (Colour& c : palette) {
        // The ornaments did not pass through the clamp in ComposeFrame, so the limit is applied
        // again to the finished entries; no entry can then equal the white at index 255.
        c.r = std::min(c.r, 252);
        c.g = std::min(c.g, 252);
        c.b = std::min(c.b, 252);
    }

    QImage indexed(kWidth, kHeight, QImage::Format_Indexed8);
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    for (size_t i = 0; i < palette.size(); ++i)
        table[int(i)] = qRgb(palette[i].r, palette[i].g, palette[i].b);
    table[kSurround] = qRgb(255, 255, 255);
    indexed.setColorTable(table);

    // Only 60 percent of each error is passed on, which softens the dither pattern at the cost of
    // slightly less exact average colours.
    constexpr double kDiffusion = 0.6;
    // Two rows are enough because error travels no further than the next row; even and odd rows
    // take turns as current and next.
    std::vector<std::array<double, 3>> error(size_t(kWidth) * 2, {0, 0, 0});
    for (int y = 0; y < kHeight; ++y) {
        auto* thisRow = &error[size_t(y % 2) * kWidth];
        auto* nextRow = &error[size_t((y + 1) % 2) * kWidth];
        // This buffer still holds the errors used up by the previous row, so it is cleared before
        // new ones are added.
        std::fill(nextRow, nextRow + kWidth, std::array<double, 3>{0, 0, 0});
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = art.pixel(x, y);
            if (qAlpha(c) < 128) {
                // Error that reached a surround pixel is dropped here, so it cannot travel through
                // the surround to another part of the art.
                out[x] = kSurround;
                continue;
            }
            const double r = qRed(c) + thisRow[x][0], g = qGreen(c) + thisRow[x][1],
                         b = qBlue(c) + thisRow[x][2];
            const int index = Nearest(palette, r, g, b);
            out[x] = uchar(index);
            // Floyd-Steinberg weights: the sixteenths 7, 3, 5 and 1 add up to the whole of e. A
            // red value of 100 shown as 90 gives e = 6, split into 2.625 right, 1.125 below left,
            // 1.875 below and 0.375 below right. Shares that would cross the image's side edges
            // are dropped.
            const std::array<double, 3> e{(r - palette[index].r) * kDiffusion,
                                          (g - palette[index].g) * kDiffusion,
                                          (b - palette[index].b) * kDiffusion};
            for (int k = 0; k < 3; ++k) {
                if (x + 1 < kWidth) thisRow[x + 1][k] += e[k] * 7 / 16;
                if (x > 0) nextRow[x - 1][k] += e[k] * 3 / 16;
                nextRow[x][k] += e[k] * 5 / 16;
                if (x + 1 < kWidth) nextRow[x + 1][k] += e[k] * 1 / 16;
            }
        }
    }
    return indexed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp [PREVIEW.png]\n", argv[0]);
        return 2;
    }
    QImage art = ComposeFrame(PaintLandscape());
    PaintOrnaments(art);
    // Leaves the premultiplied format before single pixels are read and set, and must come after
    // the ornaments are painted.
    art = art.convertToFormat(QImage::Format_ARGB32);
    FillEnclosedGaps(art);
    const QImage skin = Quantise(art);
    if (!skin.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // The preview is written after the BMP, so a failure here returns 1 with the skin already
    // saved. Conversion to RGB32 resolves the palette, and the surround appears white.
    if (argc == 3 &&
        !skin.convertToFormat(QImage::Format_RGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
