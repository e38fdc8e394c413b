// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

constexpr int WallCanvasWidth = 1024;
constexpr int WallCanvasHeight = 768;

// Where the picture lands on the wallpaper canvas and the size it is
// stretched to; whatever falls outside the canvas is clipped.
struct PictureRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const PictureRect& a, const PictureRect& b)
    {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    }
};

// Fits a w x h picture onto the canvas: large pictures to the canvas height
// (left-aligned), tall ones to the height and centred, wide ones to the width
// and centred, small ones unscaled and centred.
PictureRect PlacePicture(std::int32_t w, std::int32_t h);

// Fills a canvasWidth x canvasHeight canvas with a w x h picture keeping its
// proportions: scaled to cover the whole canvas and centred, so the overflow
// on one axis is cropped evenly (the odd pixel on the right or bottom).
PictureRect CoverPicture(std::int32_t w, std::int32_t h, std::int32_t canvasWidth,
                         std::int32_t canvasHeight);
