// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Shrinks a picture that arrives one row at a time with an area-averaging
// (box) filter: every output pixel is the mean of the source area it covers,
// partly covered source pixels counting with their covered fraction.
//
// Rows hold `channels` interleaved 8-bit values per pixel. Only the output
// window's columns and rows are computed (the rest is clipped away), and
// source columns and rows that reach none of them are never read:
// sourceColumns() and sourceRows() tell which are, so that a caller need not
// produce the others at all.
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
// Pixels [first, end) along one axis.
struct Span {
    int first = 0;
    int end = 0;
};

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

    // Only the output pixels in `columns` x `rows` reach the sink; the spans
    // are clipped to the output.
    AreaShrink(ShrinkAxis across, ShrinkAxis down, int channels, Span columns, Span rows,
               int fractionBits, RowSink sink);

    // The source columns and rows the output window is made of; empty when
    // the window is.
    Span sourceColumns() const { return sourceColumns_; }
    Span sourceRows() const { return sourceRows_; }

    // Adds the next source row, the whole width of it; rows come top to
    // bottom, down.sourcePixels of them.
    void addRow(const std::uint8_t* row) { addRows(&row, 1); }
    // Adds the next `count` source rows at once, which lets two rows of the
    // same output row be added in one pass; the rows are read before it
    // returns and not after.
    void addRows(const std::uint8_t* const* rows, int count);

private:
    bool showsRow(int y) const { return y >= outputRows_.first && y < outputRows_.end; }
    // The values of a row the shrink reads.
    int readValues() const { return (sourceColumns_.end - sourceColumns_.first) * channels_; }
    void addOneRow(const std::uint8_t* row);
    // Adds a row's share to the current output row's sums, keeping it
    // until a second share comes to add both in one pass.
    void accumulate(const std::uint8_t* read, std::uint16_t weight);
    void addKeptRow();
    void finishOutputRow(int y);

    int sourceHeight_;
    int outputHeight_;
    int channels_;
    int visibleColumns_;
    int fractionBits_;
    Span sourceColumns_;
    Span sourceRows_;
    Span outputRows_;
    RowSink sink_;

    // Each visible output column covers tapCount_ neighbouring source pixels
    // from tapFirst_[x] (counted from sourceColumns_.first), with the weights
    // tapWeights_[x * tapCount_ ...] in units of 2^-16; a column that covers
    // fewer has weights of 0 at its end. One tap count for all keeps the
    // combine a loop without branches.
    int tapCount_ = 0;
    std::vector<std::int32_t> tapFirst_;
    std::vector<std::uint32_t> tapWeights_;

    // Row coverage: weights in units of 2^-15 of each source row to the
    // output row it starts in and to the next one.
    std::vector<std::uint16_t> rowWeightHere_;
    std::vector<std::uint16_t> rowWeightNext_;
    std::vector<std::int32_t> rowOutput_;

    int sourceRow_ = 0;
    // A share accumulate() keeps, or none.
    const std::uint8_t* keptRow_ = nullptr;
    std::uint16_t keptWeight_ = 0;
    // The current output row, per value of the source columns read, and
    // tapCount_ pixels of zeros beyond them for the padded taps.
    std::vector<std::uint32_t> accumulated_;
    std::vector<std::uint16_t> finished_;
};
