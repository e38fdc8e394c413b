// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QPainter>
#include <cstdint>
#include <random>
#include <vector>

#include "compose/picture/FastPng.h"
#include "support/TestFiles.h"

namespace {

std::uint32_t BigEndian(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// Decodes `png` with zlib's inflate alone (no PNG library): every chunk's
// CRC checked, the IDAT stream inflated whole (its Adler-32 checked by zlib)
// and the rows unfiltered. Fails the test on any fault.
QImage InflateOnly(const QByteArray& png)
{
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    QByteArray stream;
    int width = 0;
    int height = 0;
    bool ended = false;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const std::uint32_t size = BigEndian(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, size);
        const uLong crc = crc32(crc32(0, nullptr, 0),
                                reinterpret_cast<const Bytef*>(png.constData() + at + 4), size + 4);
        EXPECT_EQ(crc, BigEndian(png.constData() + at + 8 + size)) << type.constData();
        if (type == "IHDR") {
            width = static_cast<int>(BigEndian(data.constData()));
            height = static_cast<int>(BigEndian(data.constData() + 4));
        } else if (type == "IDAT") {
            stream += data;
        } else if (type == "IEND") {
            ended = at + 12 == png.size();
        }
        at += 12 + size;
    }
    EXPECT_TRUE(ended);
    const std::size_t rowBytes = std::size_t(width) * 3 + 1;
    std::vector<unsigned char> raw(rowBytes * height + 1);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(stream.constData()),
                         stream.size()),
              Z_OK);
    EXPECT_EQ(rawSize, rowBytes * height);
    QImage image(width, height, QImage::Format_RGB32);
    std::vector<unsigned char> above(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = raw.data() + rowBytes * y;
        EXPECT_EQ(row[0], 2) << "row " << y;
        for (std::size_t i = 1; i < rowBytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + above[i]);
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(row[1 + 3 * x], row[2 + 3 * x], row[3 + 3 * x]));
        above.assign(row, row + rowBytes);
    }
    return image;
}

// The picture given to the encoder a row at a time.
bool WriteRows(const QImage& picture, const FileSink& sink)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    FastPngRows rows(rgb.width(), rgb.height(), sink);
    for (int y = 0; y < rgb.height(); ++y)
        rows.addRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)),
                    y > 0 ? reinterpret_cast<const QRgb*>(rgb.constScanLine(y - 1)) : nullptr);
    return rows.finish();
}

QByteArray Encode(const QImage& picture)
{
    QByteArray out;
    EXPECT_TRUE(WriteRows(picture, [&out](const char* data, qsizetype size) {
        out.append(data, size);
        return true;
    }));
    return out;
}

void ExpectRoundTrip(const QImage& picture, const std::string& name)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QByteArray png = Encode(picture);
    EXPECT_TRUE(InflateOnly(png) == rgb) << name << " through zlib";
    EXPECT_TRUE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32) == rgb)
        << name << " through Qt's PNG reader";
}

// Smooth like a shrunk photograph, with grain, plus a flat sheet with
// sharp black text on it: what a monitor's picture holds.
QImage MonitorLike(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int grain = int(random() % 5) - 2;
            picture.setPixel(x, y,
                             qRgb(std::clamp(x * 255 / width + grain, 0, 255),
                                  std::clamp(128 + (x - y) / 8 + grain, 0, 255),
                                  std::clamp(y * 255 / height - grain, 0, 255)));
        }
    QPainter painter(&picture);
    painter.fillRect(width / 2, height / 8, width / 4, height / 3, QColor(250, 240, 170));
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    painter.drawText(width / 2 + 10, height / 8 + 40, QStringLiteral("Dentist at 4 pm"));
    return picture;
}

}  // namespace

// Each picture aims at one way an encoder goes wrong: runs that reach and
// cross the longest match (258) and a block's end, a picture of one row or
// one column, rows too wide for one block or one IDAT chunk, files of many
// blocks and chunks, every byte value after filtering (noise), a single
// colour (one symbol in a block's codes), and the most bits the bit writer
// takes at once: four literals with the longest codes, and runs with the
// most extra bits and the longest codes a rare byte apart.
TEST(FastPng, EveryPixelSurvivesZlibAndQt)
{
    std::mt19937 random(42);
    const auto noise = [&](int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.setPixel(x, y, random() | 0xFF000000u);
        return picture;
    };
    const auto flat = [](int width, int height, QRgb colour) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    };
    QImage stripes = flat(700, 300, qRgb(10, 10, 10));
    for (int y = 0; y < stripes.height(); y += 3)
        for (int x = (y * 7) % 300; x < stripes.width(); x += 301)
            stripes.setPixel(x, y, qRgb(9, 10, 11));
    // Filtered bytes mostly near 0, as a photograph's are, so that rare
    // symbols get the longest codes. In some rows 84 pixels as the row above
    // and 84 that add 128 to each byte (which nothing else does): 0 and a run
    // of 251 zeros, then 128 and a run of 251 of them, the runs with the most
    // bits. In others three pixels that add 128 to 136, nine rare literals in
    // a row, so that four of them are written together whatever the count
    // of literals before them.
    const int rareWidth = 1000;
    QImage rareRuns(rareWidth, 400, QImage::Format_RGB32);
    const auto nearZero = [&] {
        const int size = std::min(__builtin_ctz(static_cast<unsigned>(random()) | 1u << 20), 100);
        return random() % 2 == 0 ? size : -size;
    };
    for (int y = 0; y < rareRuns.height(); ++y)
        for (int x = 0; x < rareWidth; ++x) {
            const QRgb above = y > 0 ? rareRuns.pixel(x, y - 1) : qRgb(128, 128, 128);
            const bool runs = y % 10 == 5 && x >= 300 && x < 300 + 2 * 84;
            const bool rare = y % 10 == 7 && x >= 600 && x < 603;
            const int first = 128 + 3 * (x - 600);
            const int red = runs ? (x < 384 ? 0 : 128) : rare ? first : nearZero();
            const int green = runs ? red : rare ? first + 1 : nearZero();
            const int blue = runs ? red : rare ? first + 2 : nearZero();
            rareRuns.setPixel(x, y,
                              qRgb((qRed(above) + red) & 255, (qGreen(above) + green) & 255,
                                   (qBlue(above) + blue) & 255));
        }
    const struct {
        const char* name;
        QImage picture;
    } cases[] = {
        {"1x1", noise(1, 1)},
        {"one row", noise(333, 1)},
        {"one column", noise(1, 517)},
        {"noise", noise(257, 191)},
        {"wider than a block", noise(90000, 3)},
        {"black", flat(1920, 64, qRgb(0, 0, 0))},
        {"grey", flat(613, 97, qRgb(128, 128, 128))},
        {"runs broken at odd places", stripes},
        {"rare literals and runs", rareRuns},
        {"monitor-like", MonitorLike(1280, 720)},
        {"many blocks, 2000 x 1150", MonitorLike(2000, 1150)},
        {"many blocks, 1920 x 2400", MonitorLike(1920, 2400)},
        {"rows wider than a chunk", noise(800000, 3)},
        {"ARGB32", noise(64, 64).convertToFormat(QImage::Format_ARGB32)},
        {"RGB888", noise(65, 33).convertToFormat(QImage::Format_RGB888)},
    };
    for (const auto& c : cases) ExpectRoundTrip(c.picture, c.name);
}

