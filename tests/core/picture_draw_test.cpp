// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "compose/picture/AreaShrink.h"
#include "compose/picture/BandPipeline.h"
#include "compose/picture/JpegPicture.h"
#include "compose/picture/PictureDraw.h"
#include "compose/picture/PictureFile.h"
#include "compose/picture/PlacePicture.h"
#include "compose/picture/PreviewPicture.h"
#include "compose/picture/YccPixels.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

QImage BlackCanvas()
{
    QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    return canvas;
}

QImage Filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Colour gradients, sharp diagonal edges and fine grain: what a photo gives a
// decoder. The colours stay clear of black and white, where converting
// averages and averaging converted pixels would differ by the clamping.
QImage PhotoLike(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int grain = static_cast<int>(noise.bounded(24)) - 12;
            row[x] = qRgb(100 + 60 * x / w - 30 * y / h + grain, 70 + 100 * y / h + grain,
                          180 - 120 * ((x + y) % 300) / 300 + grain);
        }
    }
    return image;
}

int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QString ErrorOf(const QString& path)
{
    return ::ErrorOf([&path] {
        QImage canvas = BlackCanvas();
        DrawPictureFile(path, canvas);
    });
}

QString JpegError(int code) { return QStringLiteral("JPEG error #%1").arg(code); }

// libjpeg's words for a file that does not start as a JPEG, after its number.
QString NotJpeg(const QString& path, int first, int second)
{
    return QStringLiteral("JPEG error #%1: Not a JPEG file: starts with 0x%2 0x%3 (%4)")
        .arg(JERR_NO_SOI)
        .arg(first, 2, 16, QLatin1Char('0'))
        .arg(second, 2, 16, QLatin1Char('0'))
        .arg(path);
}

QString NotBitmap(const QString& path)
{
    return QStringLiteral("Bitmap image is not valid (%1)").arg(path);
}

// An 8-bit palette bitmap, a layout only Qt's reader knows.
QByteArray PaletteBitmap(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.convertToFormat(QImage::Format_Indexed8).save(&buffer, "BMP"));
    EXPECT_LE(bytes.at(28), 8);  // bits per pixel
    return bytes;
}

QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// Writes a uniform JPEG of `components` 1 (greyscale) or 4 (CMYK as Adobe
// stores it, inverted: 255 is no ink) with the given sample values.
void WriteUniformJpeg(const QString& path, int components, const std::vector<std::uint8_t>& sample)
{
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = 64;
    cinfo.image_height = 48;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < 64; ++x) row.insert(row.end(), sample.begin(), sample.end());
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

// Runs an AreaShrink over a single-channel picture given as rows of values.
std::vector<std::vector<int>> Shrink(const std::vector<std::vector<std::uint8_t>>& rows,
                                     int outWidth, int outHeight, int fractionBits = 0)
{
    std::vector<std::vector<int>> out(static_cast<std::size_t>(outHeight));
    AreaShrink shrink(ShrinkAxis{static_cast<int>(rows[0].size()), outWidth},
                      ShrinkAxis{static_cast<int>(rows.size()), outHeight}, 1, Span{0, outWidth},
                      Span{0, outHeight}, fractionBits, [&](int row, const std::uint16_t* values) {
                          out[static_cast<std::size_t>(row)].assign(values, values + outWidth);
                      });
    for (const auto& row : rows) shrink.addRow(row.data());
    return out;
}

}  // namespace

TEST(AreaShrink, AveragesTwoByTwoExactlyRoundingHalvesUp)
{
    // 10 + 20 + 30 + 41 = 101: 25.25 -> 25; 10 + 20 + 30 + 42 = 102: 25.5 -> 26.
    EXPECT_EQ(Shrink({{10, 20}, {30, 41}}, 1, 1)[0][0], 25);
    EXPECT_EQ(Shrink({{10, 20}, {30, 42}}, 1, 1)[0][0], 26);
    // With 8 fraction bits the mean comes out whole: 25.5 x 256.
    EXPECT_EQ(Shrink({{10, 20}, {30, 42}}, 1, 1, 8)[0][0], 6528);
}

TEST(AreaShrink, KeepsUniformPicturesUniformAtAnyRatio)
{
    struct Case {
        int sw, sh, ow, oh;
    };
    for (const Case c : {Case{7, 5, 3, 2}, Case{1000, 999, 7, 5}, Case{385, 770, 383, 768},
                         Case{1366, 768, 1365, 767}, Case{13, 1, 13, 1}}) {
        for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{173}, std::uint8_t{255}}) {
            const std::vector<std::vector<std::uint8_t>> rows(
                static_cast<std::size_t>(c.sh),
                std::vector<std::uint8_t>(static_cast<std::size_t>(c.sw), value));
            for (const auto& row : Shrink(rows, c.ow, c.oh))
                for (const int v : row)
                    ASSERT_EQ(v, value) << c.sw << "x" << c.sh << " -> " << c.ow << "x" << c.oh;
        }
    }
}

TEST(AreaShrink, SplitsPartlyCoveredPixelsByTheirShare)
{
    // 3 -> 2: the middle pixel is shared half and half: (2a + b) / 3 and (b + 2c) / 3.
    const auto out = Shrink({{0, 90, 180}}, 2, 1);
    EXPECT_EQ(out[0][0], 30);
    EXPECT_EQ(out[0][1], 150);
    // The same down a column.
    const auto column = Shrink({{0}, {90}, {180}}, 1, 2);
    EXPECT_EQ(column[0][0], 30);
    EXPECT_EQ(column[1][0], 150);
}

