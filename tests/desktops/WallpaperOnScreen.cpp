// SPDX-License-Identifier: MIT
#include "WallpaperOnScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "compose/picture/PlacePicture.h"

namespace {

// Builds a test picture of four coloured quadrants and checks screenshots against it, or against a
// given picture. The strict check maps points of a fixed grid from the screen back to the
// wallpaper, works out the colour due there and compares it with the shot. The tiled check cannot
// map points, so it counts how often each quadrant colour turns up on the same grid. The unscaled
// check compares pixel by pixel. The checks keep no state between calls and return their findings
// as text, with an empty list meaning a match.
constexpr QRgb QuadrantColours[] = {qRgb(220, 30, 30), qRgb(30, 200, 60), qRgb(40, 60, 220),
                                    qRgb(240, 220, 40)};
constexpr int GridColumns = 32;
constexpr int GridRows = 24;
constexpr int ColourTolerance = 8;
constexpr int MismatchesShown = 5;

QRgb KnownColour(int variant, QPointF wallpaperPoint)
{
    // Quadrants count 0 top left, 1 top right, 2 bottom left, 3 bottom right; a point on a middle
    // line belongs to the right or lower one. The variant rotates the palette: variant 1 gives the
    // top left colour 1 and the bottom right (3 + 1) % 4 = colour 0. Variants four apart look
    // alike.
    const int quadrant = (wallpaperPoint.x() >= WallCanvasWidth / 2 ? 1 : 0) +
                         (wallpaperPoint.y() >= WallCanvasHeight / 2 ? 2 : 0);
    return QuadrantColours[(quadrant + variant) % 4];
}

bool Near(double value, std::initializer_list<double> edges, double margin)
{
    for (const double edge : edges)
        if (std::abs(value - edge) < margin) return true;
    return false;
}

bool SameColour(QRgb a, QRgb b)
{
    // Each channel may be off by the tolerance on its own: red 212 passes for 220, 211 does not.
    // The palette's colours lie far enough apart that a pixel can match only one of them.
    return std::abs(qRed(a) - qRed(b)) <= ColourTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= ColourTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= ColourTolerance;
}

QString Hex(QRgb colour)
{
    // The mask drops the alpha byte, which would otherwise print as two more digits.
    return QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

bool Covered(const ScreenAround& around, QPoint pixel)
{
    for (const QRect& area : around.covered)
        if (area.contains(pixel)) return true;
    return false;
}

QPoint GridPoint(QSize size, int column, int row)
{
    // Takes the middle of each grid cell, so no point falls on the screen's border. At a width of
    // 1280, column 0 gives 1 * 1280 / 64 = 20 and column 31 gives 63 * 1280 / 64 = 1260.
    return QPoint((2 * column + 1) * size.width() / (2 * GridColumns),
                  (2 * row + 1) * size.height() / (2 * GridRows));
}

}  // namespace

QImage KnownPicture(int variant)
{
    QImage picture(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, KnownColour(variant, QPointF(x, y)));
    return picture;
}

std::optional<QPointF> WallpaperPointOnScreen(int style, QSize size, QPointF screenPoint)
{
    switch (style) {
        case 0: {
            // The origin is negative on an axis where the screen is smaller than the wallpaper;
            // the subtraction then lands inside the wallpaper and its outer parts are cut off.
            const QPointF origin(size.width() / 2.0 - WallCanvasWidth / 2.0,
                                 size.height() / 2.0 - WallCanvasHeight / 2.0);
            const QPointF point = screenPoint - origin;
            if (point.x() < 0 || point.y() < 0 || point.x() >= WallCanvasWidth ||
                point.y() >= WallCanvasHeight)
                return std::nullopt;
            return point;
        }
        case 1:
            // The remainder restarts at 0 with each tile, so the seam between two tiles lies at 0
            // and just below the full size.
            return QPointF(std::fmod(screenPoint.x(), WallCanvasWidth),
                           std::fmod(screenPoint.y(), WallCanvasHeight));
        // Every style but 0 and 1 lands here; the axes scale separately, so proportions may
        // change.
        default:
            return QPointF(screenPoint.x() * WallCanvasWidth / size.width(),
                           screenPoint.y() * WallCanvasHeight / size.height());
    }
}

QStringList KnownPictureMismatches(const QImage& shot, int style, int variant,
                                   const QImage& composed, QRect noteSheet,
                                   const ScreenAround& around)
{
    if (shot.isNull()) return {QStringLiteral("no screenshot")};
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    const bool stretched = style != 0 && style != 1;
    // A screen pixel blends the wallpaper pixels it covers when stretched.
    const double margin = 2.0 + (stretched ? std::max(double(WallCanvasWidth) / screen.width(),
                                                      double(WallCanvasHeight) / screen.height())
                                           : 0.0);
    const QRectF sheet = QRectF(noteSheet).adjusted(-margin, -margin, margin, margin);
    QStringList mismatches;
    int differing = 0;
    int checked = 0;
    for (int row = 0; row < GridRows; ++row) {
        for (int column = 0; column < GridColumns; ++column) {
            const QPoint pixel = GridPoint(screen.size(), column, row);
            if (Covered(around, pixel)) continue;
            // Half a pixel is added to map the pixel's centre rather than its corner.
            const auto point =
                WallpaperPointOnScreen(style, screen.size(), QPointF(pixel) + QPointF(0.5, 0.5));
            QRgb expected = around.bare;
            if (point) {
                // Both ends of the wallpaper count as edges beside the middle line, because a
                // tile's neighbour or the bare screen begins there. Skipped points are not counted
                // as checked.
                if (Near(point->x(), {0, WallCanvasWidth / 2.0, double(WallCanvasWidth)}, margin) ||
                    Near(point->y(), {0, WallCanvasHeight / 2.0, double(WallCanvasHeight)}, margin))
                    continue;
                // The sheet was widened by the margin, so points just outside it also take their
                // colour from the composed picture, which holds at the sheet's border too.
                if (sheet.contains(*point)) {
                    if (stretched) continue;
                    expected = composed.pixel(static_cast<int>(std::floor(point->x())),
                                              static_cast<int>(std::floor(point->y())));
                } else {
                    expected = KnownColour(variant, *point);
                }
            }
            ++checked;
            const QRgb actual = screen.pixel(pixel);
            if (SameColour(actual, expected)) continue;
            // Counts every difference but describes only the first five; the total follows as a
            // last line, so at most six lines come back.
            if (++differing <= MismatchesShown)
                mismatches << QStringLiteral("screen (%1, %2) shows %3, expected %4")
                                  .arg(pixel.x())
                                  .arg(pixel.y())
                                  .arg(Hex(actual), Hex(expected));
        }
    }
    if (differing > 0)
        mismatches << QStringLiteral("%1 of %2 points differ").arg(differing).arg(checked);
    return mismatches;
}

QStringList TiledPictureMismatches(const QImage& shot, int variant, const ScreenAround& around)
{
    if (shot.isNull()) return {QStringLiteral("no screenshot")};
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    int counts[4] = {};
    int others = 0;
    int checked = 0;
    for (int row = 0; row < GridRows; ++row) {
        for (int column = 0; column < GridColumns; ++column) {
            const QPoint pixel = GridPoint(screen.size(), column, row);
            if (Covered(around, pixel)) continue;
            ++checked;
            const QRgb actual = screen.pixel(pixel);
            int quadrant = 0;
            // Ends at 4 when no palette colour matches, which puts the point among the others.
            while (quadrant < 4 && !SameColour(actual, QuadrantColours[(quadrant + variant) % 4]))
                ++quadrant;
            if (quadrant < 4)
                ++counts[quadrant];
            else
                ++others;
        }
    }
    QStringList mismatches;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // Multiplying avoids rounding in the one-tenth share. With all 768 points checked, 76 of a
        // colour is too few (760 < 768) and 77 is enough.
        if (counts[quadrant] * 10 < checked)
            mismatches << QStringLiteral("%1 shows at %2 of %3 points")
                              .arg(Hex(QuadrantColours[(quadrant + variant) % 4]))
                              .arg(counts[quadrant])
                              .arg(checked);
    }
    if (others * 10 > checked)
        mismatches << QStringLiteral("%1 of %2 points show none of the picture's colours")
                          .arg(others)
                          .arg(checked);
    return mismatches;
}

