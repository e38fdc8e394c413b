// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "compose/picture/AreaShrink.h"

// JPEG's Y, Cb and Cr samples to whole pixels in libjpeg's own fixed point,
// each sample repeated over the pixels it covers across (`steps`: pixels a
// sample of each plane covers, Y, Cb, Cr). The pixels are 4 bytes each in
// QImage::Format_RGB32's memory order (blue, green, red, 0xFF), byte for byte
// what libjpeg gives for the same file without smooth chroma.
//
// The terms a chroma sample adds to each colour are found once per chroma
// row (setChroma) and serve every picture row that shares it (convert). The
// common layouts (full luma, both chroma planes alike at one or two pixels a
// sample) are converted 16 pixels at a time.
class YccPixels {
public:
    // The two ways to add the terms: the vector instructions of the machine
    // where it has them, or one pixel at a time; the same bytes either way.
    enum class Kernel { Fastest, OnePixelAtATime };

    struct Steps {
        int luma = 1;
        int blue = 1;
        int red = 1;
    };
    YccPixels(int width, Steps steps, Kernel kernel = Kernel::Fastest);

    // The chroma row the next rows share, for the pixels in `columns`.
    void setChroma(const std::uint8_t* blue, const std::uint8_t* red, Span columns);
    // One picture row, pixels [columns.first, columns.end) at their place in
    // `out` (4 bytes a pixel from pixel 0); columns as given to setChroma.
    void convert(const std::uint8_t* luma, Span columns, std::uint8_t* out) const;

private:
    Steps steps_;
    // Pixels one term covers: a chroma sample's when both planes are alike,
    // else one pixel's.
    int termStep_;
    bool sixteenAtATime_;
    // Per term, what it adds to blue, green and red.
    std::vector<std::int16_t> toBlue_;
    std::vector<std::int16_t> toGreen_;
    std::vector<std::int16_t> toRed_;
};