TEST(AreaShrink, KeepsAPictureAtItsOwnSizeUnchanged)
{
    std::vector<std::vector<std::uint8_t>> rows(37, std::vector<std::uint8_t>(53));
    QRandomGenerator random(3);
    for (auto& row : rows)
        for (auto& v : row) v = static_cast<std::uint8_t>(random.bounded(256));
    const auto out = Shrink(rows, 53, 37);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            ASSERT_EQ(out[y][x], rows[y][x]) << x << "," << y;
}

namespace {

// Random rows of `values` bytes each.
std::vector<std::vector<std::uint8_t>> RandomRows(int values, int rows, std::uint32_t seed)
{
    QRandomGenerator random(seed);
    std::vector<std::vector<std::uint8_t>> out(static_cast<std::size_t>(rows));
    for (auto& row : out) {
        row.resize(static_cast<std::size_t>(values));
        for (auto& v : row) v = static_cast<std::uint8_t>(random.bounded(256));
    }
    return out;
}

// Where two canvases of one size differ: how many pixels, by how much at
// most, and the first; empty when they are the same.
std::string Differences(const QImage& a, const QImage& b)
{
    int count = 0;
    int most = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int distance = ChannelDistance(a.pixel(x, y), b.pixel(x, y));
            if (distance == 0) continue;
            if (count++ == 0) first = {x, y};
            most = std::max(most, distance);
        }
    }
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ, by up to " + std::to_string(most) +
           ", first at " + std::to_string(first.x()) + "," + std::to_string(first.y());
}

}  // namespace

TEST(AreaShrink, PixelsShrinkAsEachOfTheirValuesAlone)
{
    // Three or four values a pixel are combined several at a time, and a
    // value alone (a plane) several taps at a time; five values a pixel go
    // one value and one tap at a time. Each value must come out as the same
    // shrink of that value alone. From a picture kept at its size, through
    // every tap count the combines unroll, to one taking more.
    struct Case {
        int sw, sh, ow, oh;
    };
    for (const int channels : {3, 4, 5}) {
        for (const Case c : {Case{9, 4, 9, 4}, Case{61, 7, 40, 5}, Case{101, 9, 43, 4},
                             Case{97, 8, 31, 3}, Case{203, 9, 34, 2}, Case{130, 3, 20, 1},
                             Case{215, 5, 30, 2}, Case{300, 6, 30, 1}, Case{1000, 3, 7, 1}}) {
            SCOPED_TRACE(testing::Message() << channels << " values, " << c.sw << " -> " << c.ow);
            const auto rows = RandomRows(c.sw * channels, c.sh, static_cast<std::uint32_t>(c.sw));
            std::vector<std::vector<int>> pixels(static_cast<std::size_t>(c.oh));
            AreaShrink shrink(
                ShrinkAxis{c.sw, c.ow}, ShrinkAxis{c.sh, c.oh}, channels, Span{0, c.ow},
                Span{0, c.oh}, 0, [&](int row, const std::uint16_t* values) {
                    pixels[static_cast<std::size_t>(row)].assign(values, values + c.ow * channels);
                });
            for (const auto& row : rows) shrink.addRow(row.data());
            for (int value = 0; value < channels; ++value) {
                std::vector<std::vector<std::uint8_t>> alone;
                for (const auto& row : rows) {
                    alone.emplace_back();
                    for (int x = 0; x < c.sw; ++x)
                        alone.back().push_back(row[static_cast<std::size_t>(x * channels + value)]);
                }
                const auto expected = Shrink(alone, c.ow, c.oh);
                for (int y = 0; y < c.oh; ++y)
                    for (int x = 0; x < c.ow; ++x)
                        ASSERT_EQ(pixels[y][static_cast<std::size_t>(x * channels + value)],
                                  expected[y][x])
                            << "value " << value << " at " << x << "," << y;
            }
        }
    }
}

TEST(AreaShrink, ReadsOnlyTheSourceItsWindowShows)
{
    // A window of the output comes out as that part of the whole, and the
    // source outside sourceColumns() x sourceRows() is never read: filling
    // it with anything else changes nothing. The caller relies on that to
    // leave what a cover fill crops unconverted.
    struct Case {
        int sw, sh, ow, oh;
        Span columns, rows;
    };
    for (const Case c :
         {Case{60, 40, 38, 25, {0, 38}, {0, 25}}, Case{60, 40, 38, 25, {5, 30}, {3, 20}},
          Case{60, 40, 38, 25, {37, 38}, {24, 25}}, Case{61, 41, 20, 13, {1, 19}, {1, 12}},
          Case{50, 50, 50, 50, {10, 20}, {30, 31}}, Case{90, 30, 45, 15, {-5, 99}, {-3, 7}}}) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.ow << "x" << c.oh
                                        << " window " << c.columns.first << ".." << c.columns.end
                                        << " x " << c.rows.first << ".." << c.rows.end);
        const auto rows = RandomRows(c.sw, c.sh, 11);
        const auto whole = Shrink(rows, c.ow, c.oh);
        const auto windowed = [&](std::uint8_t outside) {
            std::map<int, std::vector<int>> out;
            AreaShrink shrink(ShrinkAxis{c.sw, c.ow}, ShrinkAxis{c.sh, c.oh}, 1, c.columns, c.rows,
                              0, [&](int row, const std::uint16_t* values) {
                                  const int first = std::max(c.columns.first, 0);
                                  const int end = std::min(c.columns.end, c.ow);
                                  EXPECT_EQ(out.count(row), 0u) << "row " << row << " twice";
                                  out[row].assign(values, values + (end - first));
                              });
            const Span readColumns = shrink.sourceColumns();
            const Span readRows = shrink.sourceRows();
            for (int y = 0; y < c.sh; ++y) {
                std::vector<std::uint8_t> row = rows[static_cast<std::size_t>(y)];
                for (int x = 0; x < c.sw; ++x)
                    if (y < readRows.first || y >= readRows.end || x < readColumns.first ||
                        x >= readColumns.end)
                        row[static_cast<std::size_t>(x)] = outside;
                shrink.addRow(row.data());
            }
            return out;
        };
        const auto dark = windowed(0);
        EXPECT_EQ(dark, windowed(255));
        const int firstRow = std::max(c.rows.first, 0);
        const int endRow = std::min(c.rows.end, c.oh);
        ASSERT_EQ(static_cast<int>(dark.size()), endRow - firstRow);
        for (const auto& [y, values] : dark) {
            ASSERT_GE(y, firstRow);
            ASSERT_LT(y, endRow);
            const auto& full = whole[static_cast<std::size_t>(y)];
            EXPECT_EQ(values, std::vector<int>(full.begin() + std::max(c.columns.first, 0),
                                               full.begin() + std::min(c.columns.end, c.ow)))
                << "row " << y;
        }
    }
}

