// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QtEndian>

#include "compose/ComposeWallpaper.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/note/NoteSheet.h"
#include "compose/picture/PlacePicture.h"
#include "support/TestFiles.h"
#include "support/WholeComposition.h"
#include "util/QuilletError.h"

namespace {

// One flat colour, so a pixel that differs from it comes from the sheet or from text. Its red of
// 40 is low, which lets a test recognise red ink by a rise in that channel.
const QColor PictureColor(40, 160, 60);

// Each test sets fields of `inputs`, calls Compose() for the picture read back from disk, and
// compares it with Background(). What differs between the two is text.
class ComposeWallpaperTest : public ::testing::Test {
protected:
    // The picture has exactly the canvas size, so Background() can stand in for it with a plain
    // fill.
    void SetUp() override
    {
        QImage picture(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
        picture.fill(PictureColor);
        WriteBmp(scratch.file(QStringLiteral("picture.bmp")), picture);
        inputs.picturePath = scratch.file(QStringLiteral("picture.bmp"));
        inputs.font.name = QStringLiteral("DejaVu Sans");
        inputs.font.height = -12;
        inputs.today = QDate(2026, 12, 16);
        inputs.outputPath = scratch.file(QStringLiteral("OutTest.BMP"));
    }

    // The check is an EXPECT because gtest's ASSERT macros need a function returning void. The
    // conversion gives the result the same format as Background().
    QImage Compose()
    {
        EXPECT_EQ(ComposeWallpaper(inputs), inputs.outputPath);
        return QImage(inputs.outputPath, "BMP").convertToFormat(QImage::Format_RGB32);
    }

    // What the canvas shows without any text: the picture with the sheet on it.
    QImage Background() const
    {
        // The note position is read at the time of the call, so a test must set noteX and noteY
        // first.
        QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
        canvas.fill(PictureColor);
        // The temporary painter is gone at the end of the statement, so painting has finished
        // before the canvas is returned. Parts of the sheet beyond the canvas are clipped.
        QPainter(&canvas).drawImage(inputs.noteX, inputs.noteY, NoteSheet());
        return canvas;
    }

    ScratchDir scratch;
    CompositionInputs inputs;
};

// Smallest rectangle holding every pixel of `rows` that differs from `background`.
QRect InkBounds(const QImage& image, const QImage& background, int firstRow = 0,
                int endRow = WallCanvasHeight)
{
    // Uniting a null rectangle with another gives the other, so the first differing pixel starts
    // the bounds. With no difference the result stays equal to QRect(), which callers test for.
    // Pixels (3, 5) and (7, 6) give columns 3 to 7 and rows 5 to 6.
    QRect bounds;
    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background.pixel(x, y)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Ascent plus descent, without leading: the number of rows that one line's ink may occupy from its
// top.
int CellHeight(const NoteFont& font)
{
    const QFontMetrics metrics(ToQFont(font, 96));
    return metrics.ascent() + metrics.descent();
}

TEST_F(ComposeWallpaperTest, DrawsTheSheetOpaqueAndOnlyTheDateBelowItsFoot)
{
    inputs.noteX = 100;
    inputs.noteY = 50;
    const QImage out = Compose();
    ASSERT_EQ(out.size(), QSize(WallCanvasWidth, WallCanvasHeight));
    const QImage background = Background();
    // No note lines are set here, so the ink found has to be the date, which starts 10 columns and
    // 163 rows into the sheet: at (110, 213).
    const QRect ink = InkBounds(out, background);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 100 + 10);
    EXPECT_GE(ink.top(), 50 + 163);
    // bottom() is the last row inside the rectangle, hence a strict comparison with the first row
    // past the cell.
    EXPECT_LT(ink.bottom(), 50 + 163 + CellHeight(inputs.font));
    // The sheet replaced the picture exactly, down to the row above the date.
    EXPECT_EQ(InkBounds(out, background, 0, 50 + 163), QRect());
}

TEST_F(ComposeWallpaperTest, ClipsASheetNearTheCornerAndLosesTheDate)
{
    inputs.noteX = 1000;
    inputs.noteY = 700;
    const QImage out = Compose();
    const QImage sheet = NoteSheet();
    // Of the sheet, 1024 - 1000 = 24 columns and 768 - 700 = 68 rows remain on the canvas. The
    // ASSERT stops at the first wrong pixel instead of reporting up to 1632.
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(out.pixel(1000 + x, 700 + y), sheet.pixel(x, y)) << x << "," << y;
    // Nothing else anywhere: the date at (1010, 863) is off the canvas.
    EXPECT_EQ(InkBounds(out, Background()), QRect());
}

// The advance is the spacing minus the signed height: 3 - (-12) = 15 rows down, but 3 - 14 = -11,
// which is 11 rows up.
struct AdvanceCase {
    int height;
    int spacing;
    int advance;
};

// Where a line's ink starts moves by the advance for every line, empty ones
// included; a positive (cell) height moves the lines upwards when the spacing
// is smaller than it.
TEST_F(ComposeWallpaperTest, AdvancesEachLineBySpacingMinusSignedHeight)
{
    const AdvanceCase cases[] = {{-12, 3, 15}, {-12, 0, 12}, {-16, 30, 46}, {14, 3, -11}};
    inputs.noteX = 300;
    inputs.noteY = 300;
    // One background serves every case, since only the font height, the spacing and the lines
    // change, and none of them enter it.
    const QImage background = Background();
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", spacing " << c.spacing);
        inputs.font.height = c.height;
        inputs.spacing = static_cast<std::int16_t>(c.spacing);
        // Rows above the date only, and nothing above the sheet for the upward case.
        const int firstRow = 300 - 3 * 11;
        // The date starts at row 463, so ending at 460 keeps its ink out of the bounds. The
        // largest advance still fits: the third line then starts at 325 + 2 * 46 = 417.
        const int endRow = 300 + 160;

