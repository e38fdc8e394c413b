// SPDX-License-Identifier: MIT
#include "compose/picture/AreaShrink.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLET_AVX2_COMBINE 1
// A copy for AVX2 and one for any machine of the architecture, chosen when
// the program starts.
#define QUILLET_WITH_AVX2_COPY __attribute__((target_clones("avx2", "default")))
#else
#define QUILLET_WITH_AVX2_COPY
#endif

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
// turns them into vector multiplies; a weight known to fit 16 bits lets it
// take eight products from a pair of 16-bit multiplies, and sixteen in the
// copy for AVX2.
QUILLET_WITH_AVX2_COPY void AccumulateRow(std::uint32_t* sums, const std::uint8_t* row,
                                          std::uint16_t weight, int count)
{
    for (int i = 0; i < count; ++i) sums[i] += static_cast<std::uint32_t>(row[i]) * weight;
}

// The shares of two rows at once, for weights under 2^15: with SSE2 each
// pair of values is one signed 16-bit multiply-add (pmaddwd).
constexpr std::uint32_t MostPairedWeight = (1u << 15) - 1;

void AccumulateTwoRows(std::uint32_t* sums, const std::uint8_t* first, std::uint32_t firstWeight,
                       const std::uint8_t* second, std::uint32_t secondWeight, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_set1_epi32(static_cast<int>(firstWeight | secondWeight << 16));
    const auto add = [&](int at, __m128i pairs) {
        __m128i* to = reinterpret_cast<__m128i*>(sums + at);
        _mm_storeu_si128(to, _mm_add_epi32(_mm_loadu_si128(to), _mm_madd_epi16(pairs, weights)));
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i));
        const __m128i aLow = _mm_unpacklo_epi8(a, zero);
        const __m128i aHigh = _mm_unpackhi_epi8(a, zero);
        const __m128i bLow = _mm_unpacklo_epi8(b, zero);
        const __m128i bHigh = _mm_unpackhi_epi8(b, zero);
        add(i, _mm_unpacklo_epi16(aLow, bLow));
        add(i + 4, _mm_unpackhi_epi16(aLow, bLow));
        add(i + 8, _mm_unpacklo_epi16(aHigh, bHigh));
        add(i + 12, _mm_unpackhi_epi16(aHigh, bHigh));
    }
#endif
    for (; i < count; ++i)
        sums[i] += static_cast<std::uint32_t>(first[i]) * firstWeight +
                   static_cast<std::uint32_t>(second[i]) * secondWeight;
}

QUILLET_WITH_AVX2_COPY void StartRow(std::uint32_t* sums, const std::uint8_t* row,
                                     std::uint16_t weight, int count)
{
    for (int i = 0; i < count; ++i) sums[i] = static_cast<std::uint32_t>(row[i]) * weight;
}

// The column sums of one output row weighted into its output pixels, each
// rounded once. Channels and Taps are the pixel's value count and the taps
// per output pixel, 0 when only known at run time (then `channels` and
// `tapCount` give them). Known counts let the compiler keep every sum in a
// register and unroll the taps.
template <int Channels, int Taps>
void CombineColumns(const std::uint32_t* sums, const std::vector<std::int32_t>& tapFirst,
                    const std::uint32_t* weights, int shift, std::uint16_t* out,
                    int channels = Channels, int tapCount = Taps)
{
    constexpr int MostChannels = 8;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const int count = Channels > 0 ? Channels : channels;
    const int taps = Taps > 0 ? Taps : tapCount;
    for (const std::int32_t first : tapFirst) {
        std::uint64_t total[Channels > 0 ? Channels : MostChannels];
        for (int c = 0; c < count; ++c) total[c] = half;
        const std::uint32_t* pixel = sums + static_cast<std::ptrdiff_t>(first) * count;
        for (int t = 0; t < taps; ++t, pixel += count) {
            const std::uint64_t weight = weights[t];
            for (int c = 0; c < count; ++c) total[c] += pixel[c] * weight;
        }
        weights += taps;
        for (int c = 0; c < count; ++c) *out++ = static_cast<std::uint16_t>(total[c] >> shift);
    }
}