TEST(AreaShrink, RowsGivenTogetherComeOutAsGivenOneAtATime)
{
    // Rows given together are added two at a time where they share an
    // output row. Every grouping must give what single rows give: groups
    // that start and end inside an output row, rows kept at their size
    // (whole weights, too large to pair), windows that start and end
    // inside a group. The rows of a group are overwritten once it is given,
    // as a decoder reuses its band.
    struct Case {
        int sw, sh, ow, oh;
        Span rows;
    };
    for (const int channels : {1, 3, 4}) {
        for (const Case c : {Case{37, 40, 20, 39, {0, 39}}, Case{37, 45, 20, 7, {0, 7}},
                             Case{64, 100, 30, 16, {0, 16}}, Case{21, 13, 21, 13, {0, 13}},
                             Case{50, 61, 17, 11, {3, 9}}, Case{33, 90, 33, 3, {1, 2}}}) {
            const auto rows = RandomRows(c.sw * channels, c.sh, static_cast<std::uint32_t>(c.sh));
            const auto shrunk = [&](int group) {
                std::map<int, std::vector<int>> out;
                AreaShrink shrink(ShrinkAxis{c.sw, c.ow}, ShrinkAxis{c.sh, c.oh}, channels,
                                  Span{0, c.ow}, c.rows, 8,
                                  [&](int row, const std::uint16_t* values) {
                                      out[row].assign(values, values + c.ow * channels);
                                  });
                std::vector<std::vector<std::uint8_t>> band(static_cast<std::size_t>(group));
                for (int first = 0; first < c.sh; first += group) {
                    const int count = std::min(group, c.sh - first);
                    std::vector<const std::uint8_t*> given;
                    for (int i = 0; i < count; ++i) {
                        band[static_cast<std::size_t>(i)] =
                            rows[static_cast<std::size_t>(first + i)];
                        given.push_back(band[static_cast<std::size_t>(i)].data());
                    }
                    shrink.addRows(given.data(), count);
                    for (auto& row : band) std::fill(row.begin(), row.end(), 0x5A);
                }
                return out;
            };
            const auto single = shrunk(1);
            EXPECT_EQ(static_cast<int>(single.size()), c.rows.end - c.rows.first);
            for (const int group : {2, 3, 5, 16, c.sh}) {
                SCOPED_TRACE(testing::Message()
                             << channels << " values, " << c.sw << "x" << c.sh << " -> " << c.ow
                             << "x" << c.oh << ", rows " << group << " at a time");
                EXPECT_EQ(shrunk(group), single);
            }
        }
    }
}

TEST(YccPixels, SixteenAtATimeGivesWhatOnePixelAtATimeGives)
{
    // Every sample layout and span: starts and ends off a chroma sample and
    // off a vector's width, rows shorter than one vector.
    // Every pair of chroma values, through both ways of finding the terms.
    {
        constexpr int Width = 65536;
        std::vector<std::uint8_t> luma(Width), blue(Width), red(Width);
        for (int i = 0; i < Width; ++i) {
            luma[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
            blue[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
            red[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i >> 8);
        }
        std::vector<std::uint8_t> fast(Width * 4), plain(Width * 4);
        YccPixels fastest(Width, {1, 1, 1});
        YccPixels onePixel(Width, {1, 1, 1}, YccPixels::Kernel::OnePixelAtATime);
        fastest.setChroma(blue.data(), red.data(), {0, Width});
        onePixel.setChroma(blue.data(), red.data(), {0, Width});
        fastest.convert(luma.data(), {0, Width}, fast.data());
        onePixel.convert(luma.data(), {0, Width}, plain.data());
        ASSERT_EQ(fast, plain);
    }
    const std::vector<YccPixels::Steps> layouts = {{1, 1, 1}, {1, 2, 2}, {1, 4, 4},
                                                   {1, 2, 1}, {2, 2, 2}, {1, 3, 3}};
    for (const YccPixels::Steps steps : layouts) {
        for (const int width : {1, 15, 16, 17, 33, 100}) {
            for (const Span columns : {Span{0, width}, Span{1, width}, Span{width / 3, width - 1},
                                       Span{width - 1, width}}) {
                if (columns.end <= columns.first) continue;
                SCOPED_TRACE(testing::Message()
                             << "steps " << steps.luma << "/" << steps.blue << "/" << steps.red
                             << " width " << width << " columns " << columns.first << ".."
                             << columns.end);
                const auto planes = RandomRows(width, 3, static_cast<std::uint32_t>(width));
                std::vector<std::uint8_t> fast(static_cast<std::size_t>(width) * 4, 0);
                std::vector<std::uint8_t> plain = fast;
                YccPixels fastest(width, steps);
                YccPixels onePixel(width, steps, YccPixels::Kernel::OnePixelAtATime);
                for (YccPixels* pixels : {&fastest, &onePixel})
                    pixels->setChroma(planes[1].data(), planes[2].data(), columns);
                fastest.convert(planes[0].data(), columns, fast.data());
                onePixel.convert(planes[0].data(), columns, plain.data());
                ASSERT_EQ(fast, plain);
                for (int x = 0; x < width; ++x) {
                    const bool inside = x >= columns.first && x < columns.end;
                    ASSERT_EQ(plain[static_cast<std::size_t>(x) * 4 + 3], inside ? 0xFF : 0)
                        << "pixel " << x;
                }
            }
        }
    }
}

TEST(PictureDraw, CentresASmallPictureOnBlack)
{
    ScratchDir dir;
    const QImage red = Filled(800, 600, Qt::red);
    WriteJpeg(dir.file("red.jpg"), red, 95);
    WriteBmp(dir.file("red.bmp"), red);
    for (const QString& name : {QStringLiteral("red.jpg"), QStringLiteral("red.bmp")}) {
        SCOPED_TRACE(name.toStdString());
        QImage canvas = BlackCanvas();
        DrawPictureFile(dir.file(name), canvas);
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const bool inside = x >= 112 && x <= 911 && y >= 84 && y <= 683;
                const QRgb pixel = canvas.pixel(x, y);
                if (inside)
                    ASSERT_LE(ChannelDistance(pixel, qRgb(255, 0, 0)), 2) << x << "," << y;
                else
                    ASSERT_EQ(pixel, qRgb(0, 0, 0)) << x << "," << y;
            }
        }
    }
}

