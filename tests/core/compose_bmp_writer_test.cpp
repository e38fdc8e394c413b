// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QtEndian>

#include "compose/picture/BmpWriter.h"

namespace {

quint16 U16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 U32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// A 5 x 2 picture: 15 bytes of pixels per row, padded to 16.
TEST(BmpWriter, WritesA24BitBottomUpBitmapWithPaddedRows)
{
    QImage image(5, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixel(0, 0, qRgb(0xA1, 0xB2, 0xC3));  // top-left
    image.setPixel(4, 1, qRgb(0x11, 0x22, 0x33));  // bottom-right

    const QByteArray bmp = EncodeBmp24(image);
    ASSERT_EQ(bmp.size(), 54 + 2 * 16);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bmp, 2), 86u);   // file size
    EXPECT_EQ(U32(bmp, 6), 0u);    // reserved
    EXPECT_EQ(U32(bmp, 10), 54u);  // pixel offset
    EXPECT_EQ(U32(bmp, 14), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(U32(bmp, 18), 5u);   // width
    EXPECT_EQ(U32(bmp, 22), 2u);   // height, positive: bottom-up
    EXPECT_EQ(U16(bmp, 26), 1u);   // planes
    EXPECT_EQ(U16(bmp, 28), 24u);  // bits per pixel
    EXPECT_EQ(U32(bmp, 30), 0u);   // uncompressed
    EXPECT_EQ(U32(bmp, 34), 32u);  // image size
    EXPECT_EQ(U32(bmp, 46), 0u);   // palette entries

    // First stored row is the bottom one; blue, green, red; one zero pad byte.
    const QByteArray bottom = bmp.mid(54, 16);
    EXPECT_EQ(bottom.mid(12, 3), QByteArray("\x33\x22\x11", 3));
    EXPECT_EQ(bottom.at(15), '\0');
    const QByteArray top = bmp.mid(70, 16);
    EXPECT_EQ(top.left(3), QByteArray("\xC3\xB2\xA1", 3));
    EXPECT_EQ(top.mid(3, 3), QByteArray("\x1E\x14\x0A", 3));
    EXPECT_EQ(top.at(15), '\0');

    // Qt's own reader agrees pixel for pixel.
    EXPECT_EQ(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32), image);
}

// Rows are packed four pixels at a time with the rest one by one: every
// width up to two groups and a remainder, each pixel different.
TEST(BmpWriter, EveryPixelLandsInItsPlaceWhateverTheWidth)
{
    for (int width = 1; width <= 11; ++width) {
        SCOPED_TRACE(width);
        QImage image(width, 3, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 20 + y, 255 - x * 7, (x * 31 + y * 57) % 256));
        const QByteArray bmp = EncodeBmp24(image);
        ASSERT_EQ(bmp.size(), Bmp24FileSize(width, 3));
        EXPECT_EQ(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32), image);
        const int rowBytes = (width * 3 + 3) & ~3;
        for (int y = 0; y < 3; ++y)
            for (int pad = width * 3; pad < rowBytes; ++pad)
                EXPECT_EQ(bmp.at(54 + y * rowBytes + pad), '\0');
    }
}

// The file goes to the sink in parts of rows: a picture of several parts
// (the last one short) comes out whole and in order, and a sink that fails
// at any part stops the writing there and is reported.
TEST(BmpWriter, WritesInPartsAndStopsWhereTheSinkFails)
{
    QImage image(1023, 301, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 251));
    QByteArray bytes;
    int parts = 0;
    ASSERT_TRUE(WriteBmp24(image, [&](const char* data, qsizetype size) {
        bytes.append(data, size);
        ++parts;
        return true;
    }));
    EXPECT_GT(parts, 3);
    ASSERT_EQ(bytes.size(), Bmp24FileSize(image.width(), image.height()));
    EXPECT_EQ(QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32), image);

    for (int failing = 0; failing < parts; ++failing) {
        int given = 0;
        EXPECT_FALSE(WriteBmp24(image, [&](const char*, qsizetype) { return given++ < failing; }));
        EXPECT_EQ(given, failing + 1) << "parts asked for after part " << failing << " failed";
    }
}

}  // namespace
