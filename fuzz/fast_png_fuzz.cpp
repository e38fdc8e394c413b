// SPDX-License-Identifier: MIT
// The monitor pictures' PNG encoder on any pixels: the file it writes
// inflates with zlib (checksums included) to exactly the filtered rows of
// the picture, and Qt's PNG reader gives back every pixel.
#include <zlib.h>

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "compose/picture/FastPng.h"

namespace {

std::uint32_t BigEndian(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// The first two bytes choose the width, the third how often the rows repeat
// down the picture (once, or for an eighth of its values 1 to 1024 times, up
// to 768 KB of rows: pictures of several deflate blocks and chunks, with
// long runs where rows repeat); the rest are the pixels' red, green and
// blue, row by row.
QImage PictureOf(const std::uint8_t* data, std::size_t size)
{
    if (size < 6) return {};
    constexpr std::size_t MostRowBytes = 3 << 18;
    const int width = 1 + (data[0] | data[1] << 8) % 1024;
    const int repeat = data[2] < 224 ? 1 : 1 << ((data[2] - 224) % 11);
    const std::uint8_t* bytes = data + 3;
    const std::size_t pixels = (size - 3) / 3;
    const int rows = static_cast<int>(std::max<std::size_t>(1, pixels / width));
    const auto most =
        static_cast<int>(std::max<std::size_t>(1, MostRowBytes / (std::size_t(width) * 3 + 1)));
    const int height = std::min(rows * repeat, std::max(rows, most));
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = bytes + 3 * ((std::size_t(y % rows) * width + x) % pixels);
            picture.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    return picture;
}

// The IDAT stream inflated by zlib, or a finding.
std::vector<unsigned char> Inflated(const QByteArray& png, std::size_t expected)
{
    QByteArray stream;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const std::uint32_t size = BigEndian(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT") stream += png.mid(at + 8, size);
        at += 12 + size;
    }
    std::vector<unsigned char> raw(expected + 1);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(stream.constData()),
                   static_cast<uLong>(stream.size())) != Z_OK ||
        rawSize != expected)
        Broken("zlib cannot inflate the picture");
    raw.resize(rawSize);
    return raw;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QImage picture = PictureOf(data, size);
    if (picture.isNull()) return 0;
    QByteArray png;
    FastPngRows rows(picture.width(), picture.height(), [&png](const char* at, qsizetype n) {
        png.append(at, n);
        return true;
    });
    for (int y = 0; y < picture.height(); ++y)
        rows.addRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)),
                    y > 0 ? reinterpret_cast<const QRgb*>(picture.constScanLine(y - 1)) : nullptr);
    if (!rows.finish()) Broken("the encoder reports a failure");

    const std::size_t rowBytes = std::size_t(picture.width()) * 3 + 1;
    const std::vector<unsigned char> raw = Inflated(png, rowBytes * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb above = y > 0 ? picture.pixel(x, y - 1) : 0;
            const QRgb p = picture.pixel(x, y);
            const unsigned char* at = raw.data() + rowBytes * y + 1 + 3 * x;
            if (at[0] != std::uint8_t(qRed(p) - qRed(above)) ||
                at[1] != std::uint8_t(qGreen(p) - qGreen(above)) ||
                at[2] != std::uint8_t(qBlue(p) - qBlue(above)))
                Broken("a filtered byte differs");
        }
    if (QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32) != picture)
        Broken("Qt's PNG reader reads other pixels");
    return 0;
}