#if defined(__SSE2__)
// The same for three or four values a pixel, two 64-bit sums to a register:
// one multiply takes the even values of a pixel, one the odd. Three values
// are read and written as four: the fourth read is the next pixel's first or
// the zeros past the sums, the fourth written is overwritten by the next
// pixel or lands in the room kept after the output.
template <int Channels, int Taps>
void CombineFours(const std::uint32_t* sums, const std::int32_t* tapFirst, std::size_t pixels,
                  const std::uint32_t* weights, int shift, std::uint16_t* out)
{
    const __m128i half = _mm_set1_epi64x(std::int64_t{1} << (shift - 1));
    const __m128i by = _mm_cvtsi32_si128(shift);
    for (std::size_t x = 0; x < pixels; ++x) {
        const std::int32_t first = tapFirst[x];
        __m128i even = half;
        __m128i odd = half;
        const std::uint32_t* pixel = sums + static_cast<std::ptrdiff_t>(first) * Channels;
        for (int t = 0; t < Taps; ++t, pixel += Channels) {
            const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
            const __m128i weight = _mm_set1_epi32(static_cast<int>(weights[t]));
            even = _mm_add_epi64(even, _mm_mul_epu32(values, weight));
            odd = _mm_add_epi64(odd, _mm_mul_epu32(_mm_srli_epi64(values, 32), weight));
        }
        weights += Taps;
        // Each sum now fits 16 bits: 32-bit lanes v0 v1 v2 v3, then their low halves.
        const __m128i lanes =
            _mm_or_si128(_mm_srl_epi64(even, by), _mm_slli_epi64(_mm_srl_epi64(odd, by), 32));
        const __m128i low = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0x08), 0x08);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(low, 0x08));
        out += Channels;
    }
}
#endif

#if defined(__SSE2__)
// CombineColumns for one value a pixel (a plane). A pixel's taps are
// neighbouring sums, so four at a time are read with their weights, the
// lanes past the taps masked off (they read the zeros kept after the sums
// and the weights), and multiplied in pairs into 64-bit lanes.
template <int Taps>
void CombineOnes(const std::uint32_t* sums, const std::int32_t* tapFirst, std::size_t pixels,
                 const std::uint32_t* weights, int shift, std::uint16_t* out)
{
    static_assert(Taps >= 1 && Taps <= 8, "up to two reads of four");
    constexpr int Reads = (Taps + 3) / 4;
    const auto lane = [](int i) { return i < Taps ? -1 : 0; };
    const __m128i kept[2] = {_mm_set_epi32(lane(3), lane(2), lane(1), lane(0)),
                             _mm_set_epi32(lane(7), lane(6), lane(5), lane(4))};
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    for (std::size_t x = 0; x < pixels; ++x, weights += Taps) {
        const std::uint32_t* pixel = sums + tapFirst[x];
        __m128i total = _mm_setzero_si128();
        for (int r = 0; r < Reads; ++r) {
            const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + 4 * r));
            const __m128i weight = _mm_and_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4 * r)), kept[r]);
            total = _mm_add_epi64(total, _mm_mul_epu32(values, weight));
            total = _mm_add_epi64(
                total, _mm_mul_epu32(_mm_srli_epi64(values, 32), _mm_srli_epi64(weight, 32)));
        }
        total = _mm_add_epi64(total, _mm_unpackhi_epi64(total, total));
        std::uint64_t sum;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&sum), total);
        out[x] = static_cast<std::uint16_t>((sum + half) >> shift);
    }
}
#endif