        inputs.noteLines = QStringList{QStringLiteral("Hello")};
        const QRect first = InkBounds(Compose(), background, firstRow, endRow);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_GE(first.top(), 300 + 25);
        EXPECT_LT(first.bottom(), 300 + 25 + CellHeight(inputs.font));
        EXPECT_GE(first.left(), 300 + 10);

        // Two empty lines put the text two advances further on: from row 325 to 355 for an advance
        // of 15, and to 303 for one of -11.
        inputs.noteLines = QStringList{QString(), QString(), QStringLiteral("Hello")};
        const QRect third = InkBounds(Compose(), background, firstRow, endRow);
        // Comparing whole rectangles also checks that the left edge and the size of the ink did
        // not change.
        EXPECT_EQ(third.translated(0, -2 * c.advance), first);
    }
}

TEST_F(ComposeWallpaperTest, DrawsTextWithoutFillingTheCellBehindIt)
{
    inputs.noteX = 200;
    inputs.noteY = 200;
    inputs.font.color = 0x0000FF;  // red
    // Runs off the sheet's right edge onto the picture.
    inputs.noteLines =
        QStringList{QStringLiteral("I I I I I I I I I I I I I I I I I I I I I I I I I")};
    const QImage out = Compose();
    // Only the rows of this rectangle are used; the loop takes its columns from the sheet's right
    // edge to the canvas edge.
    const QRect cell(200 + 10, 200 + 25, WallCanvasWidth, CellHeight(inputs.font));
    int picture = 0;
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = 200 + NoteSheetWidth; x < WallCanvasWidth; ++x) {
            const QColor pixel = out.pixelColor(x, y);
            // Smoothed red over the picture still has more red than 40. A dark fill behind the
            // text would land in the failure branch, while a light one would count as ink and
            // outnumber the picture pixels.
            if (pixel == PictureColor)
                ++picture;
            else if (pixel.red() > PictureColor.red())
                ++ink;
            else
                ADD_FAILURE() << "neither picture nor red ink at " << x << "," << y;
        }
    // Without ink beyond the sheet the next check would hold even if the text never reached the
    // picture.
    EXPECT_GT(ink, 0);
    EXPECT_GT(picture, ink);  // the gaps between the strokes show the picture
}