QStringList UnscaledPictureMismatches(const QImage& shot, const QImage& picture,
                                      const ScreenAround& around)
{
    if (shot.isNull()) return {QStringLiteral("no screenshot")};
    // Pixels are compared at equal coordinates, so the sizes must agree before the loops read both
    // images.
    if (shot.size() != picture.size())
        return {QStringLiteral("the screen is %1x%2, the picture %3x%4")
                    .arg(shot.width())
                    .arg(shot.height())
                    .arg(picture.width())
                    .arg(picture.height())};
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    const QImage own = picture.convertToFormat(QImage::Format_RGB32);
    int checked = 0;
    int differing = 0;
    QStringList examples;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            bool covered = false;
            for (const QRect& area : around.covered) covered = covered || area.contains(x, y);
            if (covered) continue;
            ++checked;
            const QRgb want = own.pixel(x, y);
            const QRgb got = screen.pixel(x, y);
            // The channel that is furthest off decides: a difference of 3 still passes, 4 counts.
            const int shade =
                std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                          std::abs(qBlue(want) - qBlue(got))});
            if (shade <= 3) continue;
            ++differing;
            if (examples.size() < 5)
                examples << QStringLiteral("(%1,%2) shows #%3, not #%4")
                                .arg(x)
                                .arg(y)
                                .arg(got & 0xffffff, 6, 16, QLatin1Char('0'))
                                .arg(want & 0xffffff, 6, 16, QLatin1Char('0'));
        }
    }
    // Up to one pixel in fifty may differ, and the collected examples are then dropped. A bare
    // 1280x800 screen has 1024000 pixels, so 20480 may differ.
    if (differing * 50 <= checked) return {};
    return QStringList{QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(checked)} +
           examples;
}
