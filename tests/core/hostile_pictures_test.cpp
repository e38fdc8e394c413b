// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <malloc.h>

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "compose/picture/PictureDraw.h"
#include "compose/picture/PlacePicture.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

struct Outcome {
    int drawn = 0;
    int refused = 0;
};

// Every file must either be drawn or refused with its format's own error
// (or the limit every picture has); a crash, a hang or any other error fails.
Outcome DrawEach(const QStringList& paths, const QString& formatError)
{
    Outcome outcome;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        try {
            DrawPictureFile(path, canvas);
            ++outcome.drawn;
        } catch (const QuilletError& e) {
            EXPECT_TRUE(e.text().startsWith(formatError) ||
                        e.text().startsWith(QLatin1String("Picture too large: ")))
                << e.text().toStdString();
            ++outcome.refused;
        }
    }
    return outcome;
}

// While one lives, every allocation hands out memory filled with one byte
// of the caller's choosing, as if left over from earlier work.
class HeapLeftovers {
public:
    explicit HeapLeftovers(int byte) { mallopt(M_PERTURB, byte); }
    ~HeapLeftovers() { mallopt(M_PERTURB, 0); }
    HeapLeftovers(const HeapLeftovers&) = delete;
    HeapLeftovers& operator=(const HeapLeftovers&) = delete;
};

struct Drawn {
    QImage canvas;
    QString error;
};

Drawn DrawOverLeftovers(const QString& path, int leftover)
{
    Drawn drawn{QImage(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32), {}};
    drawn.canvas.fill(Qt::black);
    const HeapLeftovers leftovers(leftover);
    try {
        DrawPictureFile(path, drawn.canvas);
    } catch (const QuilletError& e) {
        drawn.error = e.text();
    }
    return drawn;
}

// The same file drawn over different leftovers in memory must give the same
// wallpaper (or the same error): nothing of an earlier allocation may show.
void ExpectSameOverAnyLeftovers(const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    const Drawn first = DrawOverLeftovers(path, 0x11);
    const Drawn second = DrawOverLeftovers(path, 0xA5);
    EXPECT_EQ(first.error, second.error);
    EXPECT_TRUE(first.canvas == second.canvas);
}

QStringList FilesIn(const QString& dir, const QString& pattern)
{
    QStringList paths;
    for (const QFileInfo& info : QDir(dir).entryInfoList({pattern}, QDir::Files, QDir::Name))
        paths << info.filePath();
    return paths;
}

}  // namespace

TEST(HostilePictures, BitmapSuiteIsDrawnOrRefusedCleanly)
{
    const QString suite = TestDataDir(QStringLiteral("bmpsuite"));
    if (suite.isEmpty()) {
        ASSERT_FALSE(TestDataRequired()) << "no bmpsuite test pictures in " QUILLET_TESTDATA_DIR;
        GTEST_SKIP() << "no bmpsuite test pictures";
    }
    const QString notBitmap = QStringLiteral("Bitmap image is not valid");

    // The good ones are ordinary bitmaps: every one must be drawn.
    const QStringList good = FilesIn(suite + QStringLiteral("/g"), QStringLiteral("*.bmp"));
    ASSERT_FALSE(good.isEmpty());
    const Outcome goodOutcome = DrawEach(good, notBitmap);
    EXPECT_EQ(goodOutcome.refused, 0);

    QStringList odd = FilesIn(suite + QStringLiteral("/q"), QStringLiteral("*.bmp"));
    odd << FilesIn(suite + QStringLiteral("/b"), QStringLiteral("*.bmp"));
    const Outcome oddOutcome = DrawEach(odd, notBitmap);
    EXPECT_EQ(oddOutcome.drawn + oddOutcome.refused, odd.size());
}

TEST(HostilePictures, BitmapSuiteShowsNothingLeftInMemory)
{
    const QString suite = TestDataDir(QStringLiteral("bmpsuite"));
    if (suite.isEmpty()) {
        ASSERT_FALSE(TestDataRequired()) << "no bmpsuite test pictures in " QUILLET_TESTDATA_DIR;
        GTEST_SKIP() << "no bmpsuite test pictures";
    }
    for (const char* sub : {"/g", "/q", "/b"})
        for (const QString& path : FilesIn(suite + QLatin1String(sub), QStringLiteral("*.bmp")))
            ExpectSameOverAnyLeftovers(path);
}

namespace {

void AppendLe(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i) bytes.append(char(value >> (8 * i) & 0xFF));
}

