// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <memory>

#include "compose/AreaShrink.h"
#include "compose/PlacePicture.h"

// The canvas columns of `rect` that lie on the canvas, as output columns of
// the picture: [first, end).
struct VisibleColumns {
    int first = 0;
    int end = 0;
};
VisibleColumns VisibleColumnsOf(const PictureRect& rect, const QImage& canvas);

// Whether anything of `rect` lands on the canvas.
bool IsVisible(const PictureRect& rect, const QImage& canvas);

// A shrink of pixels stored blue, green, red (3 bytes), or blue, green, red,
// unused (4 bytes: QImage::Format_RGB32's memory order) from a
// sourceWidth x sourceHeight picture into `rect` on the canvas
// (Format_RGB32), clipped to it. `rect` must be visible and no larger than the
// picture.
std::unique_ptr<AreaShrink> MakeCanvasShrink(int sourceWidth, int sourceHeight,
                                             const PictureRect& rect, QImage& canvas,
                                             int bytesPerPixel = 4);