TEST_F(ComposeWallpaperTest, WritesA24BitBitmapOfTheCanvas)
{
    Compose();
    const QByteArray bmp = ReadAll(inputs.outputPath);
    // The two readers below do not check bounds, so the header must be there before they are used.
    ASSERT_GE(bmp.size(), 54);
    const auto u32 = [&bmp](int at) { return qFromLittleEndian<quint32>(bmp.constData() + at); };
    const auto u16 = [&bmp](int at) { return qFromLittleEndian<quint16>(bmp.constData() + at); };
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    // A row of 1024 * 3 = 3072 bytes is already a multiple of four, so no padding is added and the
    // file has 2359350 bytes.
    EXPECT_EQ(u32(2), 54u + 1024u * 768u * 3u);
    EXPECT_EQ(qsizetype(u32(2)), bmp.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(qint32(u32(18)), 1024);
    EXPECT_EQ(qint32(u32(22)), 768);  // positive: bottom-up
    EXPECT_EQ(u16(28), 24u);
    EXPECT_EQ(u32(30), 0u);
}

struct BadPictureCase {
    const char* name;
    QByteArray bytes;   // empty: no file at all
    const char* error;  // "%1": the picture's path
};

// A picture that cannot be read stops the composition before anything is
// written: the previous wallpaper stays byte for byte, no temporary is left.
TEST_F(ComposeWallpaperTest, BadPictureKeepsThePreviousOutput)
{
    // The JPEG header contains a zero byte, so its length is given: six bytes and the seven of
    // "garbage" make 13.
    const BadPictureCase cases[] = {
        {"missing file", {}, "Cannot open file %1"},
        // Qt's GIF reader knows the content, whatever the name, and names its format.
        {"damaged GIF named .jpg", QByteArray("GIF89a\x01\x00\x01\x00"), "GIF image is not valid"},
        {"text named .jpg", QByteArray("Milk, bread"), "JPEG error #53: Not a JPEG file"},
        {"broken JPEG header", QByteArray("\xFF\xD8\xFF\xC0\x00\x02garbage", 13), "JPEG error #"},
        {"broken bitmap", QByteArray("BM not a bitmap"), "Bitmap image is not valid"},
    };
    const QByteArray previous("previous wallpaper");
    for (const BadPictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so the listing at the end holds only what this case
        // left there.
        ScratchDir dir;
        inputs.outputPath = dir.file(QStringLiteral("OutTest.BMP"));
        WriteAll(inputs.outputPath, previous);
        // Content starting with "BM" gets a bitmap extension in mixed case; everything else, the
        // missing file included, is named .jpg.
        const bool bitmap = QByteArray(c.bytes).startsWith("BM");
        inputs.picturePath =
            dir.file(bitmap ? QStringLiteral("picture.BmP") : QStringLiteral("picture.jpg"));
        if (!c.bytes.isEmpty()) WriteAll(inputs.picturePath, c.bytes);

        try {
            ComposeWallpaper(inputs);
            ADD_FAILURE() << "no error";
        } catch (const QuilletError& error) {
            const QString expected = QString::fromUtf8(c.error).replace("%1", inputs.picturePath);
            // Only the start is compared, so a case may leave out the variable end of a message,
            // such as the number after "JPEG error #".
            EXPECT_TRUE(error.text().startsWith(expected)) << error.text().toStdString();
        }
        EXPECT_EQ(ReadAll(inputs.outputPath), previous);
        QStringList expectedFiles{QStringLiteral("OutTest.BMP")};
        if (!c.bytes.isEmpty()) expectedFiles.append(QFileInfo(inputs.picturePath).fileName());
        // Hidden files are listed too, so a temporary whose name starts with a dot would be
        // noticed.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        expectedFiles.sort();
        EXPECT_EQ(files, expectedFiles);
    }
}

TEST_F(ComposeWallpaperTest, ReportsAnOutputThatCannotBeCreated)
{
    // The picture is still the valid one from SetUp, so the error can only concern the output,
    // whose directory does not exist.
    inputs.outputPath = scratch.file(QStringLiteral("no-such-dir/OutTest.BMP"));
    try {
        ComposeWallpaper(inputs);
        ADD_FAILURE() << "no error";
    } catch (const QuilletError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Cannot create file ") + inputs.outputPath +
                                    QStringLiteral("\nNo such file or directory"));
    }
}

}  // namespace