TEST(PictureDraw, ShrinksALargePictureToTheCanvasHeight)
{
    // 2048 x 1536 in four coloured quadrants lands as four 512 x 384 quadrants.
    QImage picture(2048, 1536, QImage::Format_RGB32);
    QPainter painter(&picture);
    const QRgb colours[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                             qRgb(220, 220, 40)};
    painter.fillRect(0, 0, 1024, 768, QColor(colours[0]));
    painter.fillRect(1024, 0, 1024, 768, QColor(colours[1]));
    painter.fillRect(0, 768, 1024, 768, QColor(colours[2]));
    painter.fillRect(1024, 768, 1024, 768, QColor(colours[3]));
    painter.end();

    ScratchDir dir;
    WriteBmp(dir.file("quadrants.bmp"), picture);
    WriteJpeg(dir.file("quadrants.jpg"), picture, 95);
    for (const QString& name : {QStringLiteral("quadrants.bmp"), QStringLiteral("quadrants.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        // A bitmap shrinks exactly; JPEG blocks blur the quadrant edges a little.
        const bool exact = name.endsWith(QLatin1String(".bmp"));
        const int margin = exact ? 0 : 4;
        QImage canvas = BlackCanvas();
        DrawPictureFile(dir.file(name), canvas);
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x) {
                if (std::abs(x - 511) <= margin || std::abs(y - 383) <= margin) continue;
                const QRgb expected = colours[(y >= 384 ? 2 : 0) + (x >= 512 ? 1 : 0)];
                ASSERT_LE(ChannelDistance(canvas.pixel(x, y), expected), exact ? 0 : 3)
                    << x << "," << y;
            }
        }
    }
}

TEST(PictureDraw, ClipsAWidePictureAtTheRightEdge)
{
    // 3000 x 768 is drawn unscaled from the left edge; only its first 1024
    // columns show.
    QImage picture(3000, 768, QImage::Format_RGB32);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 3000; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 20));
    ScratchDir dir;
    WriteBmp(dir.file("wide.bmp"), picture);
    QImage canvas = BlackCanvas();
    DrawPictureFile(dir.file("wide.bmp"), canvas);
    EXPECT_TRUE(SamePixels(canvas, picture.copy(0, 0, 1024, 768)));
}

// A bitmap file written by hand: `bitCount` 24 or 32, a 40-byte header or a
// 124-byte version 5 one, rows stored bottom-up or top-down.
QByteArray BitmapBytes(const QImage& image, int bitCount, int headerSize, bool topDown)
{
    const int w = image.width();
    const int h = image.height();
    const int rowBytes = (w * bitCount + 31) / 32 * 4;
    QByteArray bytes(14 + headerSize + rowBytes * h, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    auto put16 = [&](int at, quint16 v) {
        bytes[at] = static_cast<char>(v);
        bytes[at + 1] = static_cast<char>(v >> 8);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<quint32>(bytes.size()));
    put32(10, static_cast<quint32>(14 + headerSize));
    put32(14, static_cast<quint32>(headerSize));
    put32(18, static_cast<quint32>(w));
    put32(22, static_cast<quint32>(topDown ? -h : h));
    put16(26, 1);
    put16(28, static_cast<quint16>(bitCount));
    for (int y = 0; y < h; ++y) {
        const int stored = topDown ? y : h - 1 - y;
        char* row = bytes.data() + 14 + headerSize + stored * rowBytes;
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = image.pixel(x, y);
            char* p = row + x * bitCount / 8;
            p[0] = static_cast<char>(qBlue(pixel));
            p[1] = static_cast<char>(qGreen(pixel));
            p[2] = static_cast<char>(qRed(pixel));
            if (bitCount == 32) p[3] = static_cast<char>(0x7F);  // unused byte, ignored
        }
    }
    return bytes;
}

