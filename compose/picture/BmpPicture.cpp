// SPDX-License-Identifier: MIT
#include "compose/picture/BmpPicture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compose/picture/BandPipeline.h"
#include "compose/picture/CanvasShrink.h"
#include "compose/picture/PictureError.h"
#include "compose/picture/PictureFile.h"
#include "compose/picture/PlacePicture.h"
#include "compose/picture/QtPicture.h"
#include "util/FileErrors.h"

namespace {

QString NotValid(const QString& path)
{
    return QStringLiteral("Bitmap image is not valid (%1)").arg(path);
}

// Reads `count` bytes at `offset`; false when the file holds fewer.
bool ReadAt(int fd, void* to, qint64 count, qint64 offset)
{
    auto* out = static_cast<char*>(to);
    while (count > 0) {
        const ssize_t got = ::pread(fd, out, static_cast<std::size_t>(count), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        count -= got;
        offset += got;
    }
    return true;
}

constexpr int BandRows = 32;
constexpr int RingSlots = 4;

std::uint32_t Le32(const uchar* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint16_t Le16(const uchar* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The layout of an uncompressed 24- or 32-bit bitmap with the common
// 40-byte header, whose rows can be read straight from the file.
struct PlainLayout {
    int width = 0;
    int height = 0;         // rows, always positive
    bool topDown = false;   // a negative header height stores the top row first
    int bytesPerPixel = 0;  // 3 or 4
    qint64 rowBytes = 0;    // padded to 4 bytes
    qint64 dataOffset = 0;
};

// Recognises the layouts that Qt's BMP reader accepts and reads as plain
// blue, green, red rows (with the same header checks), when all their rows
// are in the file. Anything else, damaged files included, is left to Qt's
// reader, which holds the whole picture but knows every variant.
bool ReadPlainLayout(int fd, PlainLayout& layout)
{
    uchar header[54];
    struct stat info {};
    if (!ReadAt(fd, header, sizeof header, 0) || ::fstat(fd, &info) != 0) return false;
    const std::uint32_t dataOffset = Le32(header + 10);                        // bfOffBits
    const std::uint32_t infoSize = Le32(header + 14);                          // biSize
    const std::int32_t width = static_cast<std::int32_t>(Le32(header + 18));   // biWidth
    const std::int32_t height = static_cast<std::int32_t>(Le32(header + 22));  // biHeight
    const std::uint16_t planes = Le16(header + 26);                            // biPlanes
    const std::uint16_t bitCount = Le16(header + 28);                          // biBitCount
    const std::uint32_t compression = Le32(header + 30);  // biCompression, 0 = BI_RGB
    if (header[0] != 'B' || header[1] != 'M' || infoSize != 40 || planes != 1 || compression != 0 ||
        (bitCount != 24 && bitCount != 32))
        return false;
    if (width <= 0 || height == 0 || height == INT32_MIN ||
        std::uint64_t(width) * std::uint64_t(std::abs(height)) > 16384u * 16384u)
        return false;
    layout.width = width;
    layout.height = std::abs(height);
    layout.topDown = height < 0;
    layout.bytesPerPixel = bitCount / 8;
    layout.rowBytes = (qint64{width} * bitCount + 31) / 32 * 4;
    layout.dataOffset = dataOffset;
    return dataOffset >= sizeof header &&
           layout.dataOffset + layout.rowBytes * layout.height <= info.st_size;
}

// Streams the rows from the file into the shrink, a band at a time, the
// second thread shrinking while this one reads. Bottom-up files are read
// from their end.
void DrawPlain(const QString& path, int fd, const PlainLayout& layout,
               const PictureTargets& targets)
{
    TargetFills fills(layout.width, layout.height, targets, layout.bytesPerPixel);
    if (!fills.anyVisible()) return;

    const std::size_t bandBytes = static_cast<std::size_t>(layout.rowBytes) * BandRows;
    std::vector<uchar> memory(bandBytes * RingSlots);
    int rowsInSlot[RingSlots] = {};
    int rowsRead = 0;
    bool readFailed = false;
    RunBandPipeline(
        RingSlots,
        [&](int slot) {
            const int count = std::min(BandRows, layout.height - rowsRead);
            if (count <= 0) return false;
            // The band's top row, counted from the top of the picture.
            const int top = rowsRead;
            const int firstStored = layout.topDown ? top : layout.height - top - count;
            uchar* band = memory.data() + bandBytes * static_cast<std::size_t>(slot);
            const qint64 bytes = layout.rowBytes * count;
            if (!ReadAt(fd, band, bytes, layout.dataOffset + layout.rowBytes * firstStored)) {
                readFailed = true;
                return false;
            }
            rowsInSlot[slot] = count;
            rowsRead += count;
            return true;
        },
        [&](int slot) {
            const uchar* band = memory.data() + bandBytes * static_cast<std::size_t>(slot);
            const int count = rowsInSlot[slot];
            for (int i = 0; i < count; ++i) {
                const int stored = layout.topDown ? i : count - 1 - i;
                fills.addRow(band + layout.rowBytes * stored);
            }
        });
    // The file shrank while it was read.
    if (readFailed) throw PictureError(NotValid(path));
    fills.finish();
}

// The two fillings a picture is decoded over. The first is one a decoded
// pixel is least likely to hold: 0 for an opaque pixel, whose alpha byte is
// 0xFF; 0xFF for an index, past a palette of fewer than 256 colours.
enum class Filling { First, Second };

uchar FillingByte(Filling filling, QImage::Format format)
{
    const uchar first = QImage::toPixelFormat(format).bitsPerPixel() <= 8 ? 0xFF : 0x00;
    return filling == Filling::First ? first : static_cast<uchar>(~first);
}

// Decodes the file from its start into a picture whose bytes were all the
// `filling` beforehand. Qt's reader writes only the pixels the file defines:
// rows past the end of a short file, and the pixels a run-length encoding
// skips or never reaches, keep what the memory held.
QImage DecodeOver(const QString& path, int fd, Filling filling)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0))
        throw PictureError(CannotOpenFile(path));
    QImageReader reader(&file, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The reader reports a top-down file's height as the header has it, negative.
    const QSize size(reader.size().width(), std::abs(reader.size().height()));
    const QImage::Format format = reader.imageFormat();
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid)
        throw PictureError(NotValid(path));
    // Qt's own limit, which it checks only when it allocates the picture.
    const int limitMegabytes = QImageReader::allocationLimit();
    const qint64 bytes =
        qint64{size.width()} * size.height() * QImage::toPixelFormat(format).bitsPerPixel() / 8;
    if (limitMegabytes > 0 && bytes > qint64{limitMegabytes} << 20)
        throw PictureError(NotValid(path));

    QImage picture(size, format);
    if (picture.isNull()) throw PictureError(NotValid(path));
    std::memset(picture.bits(), FillingByte(filling, format),
                static_cast<std::size_t>(picture.sizeInBytes()));
    const uchar* const prepared = picture.constBits();
    // A picture the reader allocated afresh would hold leftover memory.
    if (!reader.read(&picture) || picture.constBits() != prepared)
        throw PictureError(NotValid(path));
    return picture;
}

bool SamePixel(const uchar* a, const uchar* b, int x, int depth)
{
    if (depth == 1) return ((a[x >> 3] ^ b[x >> 3]) & (0x80 >> (x & 7))) == 0;
    const int bytes = depth / 8;
    return std::memcmp(a + x * bytes, b + x * bytes, static_cast<std::size_t>(bytes)) == 0;
}

// Whether some pixel still holds the filling it was decoded over, which
// may mean the file did not define it.
bool AnyPixelHolds(const QImage& picture, uchar fill)
{
    const int depth = picture.depth();
    const std::size_t width = static_cast<std::size_t>(picture.width());
    const std::vector<uchar> filled(static_cast<std::size_t>(picture.bytesPerLine()), fill);
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        if (depth == 8) {
            if (std::memchr(row, fill, width) != nullptr) return true;
        } else if (depth == 32) {
            const quint32 filledPixel = 0x01010101u * fill;
            const auto* pixels = reinterpret_cast<const quint32*>(row);
            if (std::find(pixels, pixels + width, filledPixel) != pixels + width) return true;
        } else {
            for (int x = 0; x < picture.width(); ++x)
                if (SamePixel(row, filled.data(), x, depth)) return true;
        }
    }
    return false;
}

