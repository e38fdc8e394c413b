// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Shrinks a picture that arrives one row at a time with an area-averaging
// (box) filter: every output pixel is the mean of the source area it covers,
// partly covered source pixels counting with their covered fraction.
//
// Rows hold `channels` interleaved 8-bit values per pixel. Only the output
// columns [firstColumn, endColumn) are computed (the rest is clipped away),
// and source columns that reach none of them are never read.
//
// Rounding: the coverage weights are fixed-point fractions of 2^15 (rows) and
// 2^16 (columns) whose cumulative sums are rounded, so the weights of every
// output pixel add up exactly to 1. The weighted sum is rounded once, to the
// nearest multiple of 2^-fractionBits, halves upwards. Hence a uniform picture
// stays exactly uniform, a 2 x 2 block averages to exactly (a+b+c+d+2)/4 and a
// picture kept at its size comes out unchanged.
//
// A subsampled plane (the chroma of a JPEG) is shrunk onto the grid of the
// full picture: each of its pixels covers `pixelSize` units of an axis whose
// output covers `extent` units, so the half pixel a plane of odd size has
// beyond the picture's edge counts for nothing.
//
// It never enlarges: each output side must be at most the source side.
struct ShrinkAxis {
    int sourcePixels = 0;
    int outputPixels = 0;
    int pixelSize = 1;  // units one source pixel covers
    int extent = 0;     // units the whole output covers; 0: sourcePixels * pixelSize
};

class AreaShrink {
public:
    // Receives one finished output row: (endColumn - firstColumn) * channels
    // values, each the average in units of 2^-fractionBits.
    using RowSink = std::function<void(int outputRow, const std::uint16_t* values)>;

    AreaShrink(ShrinkAxis across, ShrinkAxis down, int channels, int firstColumn, int endColumn,
               int fractionBits, RowSink sink);
    AreaShrink(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight, int channels,
               int firstColumn, int endColumn, int fractionBits, RowSink sink)
        : AreaShrink({sourceWidth, outputWidth}, {sourceHeight, outputHeight}, channels,
                     firstColumn, endColumn, fractionBits, std::move(sink))
    {
    }

    // Adds the next source row; rows come top to bottom, down.sourcePixels of them.
    void addRow(const std::uint8_t* row);

private:
    struct ColumnTap {
        std::int32_t sourceOffset;  // first value of the source pixel in the row
        std::uint32_t weight;       // covered fraction, in units of 2^-16
    };

    void finishOutputRow();

    int sourceHeight_;
    int outputHeight_;
    int channels_;
    int visibleColumns_;
    int fractionBits_;
    int usedSourceColumns_ = 0;
    RowSink sink_;

    // Per visible output column: its taps are columnTaps_[tapBegin_[x] .. tapBegin_[x + 1]).
    std::vector<std::int32_t> tapBegin_;
    std::vector<ColumnTap> columnTaps_;

    // Row coverage: weights in units of 2^-15 of each source row to the
    // output row it starts in and to the next one.
    std::vector<std::uint16_t> rowWeightHere_;
    std::vector<std::uint16_t> rowWeightNext_;
    std::vector<std::int32_t> rowOutput_;

    int sourceRow_ = 0;
    int outputRow_ = 0;
    std::vector<std::uint32_t> accumulated_;  // current output row, per source value
    std::vector<std::uint16_t> finished_;
};