TEST(PictureDraw, ReadsEveryPlainBitmapLayoutAlike)
{
    // Plain 24- and 32-bit files stream their rows from the file; a version 5
    // header goes through Qt's reader. Kept at its size, each must land
    // exactly as the picture is.
    const QImage picture = PhotoLike(101, 37);
    const QRect place((WallCanvasWidth - 101) / 2, (WallCanvasHeight - 37) / 2, 101, 37);
    ScratchDir dir;
    struct Layout {
        int bitCount, headerSize;
        bool topDown;
    };
    for (const Layout l : {Layout{24, 40, false}, Layout{24, 40, true}, Layout{32, 40, false},
                           Layout{32, 40, true}, Layout{24, 124, false}}) {
        SCOPED_TRACE(testing::Message() << l.bitCount << " bits, header " << l.headerSize
                                        << (l.topDown ? ", top-down" : ", bottom-up"));
        const QByteArray bytes = BitmapBytes(picture, l.bitCount, l.headerSize, l.topDown);
        WriteAll(dir.file("layout.bmp"), bytes);
        QImage canvas = BlackCanvas();
        DrawPictureFile(dir.file("layout.bmp"), canvas);
        EXPECT_TRUE(SamePixels(canvas.copy(place), picture));
        QImage outside = canvas;
        QPainter(&outside).fillRect(place, Qt::black);
        EXPECT_EQ(outside, BlackCanvas());
    }
}

TEST(PictureDraw, PlanesAndPixelsGiveTheSamePicture)
{
    // Shrinking Y, Cb and Cr at their own resolution and converting only the
    // result must match converting every pixel first, up to rounding; odd
    // sizes, whose last chroma sample lies half outside, included. A chroma
    // plane half a pixel off shows as differences of dozens of levels.
    ScratchDir dir;
    for (const QSize size : {QSize(3000, 2000), QSize(2051, 1543)}) {
        SCOPED_TRACE(size.width());
        WriteJpeg(dir.file("photo.jpg"), PhotoLike(size.width(), size.height()), 90);
        QImage planes = BlackCanvas();
        QImage pixels = BlackCanvas();
        DrawJpegFile(dir.file("photo.jpg"), planes, JpegRoute::Fastest);
        DrawJpegFile(dir.file("photo.jpg"), pixels, JpegRoute::PixelsRepeatedChroma);
        int worst = 0;
        double total = 0;
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x) {
                const int distance = ChannelDistance(planes.pixel(x, y), pixels.pixel(x, y));
                worst = std::max(worst, distance);
                total += distance;
            }
        }
        EXPECT_LE(worst, 3);
        EXPECT_LT(total / (768 * 1024), 1.0);
        const PictureRect rect = PlacePicture(size.width(), size.height());
        EXPECT_NE(planes.pixel(rect.width - 1, 767), qRgb(0, 0, 0));
    }
}

TEST(PictureDraw, MonitorsBesideTheWallpaperGetLibjpegsOwnPixels)
{
    // A monitor too large for the chroma planes gets whole pixels converted
    // from the planes the wallpaper shrinks, only where the cover fill shows
    // the picture: byte for byte what libjpeg itself gives for that monitor
    // drawn alone without smooth chroma, in each sample layout whose planes
    // serve the wallpaper, with cropped rows above and below.
    ScratchDir dir;
    struct Case {
        QSize picture;
        QSize sampling;
        QSize monitor;
    };
    for (const Case c :
         {Case{{2101, 1543}, {2, 2}, {1900, 1000}}, Case{{2101, 1543}, {2, 1}, {1950, 1097}},
          Case{{2101, 1543}, {1, 2}, {1900, 1000}}, Case{{1543, 2101}, {2, 2}, {1400, 600}}}) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " "
                                        << c.sampling.width() << "x" << c.sampling.height());
        WriteJpeg(dir.file("photo.jpg"), PhotoLike(c.picture.width(), c.picture.height()), 90,
                  c.sampling);
        QImage wallpaper = BlackCanvas();
        QImage monitor(c.monitor, QImage::Format_RGB32);
        monitor.fill(Qt::black);
        DrawJpegFile(dir.file("photo.jpg"),
                     {{&wallpaper, PictureFit::Wallpaper}, {&monitor, PictureFit::Cover}});
        QImage alone(c.monitor, QImage::Format_RGB32);
        alone.fill(Qt::black);
        DrawJpegFile(dir.file("photo.jpg"), {{&alone, PictureFit::Cover}},
                     JpegRoute::PixelsRepeatedChroma);
        EXPECT_EQ(Differences(monitor, alone), "");
        QImage wallpaperAlone = BlackCanvas();
        DrawJpegFile(dir.file("photo.jpg"), wallpaperAlone);
        EXPECT_EQ(Differences(wallpaper, wallpaperAlone), "");
    }
}

