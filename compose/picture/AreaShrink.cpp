// SPDX-License-Identifier: MIT
#include "compose/picture/AreaShrink.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

constexpr int RowWeightBits = 15;     // a row weight fits 16 bits, so the sums fit 32
constexpr int ColumnWeightBits = 16;  // row sum x column weight fits 64 bits

// The position t (0..span) inside one output pixel of `span` units, as a
// rounded fraction of 2^bits. A pixel's weights are differences of these, so
// they telescope to exactly 2^bits.
std::int64_t CumulativeWeight(std::int64_t t, std::int64_t span, int bits)
{
    return ((t << bits) + span / 2) / span;
}

// uint8 x uint16 -> uint32 products: kept in their own loop so the compiler
// turns them into vector multiplies.
void AccumulateRow(std::uint32_t* sums, const std::uint8_t* row, std::uint32_t weight, int count)
{
    for (int i = 0; i < count; ++i) sums[i] += static_cast<std::uint32_t>(row[i]) * weight;
}

void StartRow(std::uint32_t* sums, const std::uint8_t* row, std::uint32_t weight, int count)
{
    for (int i = 0; i < count; ++i) sums[i] = static_cast<std::uint32_t>(row[i]) * weight;
}

// The column sums of one output row weighted into its output pixels, each
// rounded once. Channels is the pixel's value count, 0 when only known at run
// time (then `channels` gives it).
template <int Channels, typename Tap>
void CombineColumns(const std::uint32_t* sums, const std::vector<std::int32_t>& tapBegin,
                    const std::vector<Tap>& taps, int shift, std::uint16_t* out,
                    int channels = Channels)
{
    constexpr int MostChannels = 8;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const int count = Channels > 0 ? Channels : channels;
    for (std::size_t x = 0; x + 1 < tapBegin.size(); ++x) {
        std::uint64_t total[Channels > 0 ? Channels : MostChannels];
        for (int c = 0; c < count; ++c) total[c] = half;
        const Tap* end = taps.data() + tapBegin[x + 1];
        for (const Tap* t = taps.data() + tapBegin[x]; t != end; ++t) {
            const std::uint32_t* pixel = sums + t->sourceOffset;
            for (int c = 0; c < count; ++c) total[c] += std::uint64_t{pixel[c]} * t->weight;
        }
        for (int c = 0; c < count; ++c) *out++ = static_cast<std::uint16_t>(total[c] >> shift);
    }
}

}  // namespace

