// SPDX-License-Identifier: MIT
#include "ScreenChecks.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// Takes a screenshot of an X display over xcb and judges whether it shows a given picture. Shows()
// samples a grid: PicturePoint() maps each screen point back to the picture, PlainAround() drops
// points too close to a colour change, and Near() compares the rest. ShowsUnscaled() needs no
// mapping, since picture and monitor have the same size, and compares each pixel outside the
// covered areas. BlockPicture() makes pictures whose large plain blocks leave many points usable
// on the grid.
struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};

// The points of the picture that a screen point shows, if any.
std::optional<QPoint> PicturePoint(const ShownPicture& shown, QPoint screen)
{
    const QPoint local = screen - shown.monitor.topLeft();
    const QSize size = shown.picture.size();
    switch (shown.style) {
        case ShownStyle::Center: {
            // Negative when the picture is larger than the monitor, which then shows its middle:
            // 1024 x 768 on 800 x 600 gives (-112, -84), so the monitor's top left corner shows
            // picture point (112, 84).
            const QPoint offset((shown.monitor.width() - size.width()) / 2,
                                (shown.monitor.height() - size.height()) / 2);
            const QPoint p = local - offset;
            if (!QRect(QPoint(0, 0), size).contains(p)) return std::nullopt;
            return p;
        }
        case ShownStyle::Tile:
            // A plain remainder is enough here: the point lies on the monitor, so `local` is not
            // negative.
            return QPoint(local.x() % size.width(), local.y() % size.height());
        case ShownStyle::CentredTile: {
            // The tile in the middle starts here; the ones around it follow.
            const QPoint first((shown.monitor.width() - size.width()) / 2,
                               (shown.monitor.height() - size.height()) / 2);
            // In C++ the remainder of a negative number is not positive, hence the second step. On
            // a 1920 pixel wide monitor a 1024 wide tile starts at 448; the left edge is then -448
            // from it, and -448 + 1024 gives column 576 of the tile before.
            const auto wrap = [](int value, int side) { return ((value % side) + side) % side; };
            return QPoint(wrap(local.x() - first.x(), size.width()),
                          wrap(local.y() - first.y(), size.height()));
        }
        case ShownStyle::Stretch:
            // Multiplies before dividing, in 64 bits, so neither the fraction is lost early nor
            // the product overflows. Column 960 of 1920 falls on column 512 of a 1024 wide
            // picture; the last column still stays inside it.
            return QPoint(
                static_cast<int>(qint64(local.x()) * size.width() / shown.monitor.width()),
                static_cast<int>(qint64(local.y()) * size.height() / shown.monitor.height()));
    }
    return std::nullopt;
}

// Whether the picture has one colour all around `p`, so a point of the
// screen a few pixels off (rounding, scaling) still shows that colour.
bool PlainAround(const QImage& picture, QPoint p, int radius)
{
    const QRect around(p.x() - radius, p.y() - radius, 2 * radius + 1, 2 * radius + 1);
    // A point whose surroundings reach past the picture's edge counts as not plain, which also
    // keeps the pixel reads below within bounds.
    if (!picture.rect().contains(around)) return false;
    const QRgb colour = picture.pixel(p);
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            if (picture.pixel(x, y) != colour) return false;
    return true;
}

// Adds up the differences of the three channels. Two different colours of BlockPicture() are at
// least 50 apart in some channel, so a limit of 30 never takes one block's exact colour for
// another's.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) <=
           30;
}

// Drops the alpha byte and pads to six digits, so colours line up in the failure messages.
QString Colour(QRgb c) { return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')); }

}  // namespace

QImage GrabScreen(const QString& display)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    // Set up before the error check because xcb_connect() returns a connection object even when it
    // fails, and that too has to be released with xcb_disconnect().
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(connection,
                                                                              xcb_disconnect);
    if (xcb_connection_has_error(connection)) return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display name may carry a screen number, as in ":5.1"; xcb only reports it, so the list
    // has to be walked to that screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    if (!screen || screen->root_depth != 24) return {};
    const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                      screen->width_in_pixels, screen->height_in_pixels, ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, Free> reply(
        xcb_get_image_reply(connection, cookie, nullptr));
    if (!reply) return {};
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    // Depth 24 comes as 32 bits a pixel, blue first, as RGB32 is in memory.
    if (xcb_get_image_data_length(reply.get()) < width * height * 4) return {};
    // The QImage made from the reply only points into its memory, which is freed on return; copy()
    // gives the caller pixels of its own.
    return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32)
        .copy();
}

QImage BlockPicture(int variant)
{
    QImage picture(1024, 768, QImage::Format_RGB32);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Four levels a channel, 64 colours, shifted per variant: no block
            // repeats its colour elsewhere, nor in another variant in the
            // same place.
            const int index = row * 8 + column;
            // 29 shares no factor with 64, so variants repeat only after 64 steps. Variant 1 gives
            // the first block 29: red 40 + 50 * 1, green 40 + 50 * 3 and blue 40 + 50 * 1, that is
            // (90, 190, 90).
            const int shifted = (index + 29 * variant) % 64;
            const QRgb colour = qRgb(40 + 50 * (shifted % 4), 40 + 50 * ((shifted / 4) % 4),
                                     40 + 50 * (shifted / 16));
            for (int y = row * 96; y < row * 96 + 96; ++y)
                for (int x = column * 128; x < column * 128 + 128; ++x)
                    picture.setPixel(x, y, colour);
        }
    }
    return picture;
}

