// SPDX-License-Identifier: MIT
#include "compose/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// PNG's row filter "Up": each byte less the byte above it.
constexpr std::uint8_t FilterUp = 2;
// Capacity in bytes of the compressed output buffer, 262144. Each IDAT chunk written before the
// end of the stream is exactly this long; the final one may be shorter.
constexpr std::size_t ChunkData = 1 << 18;

// PNG stores its integers high byte first, so the bytes are shifted out by hand and the result is
// the same on any machine: 13 becomes 00 00 00 0D.
void PutBigEndian(QByteArray& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

void PutChunk(QByteArray& out, const char* type, const std::uint8_t* data, std::size_t size)
{
    // The length field counts the data alone, without the type or the checksum.
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    // Kept as an offset, not a pointer, because the appends below may reallocate `out`.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto* typed = reinterpret_cast<const Bytef*>(out.constData() + start);
    // The checksum covers type and data but not the length, hence size + 4: 17 bytes for the
    // 13-byte IHDR.
    PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(size + 4))));
}

// Turns one Format_RGB32 row into a filtered PNG row: the filter byte, then
// red, green and blue less those of the row above.
void FilterRow(const QRgb* row, const QRgb* above, int width, std::uint8_t* out)
{
    *out++ = FilterUp;
    for (int x = 0; x < width; ++x, out += 3) {
        const QRgb p = row[x];
        // The first row has nothing above it and PNG takes that as zeros, so its samples pass
        // through unchanged.
        const QRgb a = above != nullptr ? above[x] : 0;
        // The cast wraps modulo 256, as PNG filtering requires: 10 below 250 gives -240, stored as
        // 16, and a reader gets 250 + 16 = 266, again 10.
        out[0] = static_cast<std::uint8_t>(qRed(p) - qRed(a));
        out[1] = static_cast<std::uint8_t>(qGreen(p) - qGreen(a));
        out[2] = static_cast<std::uint8_t>(qBlue(p) - qBlue(a));
    }
}

// Holds one zlib stream for the whole picture, cut into IDAT chunks wherever the buffer fills, not
// at row or band edges. Call add() in row order, with `last` true on the final call only.
class Deflate {
public:
    explicit Deflate(int level)
    {
        if (deflateInit(&stream_, level) != Z_OK) throw std::runtime_error("deflateInit failed");
    }
    ~Deflate() { deflateEnd(&stream_); }
    // A copy would share zlib's internal state and point into the other object's buffer, and both
    // destructors would end the same stream.
    Deflate(const Deflate&) = delete;
    Deflate& operator=(const Deflate&) = delete;

    // Compresses `size` bytes, handing each full chunk of output to `out`
    // as an IDAT chunk.
    void add(const std::uint8_t* data, std::size_t size, bool last, QByteArray& out)
    {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        int status;
        // Runs until the input is used up and zlib holds back nothing for want of room; a full
        // buffer means more may be pending. The last call also goes on until the stream's end is
        // written.
        do {
            if (stream_.avail_out == 0) flush(out);
            status = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is let through: it only says that an extra turn, made because the buffer
            // was full, found nothing left to do.
            if (status == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
        } while (stream_.avail_in > 0 || stream_.avail_out == 0 ||
                 (last && status != Z_STREAM_END));
        if (last) flush(out);
    }

private:
    void flush(QByteArray& out)
    {
        const std::size_t used = buffer_.size() - stream_.avail_out;
        // Nothing is pending when the output ended exactly at a full buffer that was already
        // flushed; the check avoids an empty chunk.
        if (used > 0) PutChunk(out, "IDAT", buffer_.data(), used);
        stream_.next_out = buffer_.data();
        stream_.avail_out = static_cast<uInt>(buffer_.size());
    }

    // Must stay declared before stream_, whose initializer takes this buffer's address and size.
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(ChunkData);
    z_stream stream_ = [this] {
        z_stream s{};
        s.next_out = buffer_.data();
        s.avail_out = static_cast<uInt>(buffer_.size());
        return s;
    }();
};

}  // namespace

QByteArray EncodePng(const QImage& picture, int zlibLevel)
{
    // Both formats keep a pixel as a QRgb, which FilterRow reads directly; alpha is ignored.
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    QByteArray out;
    // A photo at level 1 keeps about two thirds of its raw size.
    out.reserve(static_cast<qsizetype>(width) * height * 2 + 1024);
    out.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t header[13];
    const auto put32 = [](std::uint8_t* at, std::uint32_t v) {
        at[0] = static_cast<std::uint8_t>(v >> 24);
        at[1] = static_cast<std::uint8_t>(v >> 16);
        at[2] = static_cast<std::uint8_t>(v >> 8);
        at[3] = static_cast<std::uint8_t>(v);
    };
    put32(header, static_cast<std::uint32_t>(width));
    put32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, a filter byte per row
    header[12] = 0;  // not interlaced
    PutChunk(out, "IHDR", header, sizeof header);

    Deflate deflate(zlibLevel);
    // Rows go to zlib a band at a time: fewer calls, no whole filtered copy.
    constexpr int BandRows = 16;
    // Three samples a pixel plus the filter byte: 3073 bytes for 1024 pixels.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
    std::vector<std::uint8_t> band(rowBytes * BandRows);
    for (int y = 0; y < height; y += BandRows) {
        const int rows = std::min(BandRows, height - y);
        for (int i = 0; i < rows; ++i) {
            const int row = y + i;
            // The row above comes from the picture, not the band, so a band's first row is still
            // filtered against the previous band's last.
            FilterRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(row)),
                      row > 0 ? reinterpret_cast<const QRgb*>(rgb.constScanLine(row - 1)) : nullptr,
                      width, band.data() + rowBytes * static_cast<std::size_t>(i));
        }
        // True for the bottom band only: with 40 rows the bands start at 0, 16 and 32, and 32 + 8
        // reaches the height.
        deflate.add(band.data(), rowBytes * static_cast<std::size_t>(rows), y + rows >= height,
                    out);
    }
    // Without rows the loop never runs, so the stream is ended here.
    if (height == 0) deflate.add(nullptr, 0, true, out);
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}
