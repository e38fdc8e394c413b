// SPDX-License-Identifier: MIT
#include "compose/picture/FastPng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compose/picture/Adler32.h"
#include "compose/picture/RunDeflate.h"

namespace {

// PNG's row filter "Up": each byte less the byte above it.
constexpr std::uint8_t FilterUp = 2;
// About this many filtered bytes make one deflate block: its own codes
// follow the picture's changes, and its header's cost stays negligible.
constexpr std::size_t BlockBytes = 1 << 17;
// The most bytes of one IDAT chunk.
constexpr std::size_t ChunkData = 1 << 18;

void PutBigEndian(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

bool PutChunk(const FileSink& sink, const char* type, const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(size));
    std::copy(type, type + 4, head + 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::uint8_t tail[4];
    PutBigEndian(tail, static_cast<std::uint32_t>(crc));
    return sink(reinterpret_cast<const char*>(head), 8) &&
           (size == 0 || sink(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))) &&
           sink(reinterpret_cast<const char*>(tail), 4);
}

bool PutChunks(const FileSink& sink, const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at < size; at += ChunkData)
        if (!PutChunk(sink, "IDAT", data + at, std::min(ChunkData, size - at))) return false;
    return true;
}

// The signature, the header chunk and the zlib stream's header.
bool PutHead(const FileSink& sink, int width, int height)
{
    std::uint8_t header[13];
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // a filter byte per row
    header[12] = 0;  // not interlaced
    // zlib's header: deflate with a 32 KB window, fastest compression level.
    const std::uint8_t zlibHeader[2] = {0x78, 0x01};
    return sink("\x89PNG\r\n\x1a\n", 8) && PutChunk(sink, "IHDR", header, sizeof header) &&
           PutChunk(sink, "IDAT", zlibHeader, 2);
}

// The zlib stream's checksum of the filtered rows, and the end chunk.
bool PutTail(const FileSink& sink, uLong adler)
{
    std::uint8_t trailer[4];
    PutBigEndian(trailer, static_cast<std::uint32_t>(adler));
    return PutChunk(sink, "IDAT", trailer, 4) && PutChunk(sink, "IEND", nullptr, 0);
}

// One Format_RGB32 row as a filtered PNG row: the filter byte, then red,
// green and blue less those of the row above (the first row's above is 0).
// `out` has room for two bytes past the row, which the row after it (or
// nothing) overwrites.
void FilterRow(const QRgb* row, const QRgb* above, int width, std::uint8_t* out)
{
    *out++ = FilterUp;
    int x = 0;
#if defined(__SSE2__)
    // Four pixels' differences at once (bytes wrap as the filter's do). Each
    // pixel's blue, green, red, unused turned to red, green, blue by
    // reversing its bytes and dropping the last; two pixels then make six
    // bytes of one 64-bit lane, and each lane is stored whole, its two
    // bytes past them overwritten by the next.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowPixel = _mm_set_epi32(0, -1, 0, -1);
    for (; x + 4 <= width; x += 4, out += 12) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i before =
            above != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x)) : zero;
        const __m128i difference = _mm_sub_epi8(here, before);
        const __m128i swapped =
            _mm_or_si128(_mm_slli_epi16(difference, 8), _mm_srli_epi16(difference, 8));
        const __m128i reversed = _mm_shufflehi_epi16(_mm_shufflelo_epi16(swapped, 0xB1), 0xB1);
        const __m128i rgb = _mm_srli_epi32(reversed, 8);
        const __m128i lanes = _mm_or_si128(_mm_and_si128(rgb, lowPixel),
                                           _mm_srli_epi64(_mm_andnot_si128(lowPixel, rgb), 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), lanes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6), _mm_srli_si128(lanes, 8));
    }
#endif
    for (; x < width; ++x, out += 3) {
        const QRgb p = row[x];
        const QRgb a = above != nullptr ? above[x] : 0;
        out[0] = static_cast<std::uint8_t>(qRed(p) - qRed(a));
        out[1] = static_cast<std::uint8_t>(qGreen(p) - qGreen(a));
        out[2] = static_cast<std::uint8_t>(qBlue(p) - qBlue(a));
    }
}

}  // namespace

FastPngRows::FastPngRows(int width, int height, FileSink sink)
    : sink_(std::move(sink)),
      width_(width),
      rowBytes_(static_cast<std::size_t>(width) * 3 + 1),
      bandRows_(static_cast<int>(std::max<std::size_t>(1, BlockBytes / rowBytes_))),
      band_(rowBytes_ * static_cast<std::size_t>(bandRows_) + 2),
      sinkOk_(PutHead(sink_, width, height))
{
}

void FastPngRows::addRow(const QRgb* row, const QRgb* above)
{
    if (!sinkOk_) return;
    FilterRow(row, above, width_, band_.data() + rowBytes_ * static_cast<std::size_t>(rowsInBand_));
    if (++rowsInBand_ == bandRows_) compressBand();
}

void FastPngRows::compressBand()
{
    const std::size_t size = rowBytes_ * static_cast<std::size_t>(rowsInBand_);
    rowsInBand_ = 0;
    if (size == 0) return;
    adler_ = Adler32(static_cast<std::uint32_t>(adler_), band_.data(), size);
    deflate_.addBlock(band_.data(), size);
    sinkOk_ = PutChunks(sink_, deflate_.data(), deflate_.size());
    deflate_.clearBytes();
}

bool FastPngRows::finish()
{
    if (sinkOk_) compressBand();
    if (!sinkOk_) return false;
    deflate_.finish();
    sinkOk_ = PutChunks(sink_, deflate_.data(), deflate_.size()) && PutTail(sink_, adler_);
    deflate_.clearBytes();
    return sinkOk_;
}