const char* StyleName(ShownStyle style)
{
    switch (style) {
        case ShownStyle::Center:
            return "centre";
        case ShownStyle::Tile:
            return "tile";
        case ShownStyle::Stretch:
            return "stretch";
        case ShownStyle::CentredTile:
            return "centred-tile";
    }
    return "?";
}

::testing::AssertionResult Shows(const QImage& screen, const ShownPicture& expected)
{
    if (screen.isNull()) return ::testing::AssertionFailure() << "no screenshot";
    if (!screen.rect().contains(expected.monitor))
        return ::testing::AssertionFailure() << "the monitor is not on the screen";
    // pixel() values are compared with the RGB32 screenshot below, so the picture is brought to
    // the same format first.
    const QImage picture = expected.picture.convertToFormat(QImage::Format_RGB32);
    // Stretched pictures blur across block edges by about a screen pixel.
    const int radius = expected.style == ShownStyle::Stretch
                           ? 2 + picture.width() / std::max(1, expected.monitor.width())
                           : 2;
    int checked = 0;
    // Judged against `checked`, not against the whole grid: of 3901 points checked, 195 may differ
    // and 196 fail.
    int differing = 0;
    QStringList examples;
    const int step = 23;
    // Starts half a step in, at 11. A 1920 x 1080 monitor gives 83 columns and 47 rows, 3901
    // points before the covered ones and those near block edges drop out.
    for (int y = expected.monitor.top() + step / 2; y <= expected.monitor.bottom(); y += step) {
        for (int x = expected.monitor.left() + step / 2; x <= expected.monitor.right(); x += step) {
            const bool covered =
                std::any_of(expected.covered.begin(), expected.covered.end(),
                            [&](const QRect& area) { return area.contains(x, y); });
            if (covered) continue;
            const std::optional<QPoint> p = PicturePoint(expected, QPoint(x, y));
            // A centred picture leaves points around it without a picture point; they are skipped,
            // so the colour of the desktop behind it is not judged.
            if (!p || !PlainAround(picture, *p, radius)) continue;
            ++checked;
            const QRgb want = picture.pixel(*p);
            const QRgb got = screen.pixel(x, y);
            if (Near(want, got)) continue;
            ++differing;
            if (examples.size() < 5)
                examples << QStringLiteral("(%1,%2) shows %3, not %4")
                                .arg(x)
                                .arg(y)
                                .arg(Colour(got), Colour(want));
        }
    }
    // Without this, a check in which nearly every point was covered or skipped would pass having
    // looked at almost nothing.
    if (checked < 100)
        return ::testing::AssertionFailure() << "too few plain points to check: " << checked;
    // Up to a twentieth may be covered by the desktop's own icons.
    if (differing * 20 > checked)
        return ::testing::AssertionFailure()
               << StyleName(expected.style) << " on monitor " << expected.monitor.x() << ","
               << expected.monitor.y() << " " << expected.monitor.width() << "x"
               << expected.monitor.height() << ": " << differing << " of " << checked
               << " points differ, e.g. " << examples.join(QStringLiteral("; ")).toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsUnscaled(const QImage& screen, const QImage& picture,
                                         const QRect& monitor, const QList<QRect>& covered)
{
    if (screen.isNull()) return ::testing::AssertionFailure() << "no screenshot";
    if (!screen.rect().contains(monitor))
        return ::testing::AssertionFailure() << "the monitor is not on the screen";
    // The loop below reads the screen at the picture's own coordinates, so any other size would
    // compare the wrong pixels or leave the monitor.
    if (picture.size() != monitor.size())
        return ::testing::AssertionFailure()
               << "the picture is " << picture.width() << "x" << picture.height()
               << ", the monitor " << monitor.width() << "x" << monitor.height();
    const QImage own = picture.convertToFormat(QImage::Format_RGB32);
    // The largest difference in any one channel, not the sum as in Near(): (3, 3, 3) off still
    // passes the limit of 3, while 4 off in a single channel does not.
    const auto shade = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))});
    };
    int checked = 0;
    int differing = 0;
    QStringList examples;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            const QPoint at = monitor.topLeft() + QPoint(x, y);
            if (std::any_of(covered.begin(), covered.end(),
                            [&](const QRect& area) { return area.contains(at); }))
                continue;
            ++checked;
            const QRgb want = own.pixel(x, y);
            const QRgb got = screen.pixel(at);
            if (shade(want, got) <= 3) continue;
            ++differing;
            if (examples.size() < 5)
                examples << QStringLiteral("(%1,%2) shows %3, not %4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(Colour(got), Colour(want));
        }
    }
    // Up to a fiftieth may be the desktop's own icons.
    if (differing * 50 > checked)
        return ::testing::AssertionFailure()
               << "monitor " << monitor.x() << "," << monitor.y() << " " << monitor.width() << "x"
               << monitor.height() << ": " << differing << " of " << checked
               << " pixels differ, e.g. " << examples.join(QStringLiteral("; ")).toStdString();
    return ::testing::AssertionSuccess();
}

void KeepScreenshot(const QImage& screen, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUILLET_SCREENSHOTS");
    // A null screenshot is left out too, so a failed grab writes no file.
    if (folder.isEmpty() || screen.isNull()) return;
    QDir().mkpath(folder);
    screen.save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG");
}
