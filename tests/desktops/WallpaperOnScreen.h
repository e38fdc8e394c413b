// SPDX-License-Identifier: MIT
#pragma once

// A known picture and the check that a screen shows it as Quillet's
// wallpaper in a display style.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <optional>

// A picture exactly the wallpaper's size, so Quillet draws it unscaled at
// the origin, of four flat quadrants; each `variant` has other colours in
// every quadrant, so a second apply is told apart from the first.
QImage KnownPicture(int variant);

// Where a point of an output of `size` shows the wallpaper in display style
// `style` (0 centre, 1 tile from the top left, 2 stretch), in wallpaper
// coordinates; none where only the background colour shows.
std::optional<QPointF> WallpaperPointOnScreen(int style, QSize size, QPointF screenPoint);

// What a screen should show around and over the wallpaper.
struct ScreenAround {
    QRgb bare = qRgb(0, 0, 0);  // where the wallpaper leaves the screen bare
    QList<QRect> covered;       // the desktop's own panels and banners
};

// Compares `shot`, one output's screen, with the known picture shown in
// `style` over a grid of points: `around.bare` where the wallpaper leaves the
// screen bare, the quadrant's colour elsewhere, and the composed wallpaper's
// own pixels where its note sheet lies at `noteSheet` (those only where a
// screen pixel is a wallpaper pixel: not stretched). Points beside an edge,
// where scaling blends neighbours, and points under `around.covered` are
// left out. Returns what differs, at most a few lines; empty when the screen
// shows the picture.
QStringList KnownPictureMismatches(const QImage& shot, int style, int variant,
                                   const QImage& composed, QRect noteSheet,
                                   const ScreenAround& around = {});

// A looser check for a desktop that tiles the picture at a scale and origin
// of its own: over the same grid, every one of the known picture's four
// colours covers a good share of the screen, and little else shows (the note
// sheet, blended edges). Returns what is wrong; empty when it holds.
QStringList TiledPictureMismatches(const QImage& shot, int variant, const ScreenAround& around);

// For a picture composed at the output's own size and shown unscaled: every
// pixel of `shot` outside `around.covered` within a shade of `picture`'s, but
// for a fiftieth at most. Returns what is wrong; empty when it holds.
QStringList UnscaledPictureMismatches(const QImage& shot, const QImage& picture,
                                      const ScreenAround& around = {});