// An 8 x 8 bitmap of 8 bits per pixel, stored bottom row first, with the
// pixel data `data` as it is in the file. Index 1 is red, the last index 255
// yellow; every other index has a colour of its own, none of them black.
QByteArray Bitmap8x8(quint32 compression, const QByteArray& data)
{
    constexpr quint32 dataOffset = 14 + 40 + 256 * 4;
    QByteArray bytes("BM");
    AppendLe(bytes, dataOffset + 64, 4);  // the size of an intact file
    AppendLe(bytes, 0, 4);
    AppendLe(bytes, dataOffset, 4);
    for (const quint32 field : {40u, 8u, 8u}) AppendLe(bytes, field, 4);
    AppendLe(bytes, 1, 2);  // planes
    AppendLe(bytes, 8, 2);  // bits per pixel
    for (const quint32 field : {compression, 64u, 2835u, 2835u, 256u, 0u})
        AppendLe(bytes, field, 4);
    for (int i = 0; i < 256; ++i) {
        const QRgb colour = i == 1 ? qRgb(255, 0, 0) : qRgb(i, 200, 255 - i);
        AppendLe(bytes, colour & 0xFFFFFF, 4);
    }
    return bytes + data;
}

}  // namespace

// What a damaged bitmap does not define shows black, like the canvas around
// it; what it defines shows, the palette's last colour too, whatever the
// memory beneath held.
TEST(HostilePictures, DamagedBitmapsLeaveTheirUndefinedPixelsBlack)
{
    const QByteArray redRow(8, '\x01');
    struct Case {
        const char* name;
        quint32 compression;
        QByteArray data;
        std::vector<const char*> rows;  // top to bottom, R red, Y yellow, . black
    };
    const Case cases[] = {
        {"the file ends after four of eight rows",
         0,
         redRow + redRow + redRow + redRow,
         {"........", "........", "........", "........", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR",
          "RRRRRRRR"}},
        {"run-length data ends the picture after its first row",
         1,
         QByteArray("\x08\x01\x00\x01", 4),
         {"........", "........", "........", "........", "........", "........", "........",
          "RRRRRRRR"}},
        {"run-length data skips pixels and rows",
         1,
         QByteArray("\x02\x01\x00\x02\x04\x05\x02\x01\x00\x01", 10),
         {"........", "........", "......RR", "........", "........", "........", "........",
          "RR......"}},
        {"run-length data ends without its end mark",
         1,
         QByteArray("\x08\x01\x00\x00\x04\x01", 6),
         {"........", "........", "........", "........", "........", "........", "RRRR....",
          "RRRRRRRR"}},
        {"run-length data of the last colour skips pixels",
         1,
         QByteArray("\x03\xFF\x00\x02\x03\x00\x02\xFF\x00\x01", 10),
         {"........", "........", "........", "........", "........", "........", "........",
          "YYY...YY"}},
        {"every pixel of an intact file is the last colour",
         0,
         QByteArray(64, '\xFF'),
         {"YYYYYYYY", "YYYYYYYY", "YYYYYYYY", "YYYYYYYY", "YYYYYYYY", "YYYYYYYY", "YYYYYYYY",
          "YYYYYYYY"}},
    };
    const ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QStringLiteral("damaged.bmp"));
        WriteAll(path, Bitmap8x8(c.compression, c.data));
        ExpectSameOverAnyLeftovers(path);
        const Drawn drawn = DrawOverLeftovers(path, 0x3C);
        ASSERT_TRUE(drawn.error.isEmpty()) << drawn.error.toStdString();
        // A small picture is centred unscaled.
        const PictureRect rect = PlacePicture(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(drawn.canvas.pixel(rect.left + x, rect.top + y),
                          c.rows[y][x] == 'R'   ? qRgb(255, 0, 0)
                          : c.rows[y][x] == 'Y' ? qRgb(255, 200, 0)
                                                : qRgb(0, 0, 0))
                    << "at " << x << ", " << y;
    }
}

TEST(HostilePictures, DamagedJpegsAreDrawnOrRefusedCleanly)
{
    const QString dir = TestDataDir(QStringLiteral("badjpeg"));
    if (dir.isEmpty()) {
        ASSERT_FALSE(TestDataRequired())
            << "no damaged JPEG test pictures in " QUILLET_TESTDATA_DIR;
        GTEST_SKIP() << "no damaged JPEG test pictures";
    }
    const QStringList files = FilesIn(dir, QStringLiteral("*.jpg"));
    ASSERT_FALSE(files.isEmpty());
    const Outcome outcome = DrawEach(files, QStringLiteral("JPEG error #"));
    EXPECT_GT(outcome.refused, 0);
}