void DrawThroughQt(const QString& path, int fd, const PictureTargets& targets)
{
    const QtWarningsMuted muted;
    // Decoded over two different fillings, a pixel the file defines comes out
    // the same both times; the others differ, and show black like the canvas
    // beneath, never what the memory held before. When no pixel holds the
    // first filling, as in nearly every intact file, the file defined them
    // all and one decode is enough.
    const QImage first = DecodeOver(path, fd, Filling::First);
    const QImage second = AnyPixelHolds(first, FillingByte(Filling::First, first.format()))
                              ? DecodeOver(path, fd, Filling::Second)
                              : first;
    // Someone may have rewritten the file between the two reads.
    if (second.size() != first.size() || second.format() != first.format())
        throw PictureError(NotValid(path));

    // An alpha channel is ignored, as the desktop's own bitmap drawing does:
    // ARGB32 rows are read as they are, other layouts become RGB32.
    QImage picture =
        first.format() == QImage::Format_RGB32 || first.format() == QImage::Format_ARGB32
            ? first
            : first.convertToFormat(QImage::Format_RGB32);
    if (second.constBits() != first.constBits()) {
        const int depth = first.depth();
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* a = first.constScanLine(y);
            const uchar* b = second.constScanLine(y);
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if (!SamePixel(a, b, x, depth)) row[x] = qRgb(0, 0, 0);
        }
    }

    TargetFills fills(picture.width(), picture.height(), targets);
    for (int y = 0; y < picture.height(); ++y) fills.addRow(picture.constScanLine(y));
    fills.finish();
}

}  // namespace

void DrawBmpFile(const QString& path, const PictureTargets& targets)
{
    const PictureFileDescriptor file(path);
    PlainLayout layout;
    if (ReadPlainLayout(file.get(), layout))
        DrawPlain(path, file.get(), layout, targets);
    else
        DrawThroughQt(path, file.get(), targets);
}

void DrawBmpFile(const QString& path, QImage& canvas)
{
    DrawBmpFile(path, {{&canvas, PictureFit::Wallpaper}});
}
