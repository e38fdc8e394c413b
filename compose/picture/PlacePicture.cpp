// SPDX-License-Identifier: MIT
#include "compose/picture/PlacePicture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The scaled side is the integer times the double scale, formed with a 64-bit
// mantissa and only then truncated: 385 x 770 must give 383, where a product
// rounded to double would give 384.
std::int32_t ScaledSide(std::int32_t side, double scale)
{
    static_assert(std::numeric_limits<long double>::digits >= 64,
                  "the scaled side needs a 64-bit product");
    const long double product = static_cast<long double>(side) * static_cast<long double>(scale);
    return static_cast<std::int32_t>(std::trunc(product));
}

}  // namespace

PictureRect PlacePicture(std::int32_t w, std::int32_t h)
{
    constexpr std::int32_t W = WallCanvasWidth;
    constexpr std::int32_t H = WallCanvasHeight;

    if (w >= W && h >= H) {
        const double scale = static_cast<double>(H) / h;
        return {0, 0, ScaledSide(w, scale), H};
    }
    if (w < W && h > H) {
        const double scale = static_cast<double>(H) / h;
        const std::int32_t width = ScaledSide(w, scale);
        return {(W - width) / 2, 0, width, H};
    }
    if (w > W && h < H) {
        const double scale = static_cast<double>(W) / w;
        const std::int32_t height = ScaledSide(h, scale);
        return {0, (H - height) / 2, W, height};
    }
    return {(W - w) / 2, (H - h) / 2, w, h};
}

PictureRect CoverPicture(std::int32_t w, std::int32_t h, std::int32_t canvasWidth,
                         std::int32_t canvasHeight)
{
    // A picture hundreds of millions of pixels wide and one high would
    // overflow its covering side; beyond this only its middle shows anyway.
    constexpr std::int64_t MostSide = std::numeric_limits<std::int32_t>::max() / 2;
    const std::int64_t W = canvasWidth;
    const std::int64_t H = canvasHeight;
    // Wider than the canvas (w / h >= W / H): the height fills it, the width
    // overflows; the rounded side is never short of the canvas.
    if (std::int64_t{w} * H >= std::int64_t{h} * W) {
        const auto width = static_cast<std::int32_t>(
            std::min<std::int64_t>((std::int64_t{w} * H + h / 2) / h, MostSide));
        return {-((width - canvasWidth) / 2), 0, width, canvasHeight};
    }
    const auto height = static_cast<std::int32_t>(
        std::min<std::int64_t>((std::int64_t{h} * W + w / 2) / w, MostSide));
    return {0, -((height - canvasHeight) / 2), canvasWidth, height};
}