TEST(PictureDraw, ChoosesTheDecoderByNameAndContent)
{
    // ".bmp" names a bitmap whatever the content; otherwise JPEG content is
    // JPEG, other formats Qt reads are drawn, and the rest goes to the JPEG
    // decoder, which names what the file starts with.
    ScratchDir dir;
    const QImage green = Filled(64, 48, Qt::green);
    QDir(dir.path()).mkdir(QStringLiteral("pictures.d"));
    struct Case {
        QString name;
        const char* content;  // "bmp", "pal8", "jpeg", "png" or "text"
        bool drawn;
    };
    const Case cases[] = {
        {"lower.bmp", "bmp", true},       {"upper.BMP", "bmp", true},
        {"mixed.bMp", "pal8", true},      {"pictures.d/no-extension", "jpeg", true},
        {"bitmap.bmp.jpg", "jpeg", true}, {"picture.png", "png", true},
        {"png-named.jpg", "png", true},   {"jpeg-named.bmp", "jpeg", false},
        {"png-named.bmp", "png", false},  {"bitmap-named.jpg", "bmp", false},
        {"picture.bmpx", "bmp", false},   {"notes.txt", "text", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.file(c.name);
        if (qstrcmp(c.content, "bmp") == 0)
            WriteBmp(path, green);
        else if (qstrcmp(c.content, "pal8") == 0)
            WriteAll(path, PaletteBitmap(green));
        else if (qstrcmp(c.content, "jpeg") == 0)
            WriteJpeg(path, green);
        else if (qstrcmp(c.content, "png") == 0)
            WriteAll(path, PngBytes(green));
        else
            WriteAll(path, "Milk, bread");
        QImage canvas = BlackCanvas();
        QString error;
        try {
            DrawPictureFile(path, canvas);
        } catch (const QuilletError& e) {
            error = e.text();
        }
        if (c.drawn) {
            EXPECT_EQ(error, QString());
            EXPECT_LE(ChannelDistance(canvas.pixel(512, 384), qRgb(0, 255, 0)), 2);
            continue;
        }
        const QByteArray start = ReadAll(path).left(2);
        EXPECT_EQ(error, HasBitmapExtension(path) ? NotBitmap(path)
                                                  : NotJpeg(path, static_cast<uchar>(start[0]),
                                                            static_cast<uchar>(start[1])));
        EXPECT_TRUE(SamePixels(canvas, BlackCanvas()));
    }
}

TEST(PictureDraw, DrawsOtherFormatsShrunkAndLaidOnBlack)
{
    // Larger than the canvas: Qt's PNG reader shrinks while it decodes.
    QImage picture(2048, 1536, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 1024, 1536, QColor(200, 30, 30));
    painter.fillRect(1024, 0, 1024, 1536, QColor(30, 30, 200));
    painter.end();
    ScratchDir dir;
    WriteAll(dir.file("halves.png"), PngBytes(picture));
    QImage canvas = BlackCanvas();
    DrawPictureFile(dir.file("halves.png"), canvas);
    EXPECT_LE(ChannelDistance(canvas.pixel(100, 300), qRgb(200, 30, 30)), 1);
    EXPECT_LE(ChannelDistance(canvas.pixel(900, 300), qRgb(30, 30, 200)), 1);

    // Half-transparent red shows as half-bright red on the black canvas.
    QImage glass(40, 30, QImage::Format_ARGB32);
    glass.fill(QColor(255, 0, 0, 128));
    WriteAll(dir.file("glass.png"), PngBytes(glass));
    canvas = BlackCanvas();
    DrawPictureFile(dir.file("glass.png"), canvas);
    EXPECT_LE(ChannelDistance(canvas.pixel(512, 384), qRgb(128, 0, 0)), 1);
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 0, 0));

    // A damaged one names its format, Qt's reason and the file.
    WriteAll(dir.file("cut.png"), PngBytes(picture).left(200));
    const QString error = ErrorOf(dir.file("cut.png"));
    EXPECT_TRUE(error.startsWith(QLatin1String("PNG image is not valid"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(" (%1)").arg(dir.file("cut.png"))))
        << error.toStdString();
}

// The bounding box of the canvas's pixels that are not black.
QRect InkedPart(const QImage& canvas)
{
    QRect inked;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if ((canvas.pixel(x, y) & 0xFFFFFF) != 0) inked |= QRect(x, y, 1, 1);
    return inked;
}

// Pictures far thinner, wider or taller than the canvas, and large ones,
// draw in PNG as the same pixels do in a bitmap: on the wallpaper and on a
// monitor they cover, where the drawn part may be under a pixel thin.
TEST(PictureDraw, ThinAndLargePngsDrawAsTheirBitmapsDo)
{
    const QRgb colour = qRgb(200, 120, 40);
    const QSize sizes[] = {{2047, 1}, {1, 1600}, {4000, 2}, {3, 3000}, {8192, 4608}};
    const ScratchDir dir;
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        const QImage picture = Filled(size.width(), size.height(), colour);
        WriteAll(dir.file("picture.png"), PngBytes(picture));
        WriteBmp(dir.file("picture.bmp"), picture);
        for (const QSize& canvasSize :
             {QSize(WallCanvasWidth, WallCanvasHeight), QSize(192, 108)}) {
            const bool wallpaper = canvasSize.width() == WallCanvasWidth;
            std::map<QString, QImage> drawn;
            for (const QString name : {"picture.png", "picture.bmp"}) {
                QImage canvas(canvasSize, QImage::Format_RGB32);
                canvas.fill(Qt::black);
                EXPECT_EQ(::ErrorOf([&] {
                              DrawPictureFile(dir.file(name),
                                              {{&canvas, wallpaper ? PictureFit::Wallpaper
                                                                   : PictureFit::Cover}});
                          }),
                          QString())
                    << name.toStdString();
                drawn[name] = canvas;
            }
            const QRect inked = InkedPart(drawn["picture.bmp"]);
            EXPECT_EQ(InkedPart(drawn["picture.png"]), inked) << wallpaper;
            if (!inked.isEmpty()) {
                EXPECT_LE(ChannelDistance(drawn["picture.png"].pixel(inked.center()),
                                          drawn["picture.bmp"].pixel(inked.center())),
                          1);
            }
        }
    }
}

// Bytes of a PNG chunk with its check sum.
QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const auto put32 = [&chunk](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk.append(static_cast<char>(v >> shift));
    };
    put32(static_cast<quint32>(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : typed) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    chunk += typed;
    put32(~crc);
    return chunk;
}

// A PNG that says it is `width` x `height` pixels of 8-bit RGB, and has
// nothing more.
QByteArray PngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header;
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.append(static_cast<char>(v >> shift));
    header.append("\x08\x02\x00\x00\x00", 5);
    // The reader looks no further than the first data chunk for the size.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
           PngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           PngChunk("IEND", {});
}

// A bitmap that says it is `width` x `height` pixels of 32 bits with colour
// masks (a layout only Qt's reader reads), and has 1000 bytes of them.
QByteArray BmpHeaderOnly(quint32 width, quint32 height)
{
    QByteArray bmp(14 + 40 + 12 + 1000, '\0');
    const auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<quint32>(bmp.size()));
    put32(10, 14 + 40 + 12);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put32(26, 1 | 32 << 16);  // one plane, 32 bits
    put32(30, 3);             // colour masks follow
    put32(54, 0xFF0000);
    put32(58, 0xFF00);
    put32(62, 0xFF);
    return bmp;
}