#if defined(QUILLET_AVX2_COMBINE)
// CombineFours for two output pixels at once, on machines with AVX2: each
// 256-bit register holds both pixels' sums, so every multiply does the work
// of two. An odd last pixel goes through CombineFours.
template <int Channels, int Taps>
__attribute__((target("avx2"))) void CombineFoursByTwos(const std::uint32_t* sums,
                                                        const std::int32_t* tapFirst,
                                                        std::size_t pixels,
                                                        const std::uint32_t* weights, int shift,
                                                        std::uint16_t* out)
{
    const __m256i half = _mm256_set1_epi64x(std::int64_t{1} << (shift - 1));
    const __m128i by = _mm_cvtsi32_si128(shift);
    std::size_t x = 0;
    for (; x + 2 <= pixels; x += 2, weights += 2 * Taps, out += 2 * Channels) {
        __m256i even = half;
        __m256i odd = half;
        const std::uint32_t* left = sums + static_cast<std::ptrdiff_t>(tapFirst[x]) * Channels;
        const std::uint32_t* right = sums + static_cast<std::ptrdiff_t>(tapFirst[x + 1]) * Channels;
        for (int t = 0; t < Taps; ++t) {
            const __m256i values = _mm256_inserti128_si256(
                _mm256_castsi128_si256(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + t * Channels))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + t * Channels)), 1);
            __m256i weight;
            if constexpr (Taps <= 4) {
                // Both pixels' weights are in one read; each tap's pair is
                // spread over its pixel's half in one permute.
                const __m256i both = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
                weight = _mm256_permutevar8x32_epi32(
                    both, _mm256_set_epi32(Taps + t, Taps + t, Taps + t, Taps + t, t, t, t, t));
            } else {
                weight = _mm256_set_m128i(_mm_set1_epi32(static_cast<int>(weights[Taps + t])),
                                          _mm_set1_epi32(static_cast<int>(weights[t])));
            }
            even = _mm256_add_epi64(even, _mm256_mul_epu32(values, weight));
            odd = _mm256_add_epi64(odd, _mm256_mul_epu32(_mm256_srli_epi64(values, 32), weight));
        }
        // Each sum now fits 16 bits: 32-bit lanes v0 v1 v2 v3 of each pixel,
        // packed to their low halves and the two pixels' put side by side.
        const __m256i lanes = _mm256_or_si256(_mm256_srl_epi64(even, by),
                                              _mm256_slli_epi64(_mm256_srl_epi64(odd, by), 32));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(lanes, lanes), 0x08);
        const __m128i both = _mm256_castsi256_si128(packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), both);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + Channels), _mm_srli_si128(both, 8));
    }
    if (x < pixels) CombineFours<Channels, Taps>(sums, tapFirst + x, 1, weights, shift, out);
}

// The weighted sums of up to four taps in each half of a 256-bit register
// (the lanes past the taps masked off), each half's total in its low lane.
__attribute__((target("avx2"))) inline __m256i HalfTotals(__m256i values, __m256i weights,
                                                          __m256i kept)
{
    const __m256i weight = _mm256_and_si256(weights, kept);
    const __m256i both = _mm256_add_epi64(
        _mm256_mul_epu32(values, weight),
        _mm256_mul_epu32(_mm256_srli_epi64(values, 32), _mm256_srli_epi64(weight, 32)));
    return _mm256_add_epi64(both, _mm256_unpackhi_epi64(both, both));
}

// CombineOnes with 256-bit registers: up to four taps, two output pixels
// at once, each in its half; five to eight, a pixel's taps in one read.
template <int Taps>
__attribute__((target("avx2"))) void CombineOnesWide(const std::uint32_t* sums,
                                                     const std::int32_t* tapFirst,
                                                     std::size_t pixels,
                                                     const std::uint32_t* weights, int shift,
                                                     std::uint16_t* out)
{
    static_assert(Taps >= 1 && Taps <= 8, "one read of eight");
    constexpr bool Pairs = Taps <= 4;
    int lanes[8];
    for (int i = 0; i < 8; ++i) lanes[i] = (Pairs ? i % 4 : i) < Taps ? -1 : 0;
    const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    std::size_t x = 0;
    if constexpr (Pairs) {
        for (; x + 2 <= pixels; x += 2, weights += 2 * Taps) {
            const __m256i values = _mm256_inserti128_si256(
                _mm256_castsi128_si256(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + tapFirst[x]))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + tapFirst[x + 1])), 1);
            const __m256i weight = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + Taps)), 1);
            const __m256i total = HalfTotals(values, weight, kept);
            out[x] = static_cast<std::uint16_t>(
                (static_cast<std::uint64_t>(_mm256_extract_epi64(total, 0)) + half) >> shift);
            out[x + 1] = static_cast<std::uint16_t>(
                (static_cast<std::uint64_t>(_mm256_extract_epi64(total, 2)) + half) >> shift);
        }
        if (x < pixels) CombineOnes<Taps>(sums, tapFirst + x, pixels - x, weights, shift, out + x);
    } else {
        for (; x < pixels; ++x, weights += Taps) {
            const __m256i total =
                HalfTotals(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + tapFirst[x])),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights)), kept);
            out[x] = static_cast<std::uint16_t>(
                (static_cast<std::uint64_t>(_mm256_extract_epi64(total, 0)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(total, 2)) + half) >>
                shift);
        }
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// CombineColumns with the counts of the common cases known to the compiler:
// one value (a plane) or three or four (pixels), up to 8 taps (shrinking by
// up to 7 times).
template <int Channels, int Taps = 8>
void CombineColumnsOf(const std::uint32_t* sums, const std::vector<std::int32_t>& tapFirst,
                      const std::uint32_t* weights, int tapCount, int shift, std::uint16_t* out)
{
    if constexpr (Taps == 0) {
        CombineColumns<Channels, 0>(sums, tapFirst, weights, shift, out, Channels, tapCount);
    } else {
        if (tapCount != Taps)
            CombineColumnsOf<Channels, Taps - 1>(sums, tapFirst, weights, tapCount, shift, out);
#if defined(__SSE2__)
        else if constexpr (Channels == 3 || Channels == 4) {
#if defined(QUILLET_AVX2_COMBINE)
            if (HasAvx2()) {
                CombineFoursByTwos<Channels, Taps>(sums, tapFirst.data(), tapFirst.size(), weights,
                                                   shift, out);
                return;
            }
#endif
            CombineFours<Channels, Taps>(sums, tapFirst.data(), tapFirst.size(), weights, shift,
                                         out);
        } else if constexpr (Channels == 1) {
#if defined(QUILLET_AVX2_COMBINE)
            if (HasAvx2()) {
                CombineOnesWide<Taps>(sums, tapFirst.data(), tapFirst.size(), weights, shift, out);
                return;
            }
#endif
            CombineOnes<Taps>(sums, tapFirst.data(), tapFirst.size(), weights, shift, out);
        }
#endif
        else
            CombineColumns<Channels, Taps>(sums, tapFirst, weights, shift, out);
    }
}

}  // namespace

