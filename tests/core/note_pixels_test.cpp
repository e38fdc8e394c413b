// SPDX-License-Identifier: MIT
// The date and the note's lines pinned to the pixel, on the wallpaper and on
// monitors' pictures: each case says where each character cell's top-left
// corner lands, and the drawing must be the text laid out there by Qt's own
// text layout, pixel for pixel. A line drawn a pixel off anywhere differs.
#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

#include "compose/ComposeWallpaper.h"
#include "compose/ScreenPicture.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/note/NoteLayout.h"
#include "compose/note/NoteSheet.h"
#include "compose/note/NoteSheetArt.h"
#include "compose/picture/PlacePicture.h"
#include "support/TestFiles.h"

namespace {

const QColor Background(20, 90, 160);
const QStringList Lines = {QStringLiteral("Call Anna at 9"), QString(), QStringLiteral("gyp|ÅÉ")};

QImage Flat(const QSize& size)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Background);
    return canvas;
}

// `text` with the top-left corner of its character cell at `cell`.
void DrawCell(QImage& canvas, const QFont& font, const QColor& color, QPoint cell,
              const QString& text)
{
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(cell, QSize(8192, 8192)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

// The first differing pixel, for the message.
QString FirstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return QStringLiteral("%1,%2").arg(x).arg(y);
    return QString();
}

class NotePixelsTest : public ::testing::Test {
protected:
    NotePixelsTest()
    {
        inputs.font.name = QStringLiteral("DejaVu Sans");
        inputs.font.height = -12;
        inputs.font.color = 0x2040C0;
        inputs.spacing = 3;
        inputs.noteLines = Lines;
        inputs.today = QDate(2026, 12, 16);
        inputs.outputPath = scratch.file(QStringLiteral("OutTest.BMP"));
    }

    ScratchDir scratch;
    CompositionInputs inputs;
};

struct WallpaperCase {
    int noteX;
    int noteY;
    QPoint date;       // its cell's top-left corner
    QPoint firstLine;  // the third line's is 30 rows lower
};

TEST_F(NotePixelsTest, WallpaperCellsSitAtTheirOffsetsFromTheNotePosition)
{
    const WallpaperCase cases[] = {
        {0, 0, {10, 163}, {10, 25}},        {100, 50, {110, 213}, {110, 75}},
        {873, 589, {883, 752}, {883, 614}},  // the sheet in the corner
        {500, 600, {510, 763}, {510, 625}},  // the date cut by the foot
        {-30, 10, {-20, 173}, {-20, 35}},    // the text's first letters off
    };
    const QFont font = ToQFont(inputs.font, inputs.pixelsPerInch);
    const QColor color = NoteFontColor(inputs.font);
    for (const WallpaperCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "note at " << c.noteX << "," << c.noteY);
        inputs.noteX = static_cast<std::int16_t>(c.noteX);
        inputs.noteY = static_cast<std::int16_t>(c.noteY);
        QImage drawn = Flat(QSize(WallCanvasWidth, WallCanvasHeight));
        DrawNoteAndWrite(drawn, inputs);

        QImage expected = Flat(drawn.size());
        QPainter(&expected).drawImage(c.noteX, c.noteY, NoteSheet());
        DrawCell(expected, font, color, c.date, NoteDateText(inputs.today));
        DrawCell(expected, font, color, c.firstLine, Lines[0]);
        DrawCell(expected, font, color, c.firstLine + QPoint(0, 30), Lines[2]);
        EXPECT_TRUE(drawn == expected)
            << "first differs at " << FirstDifference(drawn, expected).toStdString();
    }
}

struct ScreenCase {
    QSize screen;
    double scale;
    int noteX;
    int noteY;
    QPoint sheet;
    int pixelSize;
    QPoint date;
    QPoint firstLine;
    int thirdLineTop;
};

TEST_F(NotePixelsTest, ScreenCellsSitAtTheScaledOffsetsFromTheCarriedPosition)
{
    // The sheet's corner is the note position carried to the screen's size,
    // rounded down; each offset is scaled and rounded to the nearest.
    const ScreenCase cases[] = {
        {{1024, 768}, 1, 100, 50, {100, 50}, 12, {110, 213}, {110, 75}, 105},
        {{1920, 1080}, 1, 100, 50, {187, 70}, 12, {197, 233}, {197, 95}, 125},
        {{2560, 1440}, 1.5, 873, 589, {2182, 1104}, 18, {2197, 1349}, {2197, 1142}, 1187},
        {{3840, 2160}, 2, 500, 300, {1875, 843}, 24, {1895, 1169}, {1895, 893}, 953},
        {{1280, 1024}, 1.25, 333, 111, {416, 148}, 15, {429, 352}, {429, 179}, 217},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height() << "@"
                                        << c.scale << ", note at " << c.noteX << "," << c.noteY);
        inputs.noteX = static_cast<std::int16_t>(c.noteX);
        inputs.noteY = static_cast<std::int16_t>(c.noteY);
        QImage drawn = Flat(c.screen);
        DrawScreenNote(drawn, inputs, c.scale);

        QImage expected = Flat(c.screen);
        {
            QPainter painter(&expected);
            painter.translate(c.sheet);
            painter.scale(c.scale, c.scale);
            PaintNoteSheet(painter);
        }
        QFont font = ToQFont(inputs.font, inputs.pixelsPerInch);
        font.setPixelSize(c.pixelSize);
        const QColor color = NoteFontColor(inputs.font);
        DrawCell(expected, font, color, c.date, NoteDateText(inputs.today));
        DrawCell(expected, font, color, c.firstLine, Lines[0]);
        DrawCell(expected, font, color, QPoint(c.firstLine.x(), c.thirdLineTop), Lines[2]);
        EXPECT_TRUE(drawn == expected)
            << "first differs at " << FirstDifference(drawn, expected).toStdString();
    }
}

}  // namespace
