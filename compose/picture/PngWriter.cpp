// SPDX-License-Identifier: MIT
#include "compose/picture/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <stdexcept>
#include <vector>

namespace {

// PNG's row filter "Up": each byte less the byte above it.
constexpr std::uint8_t FilterUp = 2;
// Rows handed to zlib at a time, and the most bytes of one IDAT chunk.
constexpr int BandRows = 16;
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

// One Format_RGB32 row as a filtered PNG row: the filter byte, then red,
// green and blue less those of the row above.
void FilterRow(const QRgb* row, const QRgb* above, int width, std::uint8_t* out)
{
    *out++ = FilterUp;
    if (above == nullptr) {
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = static_cast<std::uint8_t>(qRed(row[x]));
            out[1] = static_cast<std::uint8_t>(qGreen(row[x]));
            out[2] = static_cast<std::uint8_t>(qBlue(row[x]));
        }
        return;
    }
    for (int x = 0; x < width; ++x, out += 3) {
        const QRgb p = row[x];
        const QRgb a = above[x];
        out[0] = static_cast<std::uint8_t>(qRed(p) - qRed(a));
        out[1] = static_cast<std::uint8_t>(qGreen(p) - qGreen(a));
        out[2] = static_cast<std::uint8_t>(qBlue(p) - qBlue(a));
    }
}

// Rows [first, end) filtered and compressed as raw deflate data. A part
// that is not the last ends on a byte boundary with an empty stored block
// (a sync flush), so the next part's blocks can follow it in one stream.
// `output` receives the compressed bytes in pieces of at most ChunkData.
struct CompressedPart {
    uLong adler = adler32(0, nullptr, 0);
    uLong length = 0;
};

CompressedPart CompressRows(const QImage& picture, int first, int end, bool last,
                            PngCompression compression,
                            const std::function<bool(const std::uint8_t*, std::size_t)>& output)
{
    z_stream stream{};
    if (deflateInit2(&stream, compression.level, Z_DEFLATED, -15, 8,
                     compression.runsOnly ? Z_RLE : Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    const int width = picture.width();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
    std::vector<std::uint8_t> band(rowBytes * BandRows);
    std::vector<std::uint8_t> out(ChunkData);
    CompressedPart part;
    bool ok = true;
    for (int y = first; ok && (y < end || y == first); y += BandRows) {
        const int rows = std::max(0, std::min(BandRows, end - y));
        for (int i = 0; i < rows; ++i) {
            const int row = y + i;
            FilterRow(
                reinterpret_cast<const QRgb*>(picture.constScanLine(row)),
                row > 0 ? reinterpret_cast<const QRgb*>(picture.constScanLine(row - 1)) : nullptr,
                width, band.data() + rowBytes * static_cast<std::size_t>(i));
        }
        const std::size_t size = rowBytes * static_cast<std::size_t>(rows);
        part.adler = adler32(part.adler, band.data(), static_cast<uInt>(size));
        part.length += size;
        const bool lastBand = y + BandRows >= end;
        const int flush = !lastBand ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        stream.next_in = band.data();
        stream.avail_in = static_cast<uInt>(size);
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            if (deflate(&stream, flush) == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            const std::size_t produced = out.size() - stream.avail_out;
            if (produced > 0 && !output(out.data(), produced)) ok = false;
        } while (ok && stream.avail_out == 0);
        if (lastBand) break;
    }
    deflateEnd(&stream);
    if (!ok) throw std::runtime_error("PNG compression failed");
    return part;
}

}  // namespace

bool WritePng(const QImage& picture, const FileSink& sink, PngCompression compression)
{
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    const int height = rgb.height();
    std::uint8_t header[13];
    PutBigEndian(header, static_cast<std::uint32_t>(rgb.width()));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // a filter byte per row
    header[12] = 0;  // not interlaced
    if (!sink("\x89PNG\r\n\x1a\n", 8) || !PutChunk(sink, "IHDR", header, sizeof header))
        return false;

    // The lower half compresses on a second thread into memory, the upper
    // half on this one straight into IDAT chunks; a picture of a few rows
    // is one part.
    const int split = height >= 2 * BandRows ? height / 2 : height;
    std::vector<std::uint8_t> lower;
    // Room for the half uncompressed: its pages are only touched as the
    // compressed bytes arrive, and it never moves while it fills.
    lower.reserve(static_cast<std::size_t>(height - split) * (std::size_t(rgb.width()) * 3 + 1) +
                  ChunkData);
    std::future<CompressedPart> lowerPart;
    if (split < height)
        lowerPart = std::async(std::launch::async, [&] {
            return CompressRows(rgb, split, height, true, compression,
                                [&lower](const std::uint8_t* data, std::size_t size) {
                                    lower.insert(lower.end(), data, data + size);
                                    return true;
                                });
        });
    // zlib's header: deflate with a 32 KB window, fastest compression level.
    const std::uint8_t zlibHeader[2] = {0x78, 0x01};
    bool sinkOk = PutChunk(sink, "IDAT", zlibHeader, 2);
    CompressedPart upper;
    try {
        upper = CompressRows(rgb, 0, split, split == height, compression,
                             [&](const std::uint8_t* data, std::size_t size) {
                                 sinkOk = sinkOk && PutChunk(sink, "IDAT", data, size);
                                 return sinkOk;
                             });
    } catch (...) {
        if (lowerPart.valid()) lowerPart.wait();
        if (!sinkOk) return false;
        throw;
    }
    uLong adler = upper.adler;
    if (lowerPart.valid()) {
        const CompressedPart part = lowerPart.get();
        adler = adler32_combine(upper.adler, part.adler, static_cast<z_off_t>(part.length));
        for (std::size_t at = 0; sinkOk && at < lower.size(); at += ChunkData)
            sinkOk =
                PutChunk(sink, "IDAT", lower.data() + at, std::min(ChunkData, lower.size() - at));
    }
    std::uint8_t trailer[4];
    PutBigEndian(trailer, static_cast<std::uint32_t>(adler));
    return sinkOk && PutChunk(sink, "IDAT", trailer, 4) && PutChunk(sink, "IEND", nullptr, 0);
}

QByteArray EncodePng(const QImage& picture, PngCompression compression)
{
    QByteArray out;
    WritePng(
        picture,
        [&out](const char* data, qsizetype size) {
            out.append(data, size);
            return true;
        },
        compression);
    return out;
}