// Every format is held to the same limits, and the refusal names them
// before any pixel memory is taken.
TEST(PictureDraw, TooLargePicturesAreRefusedAlikeNamingTheLimit)
{
    const ScratchDir dir;
    const QString tooManyPixels = QStringLiteral(
        "Picture too large: 40000 x 40000 pixels; at most 1073741824 pixels (as "
        "many as 32768 x 32768) can be read (%1)");
    const QString tooMuchMemory = QStringLiteral(
        "Picture too large: %1 pixels need %2 MB; at most 512 MB can be used for a picture (%3)");
    const struct {
        const char* name;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"many.png", PngHeaderOnly(40000, 40000), tooManyPixels},
        {"many.bmp", BmpHeaderOnly(40000, 40000), tooManyPixels},
        {"heavy.png", PngHeaderOnly(20000, 20000),
         tooMuchMemory.arg(QStringLiteral("20000 x 20000"), QStringLiteral("1526"))},
        {"heavy.bmp", BmpHeaderOnly(16000, 12000),
         tooMuchMemory.arg(QStringLiteral("16000 x 12000"), QStringLiteral("733"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(dir.file(c.name), c.bytes);
        EXPECT_EQ(ErrorOf(dir.file(c.name)), c.error.arg(dir.file(c.name)));
    }
}

TEST(PictureDraw, ReadsGreyscaleAndCmykJpegs)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        int components;
        std::vector<std::uint8_t> sample;
        QRgb expected;
    };
    const Case cases[] = {
        {"grey.jpg", 1, {77}, qRgb(77, 77, 77)},
        // Inverted CMYK: the first three are red, green and blue under full
        // "no black"; a black of 128 halves them.
        {"cmyk.jpg", 4, {200, 100, 50, 255}, qRgb(200, 100, 50)},
        {"cmyk-dark.jpg", 4, {200, 100, 50, 128}, qRgb(100, 50, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUniformJpeg(dir.file(c.name), c.components, c.sample);
        QImage canvas = BlackCanvas();
        DrawPictureFile(dir.file(c.name), canvas);
        EXPECT_LE(ChannelDistance(canvas.pixel(512, 384), c.expected), 2);
        EXPECT_EQ(canvas.pixel(100, 100), qRgb(0, 0, 0));
    }
}

TEST(PictureDraw, QtReadersPrintNothingBeforeTheError)
{
    static QStringList printed;
    printed.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { printed << text; });
    // Said to be beyond the memory a picture may take, where Qt's own
    // limit would report it too.
    ScratchDir dir;
    WriteAll(dir.file("huge.bmp"), BmpHeaderOnly(16000, 12000));
    EXPECT_TRUE(ErrorOf(dir.file("huge.bmp")).startsWith(QLatin1String("Picture too large")));
    qInstallMessageHandler(before);
    EXPECT_EQ(printed, QStringList());
}

TEST(PictureDraw, NamesTheFileItCannotOpen)
{
    // Folders, missing files and named pipes: a pipe without a writer must
    // not block the composition.
    ScratchDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.bmp"));
    for (const char* pipe : {"pipe.jpg", "pipe.bmp", "pipe.png"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(pipe)).constData(), 0600), 0);
    for (const char* name : {"missing.jpg", "missing.bmp", "folder.jpg", "folder.bmp", "pipe.jpg",
                             "pipe.bmp", "pipe.png"}) {
        SCOPED_TRACE(name);
        const QString path = dir.file(name);
        const char* reason = QByteArray(name).startsWith("missing")  ? "No such file or directory"
                             : QByteArray(name).startsWith("folder") ? "Is a directory"
                                                                     : "Not a regular file";
        const QString cannotOpen =
            QStringLiteral("Cannot open file %1\n%2").arg(path, QLatin1String(reason));
        EXPECT_EQ(ErrorOf(path), cannotOpen);
        try {
            LoadPreviewPicture(path, QSize(361, 281));
            ADD_FAILURE() << "no error";
        } catch (const QuilletError& e) {
            EXPECT_EQ(e.text(), cannotOpen);
        }
    }
}