AreaShrink::AreaShrink(ShrinkAxis across, ShrinkAxis down, int channels, Span columns, Span rows,
                       int fractionBits, RowSink sink)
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
    columns.first = std::clamp(columns.first, 0, outputWidth);
    columns.end = std::clamp(columns.end, columns.first, outputWidth);
    visibleColumns_ = columns.end - columns.first;
    outputRows_.first = std::clamp(rows.first, 0, outputHeight_);
    outputRows_.end = std::clamp(rows.end, outputRows_.first, outputHeight_);

    // Columns: source pixel i spans [i * size * ow, (i + 1) * size * ow) and
    // output pixel x spans [x * extent, (x + 1) * extent) on a common grid.
    // Each column's covered pixels with a weight, from its first to its last.
    struct Tap {
        std::int64_t source;
        std::uint32_t weight;
    };
    std::vector<std::vector<Tap>> columnTaps(static_cast<std::size_t>(visibleColumns_));
    {
        const std::int64_t span = across.extent;
        const std::int64_t step = std::int64_t{across.pixelSize} * outputWidth;
        std::int64_t firstSource = across.sourcePixels;
        std::int64_t endSource = 0;
        for (int x = columns.first; x < columns.end; ++x) {
            std::vector<Tap>& taps = columnTaps[static_cast<std::size_t>(x - columns.first)];
            const std::int64_t start = x * span;
            const std::int64_t end = start + span;
            for (std::int64_t i = start / step; i * step < end && i < across.sourcePixels; ++i) {
                const std::int64_t from = std::max(i * step, start) - start;
                const std::int64_t to = std::min((i + 1) * step, end) - start;
                const std::int64_t weight = CumulativeWeight(to, span, ColumnWeightBits) -
                                            CumulativeWeight(from, span, ColumnWeightBits);
                if (weight > 0 || !taps.empty())
                    taps.push_back({i, static_cast<std::uint32_t>(weight)});
            }
            while (!taps.empty() && taps.back().weight == 0) taps.pop_back();
            if (taps.empty()) continue;
            firstSource = std::min(firstSource, taps.front().source);
            endSource = std::max(endSource, taps.back().source + 1);
            tapCount_ = std::max(tapCount_, static_cast<int>(taps.size()));
        }
        if (endSource > firstSource)
            sourceColumns_ = {static_cast<int>(firstSource), static_cast<int>(endSource)};
        tapFirst_.reserve(columnTaps.size());
        tapWeights_.assign(columnTaps.size() * static_cast<std::size_t>(tapCount_), 0);
        for (std::size_t x = 0; x < columnTaps.size(); ++x) {
            const std::vector<Tap>& taps = columnTaps[x];
            tapFirst_.push_back(
                taps.empty() ? 0 : static_cast<std::int32_t>(taps.front().source - firstSource));
            std::uint32_t* weights = tapWeights_.data() + x * static_cast<std::size_t>(tapCount_);
            for (std::size_t t = 0; t < taps.size(); ++t) weights[t] = taps[t].weight;
        }
    }

    // Rows, on the same kind of grid; as size * oh <= extent a source row
    // reaches at most two output rows. Rows past the extent reach none.
    {
        const std::int64_t span = down.extent;
        const std::int64_t step = std::int64_t{down.pixelSize} * outputHeight_;
        const std::size_t rowCount = static_cast<std::size_t>(sourceHeight_);
        rowWeightHere_.assign(rowCount, 0);
        rowWeightNext_.assign(rowCount, 0);
        rowOutput_.assign(rowCount, outputHeight_);
        for (std::size_t r = 0; r < rowCount; ++r) {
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
            const bool reachesWindow = (showsRow(rowOutput_[r]) && rowWeightHere_[r] > 0) ||
                                       (showsRow(rowOutput_[r] + 1) && rowWeightNext_[r] > 0);
            if (reachesWindow && visibleColumns_ > 0) {
                if (sourceRows_.end == 0) sourceRows_.first = static_cast<int>(r);
                sourceRows_.end = static_cast<int>(r) + 1;
            }
        }
    }

    const int readColumns = sourceColumns_.end - sourceColumns_.first;
    // Zeros past the sums and the weights for the combines' whole reads.
    accumulated_.assign(static_cast<std::size_t>(readColumns + tapCount_) * channels + 8, 0);
    tapWeights_.resize(tapWeights_.size() + 8, 0);
    finished_.resize(static_cast<std::size_t>(visibleColumns_) * channels + 1);
}

