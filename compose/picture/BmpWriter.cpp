// SPDX-License-Identifier: MIT
#include "compose/picture/BmpWriter.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t PixelsPerMetre = 3780;  // 96 pixels per inch
// About this many bytes of rows go to the sink at a time.
constexpr std::uint32_t PartBytes = 64 * 1024;

// BMP fields are little-endian whatever the host is.
char* Put16(char* at, std::uint16_t value)
{
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
    return at + 2;
}

char* Put32(char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return at + 4;
}

std::uint32_t RowBytes(std::uint32_t width) { return (width * 3 + 3) & ~3U; }

// One row of 0xAARRGGBB pixels as blue, green, red bytes. The output is the
// last step before the file is written, with nothing else left to run beside
// it, so it goes four pixels (three words) at a time where the host stores
// words little-endian, as BMP does.
void PackRow(const std::uint32_t* source, unsigned char* row, std::uint32_t width)
{
    std::uint32_t x = 0;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        for (; x + 4 <= width; x += 4) {
            const std::uint32_t p0 = source[x];
            const std::uint32_t p1 = source[x + 1];
            const std::uint32_t p2 = source[x + 2];
            const std::uint32_t p3 = source[x + 3];
            const std::uint32_t words[3] = {(p0 & 0xFFFFFF) | (p1 << 24),
                                            ((p1 >> 8) & 0xFFFF) | (p2 << 16),
                                            ((p2 >> 16) & 0xFF) | (p3 << 8)};
            std::memcpy(row + 3 * x, words, sizeof words);
        }
    }
    for (; x < width; ++x) {
        const std::uint32_t pixel = source[x];
        row[3 * x] = static_cast<unsigned char>(pixel);
        row[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
        row[3 * x + 2] = static_cast<unsigned char>(pixel >> 16);
    }
}

}  // namespace

qsizetype Bmp24FileSize(int width, int height)
{
    return static_cast<qsizetype>(FileHeaderSize + InfoHeaderSize) +
           static_cast<qsizetype>(RowBytes(static_cast<std::uint32_t>(width))) * height;
}

QByteArray EncodeBmp24(const QImage& image)
{
    QByteArray bytes;
    bytes.reserve(Bmp24FileSize(image.width(), image.height()));
    WriteBmp24(image, [&bytes](const char* data, qsizetype size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

bool WriteBmp24(const QImage& image, const FileSink& sink)
{
    // Shares the data when the picture is already RGB32, as the canvas is.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto width = static_cast<std::uint32_t>(rgb.width());
    const auto height = static_cast<std::uint32_t>(rgb.height());
    const std::uint32_t rowBytes = RowBytes(width);
    const std::uint32_t pixelBytes = rowBytes * height;
    const std::uint32_t offset = FileHeaderSize + InfoHeaderSize;

    char header[FileHeaderSize + InfoHeaderSize];
    char* at = header;
    // BITMAPFILEHEADER
    at = Put16(at, 0x4D42);               // bfType: "BM"
    at = Put32(at, offset + pixelBytes);  // bfSize: whole file in bytes
    at = Put16(at, 0);                    // bfReserved1
    at = Put16(at, 0);                    // bfReserved2
    at = Put32(at, offset);               // bfOffBits: start of the pixel rows
    // BITMAPINFOHEADER
    at = Put32(at, InfoHeaderSize);  // biSize: size of this header
    at = Put32(at, width);           // biWidth
    at = Put32(at, height);          // biHeight: positive, so rows run bottom-up
    at = Put16(at, 1);               // biPlanes: always 1
    at = Put16(at, 24);              // biBitCount: blue, green, red bytes per pixel
    at = Put32(at, 0);               // biCompression: BI_RGB, uncompressed
    at = Put32(at, pixelBytes);      // biSizeImage: padded rows times height
    at = Put32(at, PixelsPerMetre);  // biXPelsPerMeter
    at = Put32(at, PixelsPerMetre);  // biYPelsPerMeter
    at = Put32(at, 0);               // biClrUsed: no palette
    at = Put32(at, 0);               // biClrImportant: all colours matter
    if (!sink(header, sizeof header)) return false;

    // The bytes that pad a row to a multiple of 4 are zero.
    const std::uint32_t partRows = std::max<std::uint32_t>(1, PartBytes / std::max(rowBytes, 1u));
    std::vector<char> part(static_cast<std::size_t>(std::min(partRows, height)) * rowBytes, 0);
    for (std::uint32_t y = 0; y < height; y += partRows) {
        const std::uint32_t rows = std::min(partRows, height - y);
        for (std::uint32_t i = 0; i < rows; ++i) {
            const auto* source = reinterpret_cast<const std::uint32_t*>(
                rgb.constScanLine(static_cast<int>(height - 1 - (y + i))));
            PackRow(source, reinterpret_cast<unsigned char*>(part.data()) + i * rowBytes, width);
        }
        if (!sink(part.data(), static_cast<qsizetype>(rows) * rowBytes)) return false;
    }
    return true;
}
