// SPDX-License-Identifier: MIT
#pragma once

// What the screen shows: a screenshot of an X display, test pictures that
// tell themselves apart, and a check that a picture is shown in a given
// style on a given monitor.

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// The root window of `display` as the screen shows it (RGB32); a null image
// when the display cannot be read.
QImage GrabScreen(const QString& display);

// A 1024 x 768 picture of 8 x 8 blocks, each of its own colour; pictures of
// other `variant`s have none of these colours in the same block, so a look
// at a few blocks tells which picture, where and how large is on screen.
QImage BlockPicture(int variant);

// Tile starts at the monitor's top left corner; CentredTile lays the tiles
// around one in the middle of the monitor.
enum class ShownStyle { Center, Tile, Stretch, CentredTile };

const char* StyleName(ShownStyle style);

// A picture the screen should show on one monitor.
struct ShownPicture {
    QImage picture;
    ShownStyle style = ShownStyle::Stretch;
    QRect monitor;
    // What the desktop draws over its wallpaper there (panels), not looked at.
    QList<QRect> covered;
};

// Whether `screen` shows `expected`: screen points on a grid over the
// monitor, outside the covered areas, are mapped to the picture (centred,
// tiled, or stretched over it); where the picture is plain around that point,
// the screen must show its colour. Icons a desktop draws over its wallpaper
// may cover a few points, so a small share may differ.
::testing::AssertionResult Shows(const QImage& screen, const ShownPicture& expected);

// Whether `monitor` on `screen` shows `picture`, a picture of exactly the
// monitor's size, pixel for pixel: outside the covered areas all but a few
// pixels (a desktop's icons) are within a shade of the picture's own.
::testing::AssertionResult ShowsUnscaled(const QImage& screen, const QImage& picture,
                                         const QRect& monitor, const QList<QRect>& covered = {});

// Saves `screen` for a person to look at, when QUILLET_SCREENSHOTS names a
// folder: NAME.png there.
void KeepScreenshot(const QImage& screen, const QString& name);
