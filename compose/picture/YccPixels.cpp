// SPDX-License-Identifier: MIT
#include "compose/picture/YccPixels.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// libjpeg's terms (jdcolor.c), rounded as it rounds them: red and blue on
// their own, green from the sum of both chroma parts.
struct TermTables {
    // Red and blue terms fit 16 bits: red runs from -179 (sample 0) to 178 (sample 255), blue from
    // -227 to 225.
    std::array<std::int16_t, 256> redFromCr;
    std::array<std::int16_t, 256> blueFromCb;
    // Kept at 2^16 scale until setChroma has added both parts; shifting each on its own would
    // round twice and could end one off.
    std::array<std::int32_t, 256> greenFromCr;
    std::array<std::int32_t, 256> greenFromCb;

    TermTables()
    {
        for (int i = 0; i < 256; ++i) {
            const int c = i - 128;
            redFromCr[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>((91881 * c + 32768) >> 16);
            blueFromCb[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>((116130 * c + 32768) >> 16);
            greenFromCr[static_cast<std::size_t>(i)] = -46802 * c;
            // Only the Cb part carries the rounding 32768, so the sum holds it once: both samples
            // 0 give 5990656 + 2919680 = 8910336, and >> 16 makes that 135.
            greenFromCb[static_cast<std::size_t>(i)] = -22554 * c + 32768;
        }
    }
};

const TermTables& Terms()
{
    // Built on the first call and shared by every YccPixels after it; C++ makes threads that
    // arrive together wait for the one construction.
    static const TermTables tables;
    return tables;
}

std::uint8_t Clamp(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

void PutPixel(std::uint8_t* out, int y, int blue, int green, int red)
{
    out[0] = Clamp(y + blue);
    out[1] = Clamp(y + green);
    out[2] = Clamp(y + red);
    out[3] = 0xFF;
}

#if defined(__SSE2__)
// 16 pixels: luma plus the terms, clamped by the saturating pack, then woven
// into blue, green, red, 0xFF.
inline void PutSixteen(std::uint8_t* out, __m128i luma, __m128i blueLow, __m128i blueHigh,
                       __m128i greenLow, __m128i greenHigh, __m128i redLow, __m128i redHigh)
{
    const __m128i zero = _mm_setzero_si128();
    // Luma is widened to 16 bits so that sums from 0 - 227 to 255 + 225 fit; packus then cuts them
    // to 0..255, as Clamp does for a single pixel.
    const __m128i lumaLow = _mm_unpacklo_epi8(luma, zero);
    const __m128i lumaHigh = _mm_unpackhi_epi8(luma, zero);
    const __m128i blue =
        _mm_packus_epi16(_mm_add_epi16(lumaLow, blueLow), _mm_add_epi16(lumaHigh, blueHigh));
    const __m128i green =
        _mm_packus_epi16(_mm_add_epi16(lumaLow, greenLow), _mm_add_epi16(lumaHigh, greenHigh));
    const __m128i red =
        _mm_packus_epi16(_mm_add_epi16(lumaLow, redLow), _mm_add_epi16(lumaHigh, redHigh));
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    // Woven in two stages: bytes first, giving b0 g0 b1 g1 and r0 FF r1 FF, then 16-bit pairs,
    // giving b0 g0 r0 FF as one pixel. The low halves hold pixels 0 to 7, so the four stores come
    // out in picture order.
    const __m128i blueGreenLow = _mm_unpacklo_epi8(blue, green);
    const __m128i blueGreenHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i redOpaqueLow = _mm_unpacklo_epi8(red, opaque);
    const __m128i redOpaqueHigh = _mm_unpackhi_epi8(red, opaque);
    __m128i* to = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(blueGreenLow, redOpaqueLow));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(blueGreenLow, redOpaqueLow));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(blueGreenHigh, redOpaqueHigh));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(blueGreenHigh, redOpaqueHigh));
}