TEST(PictureDraw, ReportsDamagedJpegsWithTheDecodersMessageNumberAndWords)
{
    ScratchDir dir;
    // Small pictures decode to whole pixels, large ones to planes.
    WriteJpeg(dir.file("good.jpg"), PhotoLike(640, 480));
    WriteJpeg(dir.file("large.jpg"), PhotoLike(2048, 1536));
    const QByteArray good = ReadAll(dir.file("good.jpg"));

    const auto expectError = [&](const char* name, int code, const char* words) {
        SCOPED_TRACE(name);
        const QString path = dir.file(name);
        EXPECT_EQ(ErrorOf(path),
                  QStringLiteral("%1: %2 (%3)").arg(JpegError(code), QLatin1String(words), path));
    };

    WriteAll(dir.file("empty.jpg"), QByteArray());
    expectError("empty.jpg", JERR_INPUT_EMPTY, "Empty input file");

    // Cut inside the header: libjpeg cannot find the frame.
    WriteAll(dir.file("header-cut.jpg"), good.left(100));
    EXPECT_TRUE(ErrorOf(dir.file("header-cut.jpg")).startsWith(QLatin1String("JPEG error #")));

    // Cut inside the picture data: drawn as far as it goes, like any viewer.
    WriteAll(dir.file("data-cut.jpg"), good.left(good.size() / 2));
    EXPECT_EQ(ErrorOf(dir.file("data-cut.jpg")), QString());

    // A damaged marker after the last row: the decoder reads on to the end
    // of the file, and what it finds there is reported, on both routes.
    for (const char* name : {"good.jpg", "large.jpg"}) {
        QByteArray tail = ReadAll(dir.file(name));
        ASSERT_TRUE(tail.endsWith("\xFF\xD9"));
        tail.insert(tail.size() - 2, QByteArray("\xFF\xC4\x00\x01", 4));
        const QString damaged = QStringLiteral("tail-") + QLatin1String(name);
        WriteAll(dir.file(damaged), tail);
        expectError(damaged.toLatin1().constData(), JERR_BAD_LENGTH, "Bogus marker length");
    }

    // A frame declaring more pixels than are read is refused before any
    // pixel memory is taken, with the limit that holds: below libjpeg's own
    // 65500 pixels a side, which keeps its message.
    const qsizetype sof = good.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    const auto withSides = [&](int width, int height) {
        QByteArray huge = good;
        huge[sof + 5] = static_cast<char>(height >> 8);
        huge[sof + 6] = static_cast<char>(height & 0xFF);
        huge[sof + 7] = static_cast<char>(width >> 8);
        huge[sof + 8] = static_cast<char>(width & 0xFF);
        return huge;
    };
    WriteAll(dir.file("huge.jpg"), withSides(46000, 46000));
    EXPECT_EQ(ErrorOf(dir.file("huge.jpg")),
              QStringLiteral("Picture too large: 46000 x 46000 pixels; at most 1073741824 pixels "
                             "(as many as 32768 x 32768) can be read (%1)")
                  .arg(dir.file("huge.jpg")));
    WriteAll(dir.file("wide.jpg"), withSides(65535, 8));
    EXPECT_EQ(ErrorOf(dir.file("wide.jpg")),
              JpegError(JERR_IMAGE_TOO_BIG) +
                  QStringLiteral(": Maximum supported image dimension is 65500 pixels (%1)")
                      .arg(dir.file("wide.jpg")));
}

// A file too short to hold two bytes is named by the one it holds, not by
// the end the decoder was handed after it.
TEST(PictureDraw, NamesOnlyTheBytesAFileHas)
{
    ScratchDir dir;
    const struct {
        const char* name;
        QByteArray content;
        QString words;
    } cases[] = {
        {"one.jpg", "x", "Not a JPEG file: starts with 0x78"},
        {"two.jpg", "xy", "Not a JPEG file: starts with 0x78 0x79"},
        {"marker.jpg", "\xFF", "Not a JPEG file: starts with 0xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(c.name);
        WriteAll(path, c.content);
        EXPECT_EQ(ErrorOf(path),
                  JpegError(JERR_NO_SOI) + QStringLiteral(": %1 (%2)").arg(c.words, path));
    }
}

TEST(PicturePreview, ShowsWhatTheWallpaperDrawsAndFailsAsItFails)
{
    ScratchDir dir;
    const QImage green = Filled(64, 48, Qt::green);
    WriteJpeg(dir.file("photo.jpg"), green);
    WriteBmp(dir.file("plain.bmp"), green);
    WriteAll(dir.file("palette.bmp"), PaletteBitmap(green));
    WriteAll(dir.file("drawing.png"), PngBytes(green));
    WriteAll(dir.file("drawing.jpg"), PngBytes(green));
    WriteBmp(dir.file("bitmap.jpg"), green);
    WriteJpeg(dir.file("photo.bmp"), green);
    WriteAll(dir.file("notes.jpg"), "Milk, bread");
    const QSize box(361, 281);
    for (const char* name : {"photo.jpg", "plain.bmp", "palette.bmp", "drawing.png", "drawing.jpg",
                             "bitmap.jpg", "photo.bmp", "notes.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = dir.file(name);
        const QString wallpaperError = ErrorOf(path);
        try {
            const QImage preview = LoadPreviewPicture(path, box);
            EXPECT_EQ(wallpaperError, QString());
            EXPECT_EQ(preview.size(), box);
            EXPECT_LE(ChannelDistance(preview.pixel(180, 140), qRgb(0, 255, 0)), 2);
        } catch (const QuilletError& e) {
            EXPECT_EQ(e.text(), wallpaperError);
            EXPECT_NE(wallpaperError, QString());
        }
    }

    // Content nothing reads under a name no reader claims.
    WriteAll(dir.file("notes.txt"), "Milk, bread");
    try {
        LoadPreviewPicture(dir.file("notes.txt"), box);
        ADD_FAILURE() << "no error";
    } catch (const QuilletError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Unknown picture file extension (.txt)"));
    }
}

TEST(BandPipeline, HandsOverEveryBandInOrder)
{
    constexpr int Slots = 3;
    int slotValue[Slots] = {};
    int filled = 0;
    std::vector<int> used;
    RunBandPipeline(
        Slots,
        [&](int slot) {
            if (filled == 1000) return false;
            slotValue[slot] = filled++;
            return true;
        },
        [&](int slot) { used.push_back(slotValue[slot]); });
    ASSERT_EQ(used.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(used[static_cast<std::size_t>(i)], i);
}

TEST(BandPipeline, StopsBothSidesWhenEitherFails)
{
    int used = 0;
    EXPECT_THROW(RunBandPipeline(
                     2,
                     [&, filled = 0](int) mutable {
                         if (++filled == 50) throw QuilletError(QStringLiteral("decoder"));
                         return true;
                     },
                     [&](int) { ++used; }),
                 QuilletError);
    EXPECT_LT(used, 50);

    int filled = 0;
    EXPECT_THROW(RunBandPipeline(
                     2, [&](int) { return ++filled < 100000; },
                     [&, count = 0](int) mutable {
                         if (++count == 10) throw std::runtime_error("shrink");
                     }),
                 std::runtime_error);
    EXPECT_LT(filled, 100);
}