void AreaShrink::addRows(const std::uint8_t* const* rows, int count)
{
    for (int i = 0; i < count; ++i) addOneRow(rows[i]);
    addKeptRow();
}

void AreaShrink::addOneRow(const std::uint8_t* row)
{
    if (sourceRow_ >= sourceHeight_) return;
    const std::size_t r = static_cast<std::size_t>(sourceRow_++);
    const int y = rowOutput_[r];
    // Rows that reach neither a shown output row nor the start of one.
    if (y >= outputHeight_ || !(showsRow(y) || showsRow(y + 1))) return;
    const std::uint8_t* read = row + static_cast<std::ptrdiff_t>(sourceColumns_.first) * channels_;
    if (showsRow(y)) accumulate(read, rowWeightHere_[r]);

    // The output row is complete once the next source row starts a new one;
    // this row's share of that new one then starts its sums.
    const bool lastSourceRow = sourceRow_ == sourceHeight_;
    if (!lastSourceRow && rowOutput_[r + 1] == y) return;
    if (showsRow(y)) finishOutputRow(y);
    if (showsRow(y + 1)) StartRow(accumulated_.data(), read, rowWeightNext_[r], readValues());
}

void AreaShrink::accumulate(const std::uint8_t* read, std::uint16_t weight)
{
    if (keptRow_ != nullptr && weight <= MostPairedWeight && keptWeight_ <= MostPairedWeight) {
        AccumulateTwoRows(accumulated_.data(), keptRow_, keptWeight_, read, weight, readValues());
        keptRow_ = nullptr;
        return;
    }
    addKeptRow();
    keptRow_ = read;
    keptWeight_ = weight;
}

void AreaShrink::addKeptRow()
{
    if (keptRow_ == nullptr) return;
    AccumulateRow(accumulated_.data(), keptRow_, keptWeight_, readValues());
    keptRow_ = nullptr;
}

void AreaShrink::finishOutputRow(int y)
{
    addKeptRow();
    const int shift = RowWeightBits + ColumnWeightBits - fractionBits_;
    const std::uint32_t* sums = accumulated_.data();
    const std::uint32_t* weights = tapWeights_.data();
    std::uint16_t* out = finished_.data();
    switch (channels_) {
        case 1:
            CombineColumnsOf<1>(sums, tapFirst_, weights, tapCount_, shift, out);
            break;
        case 3:
            CombineColumnsOf<3>(sums, tapFirst_, weights, tapCount_, shift, out);
            break;
        case 4:
            CombineColumnsOf<4>(sums, tapFirst_, weights, tapCount_, shift, out);
            break;
        default:
            CombineColumns<0, 0>(sums, tapFirst_, weights, shift, out, channels_, tapCount_);
            break;
    }
    sink_(y, finished_.data());
}