// Eight chroma samples' terms, libjpeg's rounding kept exactly with 16-bit
// factors: 1.772 is 2 - 0.228 and 1.402 is 1 + 0.402 (in units of 2^-16),
// and -0.71414 is -1 + 0.28586, each whole part added to the rounded rest.
void PutEightTerms(const std::uint8_t* blue, const std::uint8_t* red, std::int16_t* toBlue,
                   std::int16_t* toGreen, std::int16_t* toRed)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i centre = _mm_set1_epi16(128);
    const __m128i cb = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(blue)), zero), centre);
    const __m128i cr = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(red)), zero), centre);
    // Pairs (c, 2) times (factor, 16384): factor * c + 32768, the rounding half.
    const __m128i twos = _mm_set1_epi16(2);
    // Gives (factor * c + 32768) >> 16 for eight values. For c = -128 the blue factor gives
    // 1945344 >> 16 = 29, and the 2c added afterwards makes it -227, the table's own value for
    // sample 0.
    const auto rounded = [&](__m128i c, __m128i factors) {
        const __m128i low =
            _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(c, twos), factors), 16);
        const __m128i high =
            _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(c, twos), factors), 16);
        return _mm_packs_epi32(low, high);
    };
    // The mask keeps the negative factor's sign bits out of the upper half, where the 16384 sits;
    // the low half multiplies c, the upper half the 2.
    const __m128i blueFactors = _mm_set1_epi32((16384 << 16) | (-14942 & 0xFFFF));
    const __m128i redFactors = _mm_set1_epi32((16384 << 16) | 26345);
    const __m128i blueTerm = _mm_add_epi16(rounded(cb, blueFactors), _mm_add_epi16(cb, cb));
    const __m128i redTerm = _mm_add_epi16(rounded(cr, redFactors), cr);
    // Green: pairs (cb, cr) times (-22554, 18734), the half added after.
    const __m128i greenFactors = _mm_set1_epi32((18734 << 16) | (-22554 & 0xFFFF));
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i greenLow = _mm_srai_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(cb, cr), greenFactors), half), 16);
    const __m128i greenHigh = _mm_srai_epi32(
        _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(cb, cr), greenFactors), half), 16);
    // Taking cr off after the shift is exact, because whole multiples of 65536 pass through it
    // unchanged: 18734 - 65536 = -46802, the table's factor.
    const __m128i greenTerm = _mm_sub_epi16(_mm_packs_epi32(greenLow, greenHigh), cr);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(toBlue), blueTerm);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(toGreen), greenTerm);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(toRed), redTerm);
}

__m128i Load(const std::int16_t* terms)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms));
}

// Pixels from x on while 16 remain; returns where it stopped. With two
// pixels a sample, x must be even.
int ConvertSixteens(const std::uint8_t* luma, const std::int16_t* blue, const std::int16_t* green,
                    const std::int16_t* red, int chromaStep, int x, int end, std::uint8_t* out)
{
    // Stops short of `end` rather than reading or writing past it, leaving up to 15 pixels to the
    // caller.
    for (; x + 16 <= end; x += 16) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
        std::uint8_t* at = out + static_cast<std::ptrdiff_t>(x) * 4;
        if (chromaStep == 1) {
            PutSixteen(at, y, Load(blue + x), Load(blue + x + 8), Load(green + x),
                       Load(green + x + 8), Load(red + x), Load(red + x + 8));
        } else {
            // Eight terms cover 16 pixels, and unpacking a vector with itself doubles each: t0 t0
            // t1 t1. From an odd x, say 5, sample 2 would land on pixels 5 and 6 instead of 4 and
            // 5.
            const int sample = x / 2;
            const __m128i b = Load(blue + sample);
            const __m128i g = Load(green + sample);
            const __m128i r = Load(red + sample);
            PutSixteen(at, y, _mm_unpacklo_epi16(b, b), _mm_unpackhi_epi16(b, b),
                       _mm_unpacklo_epi16(g, g), _mm_unpackhi_epi16(g, g), _mm_unpacklo_epi16(r, r),
                       _mm_unpackhi_epi16(r, r));
        }
    }
    return x;
}
#endif

}  // namespace

