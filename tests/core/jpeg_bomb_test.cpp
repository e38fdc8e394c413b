// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>

#include <QImage>
#include <cstdlib>
#include <ostream>

#include "compose/picture/PictureDraw.h"
#include "compose/picture/PlacePicture.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

enum class Scans {
    Progressive,      // libjpeg's usual progression
    DcThenAc,         // progressive in two scans, DC values whole: the fewest bits
    OnePerComponent,  // sequential, a scan for each component
};

// Encodes `image` (grey when `components` is 1, else Y Cb Cr 4:2:0) in
// several scans, the layouts that make libjpeg buffer every coefficient.
// DcThenAc takes a grey picture.
QByteArray EncodeInScans(const QImage& image, int components, Scans scans, bool optimize = false)
{
    const QImage pixels =
        image.convertToFormat(components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(pixels.width());
    cinfo.image_height = static_cast<JDIMENSION>(pixels.height());
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.optimize_coding = optimize ? TRUE : FALSE;
    jpeg_scan_info script[3];
    if (scans == Scans::Progressive) {
        jpeg_simple_progression(&cinfo);
    } else if (scans == Scans::DcThenAc) {
        script[0] = jpeg_scan_info{1, {0, 0, 0, 0}, 0, 0, 0, 0};
        script[1] = jpeg_scan_info{1, {0, 0, 0, 0}, 1, 63, 0, 0};
        cinfo.scan_info = script;
        cinfo.num_scans = 2;
    } else {
        for (int c = 0; c < components; ++c)
            script[c] = jpeg_scan_info{1, {c, 0, 0, 0}, 0, 63, 0, 0};
        cinfo.scan_info = script;
        cinfo.num_scans = components;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

// Rewrites the size the frame header claims, leaving the data as it is.
QByteArray ClaimSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

QString DrawError(const QString& path, QImage& canvas)
{
    try {
        DrawPictureFile(path, canvas);
    } catch (const QuilletError& e) {
        return e.text();
    }
    return QString();
}

struct BombCase {
    const char* what;
    int components;
    Scans scans;
    int width;
    int height;
};

void PrintTo(const BombCase& c, std::ostream* out) { *out << c.what; }

class JpegBombTest : public ::testing::TestWithParam<BombCase> {};

// A tiny picture whose header claims a huge one: decoding it would take up
// to a gigabyte of coefficients and seconds, all to draw grey.
TEST_P(JpegBombTest, IsRefusedAsDamaged)
{
    const BombCase& c = GetParam();
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("bomb.jpg"));
    const QByteArray bomb =
        ClaimSize(EncodeInScans(QImage(16, 16, QImage::Format_RGB32), c.components, c.scans),
                  c.width, c.height);
    ASSERT_LT(bomb.size(), 1000);
    WriteAll(path, bomb);
    QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
    EXPECT_TRUE(
        DrawError(path, canvas).startsWith(QStringLiteral("JPEG error #%1").arg(JERR_INPUT_EOF)))
        << DrawError(path, canvas).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, JpegBombTest,
    ::testing::Values(BombCase{"grey progressive", 1, Scans::Progressive, 22000, 22000},
                      BombCase{"colour progressive", 3, Scans::Progressive, 16000, 16000},
                      BombCase{"colour one scan per component", 3, Scans::OnePerComponent, 16000,
                               16000}));

// The smallest a real picture of many blocks can be: one flat grey, each DC
// value in a one-bit code. It is drawn.
TEST(JpegBomb, FlatPictureOfOneBitPerBlockIsDrawn)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("flat.jpg"));
    QImage flat(6000, 6000, QImage::Format_Grayscale8);
    flat.fill(QColor(90, 90, 90));
    const QByteArray jpeg = EncodeInScans(flat, 1, Scans::DcThenAc, true);
    // Fewer than two bits a block: only just enough.
    ASSERT_LT(jpeg.size() * 8, 2 * (6000 / 8) * (6000 / 8));
    WriteAll(path, jpeg);
    QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    ASSERT_EQ(DrawError(path, canvas), QString());
    EXPECT_EQ(qGray(canvas.pixel(WallCanvasWidth / 2, WallCanvasHeight / 2)), 90);
}

}  // namespace
