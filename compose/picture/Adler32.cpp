// SPDX-License-Identifier: MIT
#include "compose/picture/Adler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t Modulus = 65521;
// The most bytes before the sums must be reduced to stay within 32 bits
// (zlib's NMAX), in whole 16-byte steps.
constexpr std::size_t MostBeforeReducing = 5552 / 16 * 16;

#if defined(__SSE2__)
std::uint32_t LanesSum(__m128i lanes)
{
    const __m128i pairs = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0x4E));
    return static_cast<std::uint32_t>(
        _mm_cvtsi128_si32(_mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, 0xB1))));
}
#endif

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = adler & 0xFFFF;
    std::uint32_t weighted = adler >> 16;
#if defined(__SSE2__)
    // Over 16 bytes b0..b15: sum grows by their total, weighted by 16 times
    // the sum before them plus 16 b0 + 15 b1 + ... + 1 b15.
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (size >= 16) {
        const std::size_t chunk = std::min(size / 16 * 16, MostBeforeReducing);
        __m128i totals = zero;         // the bytes' totals so far
        __m128i earlierTotals = zero;  // each step's totals before it, added up
        __m128i weights = zero;
        for (std::size_t at = 0; at < chunk; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            earlierTotals = _mm_add_epi32(earlierTotals, totals);
            totals = _mm_add_epi32(totals, _mm_sad_epu8(bytes, zero));
            weights = _mm_add_epi32(
                weights,
                _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstWeights),
                              _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), lastWeights)));
        }
        const std::uint64_t steps = chunk / 16;
        weighted = static_cast<std::uint32_t>(
            (weighted + 16 * (steps * sum + LanesSum(earlierTotals)) + LanesSum(weights)) %
            Modulus);
        sum = (sum + LanesSum(totals)) % Modulus;
        data += chunk;
        size -= chunk;
    }
#endif
    while (size > 0) {
        const std::size_t chunk = std::min(size, MostBeforeReducing);
        for (std::size_t at = 0; at < chunk; ++at) {
            sum += data[at];
            weighted += sum;
        }
        sum %= Modulus;
        weighted %= Modulus;
        data += chunk;
        size -= chunk;
    }
    return weighted << 16 | sum;
}