// Each step must be at least 1, since pixel positions are divided by it. Planes with different
// steps get one term a pixel, which still suits the 16-pixel path in convert as long as luma is
// full.
YccPixels::YccPixels(int width, Steps steps, Kernel kernel)
    : steps_(steps), termStep_(steps.blue == steps.red ? steps.blue : 1)
{
#if defined(__SSE2__)
    sixteenAtATime_ =
        kernel == Kernel::Fastest && steps.luma == 1 && (termStep_ == 1 || termStep_ == 2);
#else
    sixteenAtATime_ = false;
    static_cast<void>(kernel);
#endif
    // Room for the last term and for a vector load that starts on it.
    const std::size_t terms = static_cast<std::size_t>(width / termStep_ + 1 + 8);
    toBlue_.assign(terms, 0);
    toGreen_.assign(terms, 0);
    toRed_.assign(terms, 0);
}

void YccPixels::setChroma(const std::uint8_t* blue, const std::uint8_t* red, Span columns)
{
    // Without this an empty range could still read a sample: with first and end 0 and two pixels a
    // term, (0 - 1) / 2 is 0, so term 0 would be filled.
    if (columns.end <= columns.first) return;
    const TermTables& tables = Terms();
    // Terms sit at their place in the whole row: columns [3, 10) at two pixels a sample fill terms
    // 1 to 4, and the others keep what they held.
    const int last = (columns.end - 1) / termStep_;
    int term = columns.first / termStep_;
#if defined(__SSE2__)
    // Equal steps make the term's index the sample's index, so eight samples can be loaded in a
    // row; unequal ones take the loop below. The bound keeps the loads from passing sample `last`.
    if (sixteenAtATime_ && steps_.blue == steps_.red) {
        for (; term + 8 <= last + 1; term += 8) {
            const std::size_t at = static_cast<std::size_t>(term);
            PutEightTerms(blue + term, red + term, &toBlue_[at], &toGreen_[at], &toRed_[at]);
        }
    }
#endif
    for (; term <= last; ++term) {
        const std::size_t at = static_cast<std::size_t>(term);
        // With blue at two pixels a sample and red at one, term 7 is pixel 7 and takes blue[3] and
        // red[7].
        const int pixel = term * termStep_;
        const std::uint8_t cb = blue[pixel / steps_.blue];
        const std::uint8_t cr = red[pixel / steps_.red];
        toBlue_[at] = tables.blueFromCb[cb];
        toGreen_[at] =
            static_cast<std::int16_t>((tables.greenFromCb[cb] + tables.greenFromCr[cr]) >> 16);
        toRed_[at] = tables.redFromCr[cr];
    }
}

void YccPixels::convert(const std::uint8_t* luma, Span columns, std::uint8_t* out) const
{
    int x = columns.first;
    const auto onePixel = [&](int at) {
        const std::size_t term = static_cast<std::size_t>(at / termStep_);
        PutPixel(out + static_cast<std::ptrdiff_t>(at) * 4, luma[at / steps_.luma], toBlue_[term],
                 toGreen_[term], toRed_[term]);
    };
#if defined(__SSE2__)
    if (sixteenAtATime_) {
        // Brings x onto a sample's first pixel, as ConvertSixteens needs. For columns [3, 40) at
        // two pixels a sample, pixel 3 is done here, 4 to 35 in two steps of 16, and 36 to 39 in
        // the loop below.
        if (x % termStep_ != 0 && x < columns.end) onePixel(x++);
        x = ConvertSixteens(luma, toBlue_.data(), toGreen_.data(), toRed_.data(), termStep_, x,
                            columns.end, out);
    }
#endif
    for (; x < columns.end; ++x) onePixel(x);
}