AreaShrink::AreaShrink(ShrinkAxis across, ShrinkAxis down, int channels, int firstColumn,
                       int endColumn, int fractionBits, RowSink sink)
    : sourceHeight_(down.sourcePixels),
      outputHeight_(down.outputPixels),
      channels_(channels),
      fractionBits_(fractionBits),
      sink_(std::move(sink))
{
    for (ShrinkAxis* axis : {&across, &down}) {
        if (axis->extent == 0) axis->extent = axis->sourcePixels * axis->pixelSize;
        if (axis->sourcePixels < 1 || axis->outputPixels < 1 || axis->pixelSize < 1 ||
            std::int64_t{axis->pixelSize} * axis->outputPixels > axis->extent ||
            axis->extent > std::int64_t{axis->sourcePixels} * axis->pixelSize)
            throw std::invalid_argument("AreaShrink: unsupported sizes");
    }
    if (channels < 1 || channels > 8 || fractionBits < 0 || fractionBits > 8)
        throw std::invalid_argument("AreaShrink: unsupported layout");
    const int outputWidth = across.outputPixels;
    firstColumn = std::clamp(firstColumn, 0, outputWidth);
    endColumn = std::clamp(endColumn, firstColumn, outputWidth);
    visibleColumns_ = endColumn - firstColumn;

    // Columns: source pixel i spans [i * size * ow, (i + 1) * size * ow) and
    // output pixel x spans [x * extent, (x + 1) * extent) on a common grid.
    {
        const std::int64_t span = across.extent;
        const std::int64_t step = std::int64_t{across.pixelSize} * outputWidth;
        tapBegin_.reserve(static_cast<std::size_t>(visibleColumns_) + 1);
        for (int x = firstColumn; x < endColumn; ++x) {
            tapBegin_.push_back(static_cast<std::int32_t>(columnTaps_.size()));
            const std::int64_t start = x * span;
            const std::int64_t end = start + span;
            for (std::int64_t i = start / step; i * step < end && i < across.sourcePixels; ++i) {
                const std::int64_t from = std::max(i * step, start) - start;
                const std::int64_t to = std::min((i + 1) * step, end) - start;
                const std::int64_t weight = CumulativeWeight(to, span, ColumnWeightBits) -
                                            CumulativeWeight(from, span, ColumnWeightBits);
                if (weight > 0)
                    columnTaps_.push_back({static_cast<std::int32_t>(i * channels),
                                           static_cast<std::uint32_t>(weight)});
                usedSourceColumns_ =
                    static_cast<int>(std::max<std::int64_t>(usedSourceColumns_, i + 1));
            }
        }
        tapBegin_.push_back(static_cast<std::int32_t>(columnTaps_.size()));
    }

    // Rows, on the same kind of grid; as size * oh <= extent a source row
    // reaches at most two output rows. Rows past the extent reach none.
    {
        const std::int64_t span = down.extent;
        const std::int64_t step = std::int64_t{down.pixelSize} * outputHeight_;
        const std::size_t rows = static_cast<std::size_t>(sourceHeight_);
        rowWeightHere_.assign(rows, 0);
        rowWeightNext_.assign(rows, 0);
        rowOutput_.assign(rows, outputHeight_);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::int64_t begin = static_cast<std::int64_t>(r) * step;
            const std::int64_t y = begin / span;
            if (y >= outputHeight_) break;
            const std::int64_t from = begin - y * span;
            const std::int64_t to = from + step;
            rowOutput_[r] = static_cast<std::int32_t>(y);
            if (to <= span) {
                rowWeightHere_[r] =
                    static_cast<std::uint16_t>(CumulativeWeight(to, span, RowWeightBits) -
                                               CumulativeWeight(from, span, RowWeightBits));
            } else {
                rowWeightHere_[r] = static_cast<std::uint16_t>(
                    (1 << RowWeightBits) - CumulativeWeight(from, span, RowWeightBits));
                if (y + 1 < outputHeight_)
                    rowWeightNext_[r] = static_cast<std::uint16_t>(
                        CumulativeWeight(to - span, span, RowWeightBits));
            }
        }
    }

    accumulated_.assign(static_cast<std::size_t>(usedSourceColumns_) * channels, 0);
    finished_.resize(static_cast<std::size_t>(visibleColumns_) * channels);
}

void AreaShrink::addRow(const std::uint8_t* row)
{
    if (sourceRow_ >= sourceHeight_) return;
    const std::size_t r = static_cast<std::size_t>(sourceRow_++);
    if (rowOutput_[r] >= outputHeight_) return;
    const int count = usedSourceColumns_ * channels_;
    AccumulateRow(accumulated_.data(), row, rowWeightHere_[r], count);

    // The output row is complete once the next source row starts a new one;
    // this row's share of that new one then starts its sums.
    const bool lastSourceRow = sourceRow_ == sourceHeight_;
    if (!lastSourceRow && rowOutput_[r + 1] == rowOutput_[r]) return;
    finishOutputRow();
    StartRow(accumulated_.data(), row, rowWeightNext_[r], count);
}

void AreaShrink::finishOutputRow()
{
    const int shift = RowWeightBits + ColumnWeightBits - fractionBits_;
    switch (channels_) {
        case 1:
            CombineColumns<1>(accumulated_.data(), tapBegin_, columnTaps_, shift, finished_.data());
            break;
        case 3:
            CombineColumns<3>(accumulated_.data(), tapBegin_, columnTaps_, shift, finished_.data());
            break;
        case 4:
            CombineColumns<4>(accumulated_.data(), tapBegin_, columnTaps_, shift, finished_.data());
            break;
        default:
            CombineColumns<0>(accumulated_.data(), tapBegin_, columnTaps_, shift, finished_.data(),
                              channels_);
            break;
    }
    if (outputRow_ < outputHeight_) sink_(outputRow_++, finished_.data());
}