TEST(FastPng, EveryBitmapOfTheSuiteSurvivesZlibAndQt)
{
    const QString suite = TestDataDir(QStringLiteral("bmpsuite"));
    if (suite.isEmpty()) {
        ASSERT_FALSE(TestDataRequired()) << "no bmpsuite test pictures in " QUILLET_TESTDATA_DIR;
        GTEST_SKIP() << "no bmpsuite test pictures";
    }
    int tried = 0;
    for (const QString& folder : {QStringLiteral("/g"), QStringLiteral("/q")})
        for (const QFileInfo& file :
             QDir(suite + folder).entryInfoList({QStringLiteral("*.bmp")}, QDir::Files)) {
            const QImage picture(file.filePath());
            if (picture.isNull()) continue;
            ExpectRoundTrip(picture, file.fileName().toStdString());
            ++tried;
        }
    EXPECT_GT(tried, 0);
}

// What zlib's fastest run-length setting makes of the same filtered rows:
// the size the monitors' pictures had before.
std::size_t ZlibRunLengthSize(const QImage& picture)
{
    const std::size_t rowBytes = std::size_t(picture.width()) * 3 + 1;
    std::vector<unsigned char> rows(rowBytes * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        unsigned char* out = rows.data() + rowBytes * y;
        *out++ = 2;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const QRgb above = y > 0 ? picture.pixel(x, y - 1) : 0;
            *out++ = static_cast<unsigned char>(qRed(p) - qRed(above));
            *out++ = static_cast<unsigned char>(qGreen(p) - qGreen(above));
            *out++ = static_cast<unsigned char>(qBlue(p) - qBlue(above));
        }
    }
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
    std::vector<unsigned char> out(deflateBound(&stream, rows.size()));
    stream.next_in = rows.data();
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    deflateEnd(&stream);
    return stream.total_out;
}

// The price of the speed: files barely larger than zlib's fastest
// run-length setting makes of the same monitor picture.
TEST(FastPng, StaysCloseToZlibsSize)
{
    const QImage picture = MonitorLike(1920, 1080);
    const double ours = Encode(picture).size();
    const double zlib = ZlibRunLengthSize(picture);
    EXPECT_LT(ours, zlib * 1.15) << ours << " bytes against zlib's " << zlib;
}

// Noise, which no code shrinks, costs its filtered rows and a few bytes of
// framing per 64 KB stored block, not a table of codes per block on top.
TEST(FastPng, BlocksCodesCannotShrinkAreStored)
{
    std::mt19937 random(5);
    QImage picture(1000, 600, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, random() | 0xFF000000u);
    const QByteArray png = Encode(picture);
    const qsizetype rows = picture.height() * (1 + 3 * qsizetype{picture.width()});
    // Signature, header and end; each IDAT chunk's framing; zlib's header
    // and checksum and the final block; each stored block's five bytes.
    const qsizetype framing = 8 + 25 + 12 + 12 * (rows / 65536 + 2) + 6 + 2;
    const qsizetype stored = 5 * (rows / 65535 + 2);
    EXPECT_LE(png.size(), rows + framing + stored) << png.size() << " bytes for " << rows;
    ExpectRoundTrip(picture, "noise");
}

// A sink that refuses is reported, whichever block was being written, and
// nothing is written after it.
TEST(FastPng, AFailingSinkIsReported)
{
    const QImage picture = MonitorLike(1920, 2400);
    int writes = 0;
    ASSERT_TRUE(WriteRows(picture, [&](const char*, qsizetype) { return ++writes > 0; }));
    for (const int accepted : {0, 1, 5, writes / 2, writes - 4, writes - 1}) {
        int calls = 0;
        EXPECT_FALSE(WriteRows(picture, [&](const char*, qsizetype) { return calls++ < accepted; }))
            << accepted;
        EXPECT_EQ(calls, accepted + 1);
    }
}
