// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "compose/ScreenPicture.h"
#include "compose/ScreenPictureFile.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/note/NoteSheet.h"
#include "compose/note/NoteSheetArt.h"
#include "compose/picture/PictureDraw.h"
#include "compose/picture/PlacePicture.h"
#include "desktop/SaveWallpaper.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

const QSize Screens[] = {{1920, 1080}, {2560, 1440}, {3840, 2160}};

// A picture of 4 x 4 flat cells, each its own colour, so every place on a
// drawn canvas tells which part of the picture landed there.
QColor CellColor(int column, int row)
{
    return QColor(40 + 60 * column, 40 + 60 * row, 200 - 40 * ((column + row) % 4));
}

QImage Cells(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            painter.fillRect(
                QRect(QPoint(column * width / 4, row * height / 4),
                      QPoint((column + 1) * width / 4 - 1, (row + 1) * height / 4 - 1)),
                CellColor(column, row));
    return picture;
}

bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

struct CoverCase {
    const char* name;
    int width;
    int height;
};

// Cover fill, wide, tall, square and smaller than the screen, each drawn for
// three screens in one decode beside the wallpaper canvas: every screen
// pixel shows the part of the picture the centred, cropped cover places
// there, and none is left black.
TEST(CoverFill, EachScreenShowsThePictureCentredAndCropped)
{
    const CoverCase cases[] = {
        {"wide", 4800, 1200}, {"tall", 1200, 4800}, {"square", 4000, 4000}, {"small", 800, 600}};
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir dir;
        const QString path = dir.file(QStringLiteral("cells.jpg"));
        WriteJpeg(path, Cells(c.width, c.height), 100);
        CanvasSizes sizes;
        for (const QSize& screen : Screens) sizes.covers.push_back(screen);
        const PictureCanvases canvases = DrawnPictureCanvases(path, sizes);
        ASSERT_EQ(canvases.covers.size(), std::size(Screens));
        EXPECT_EQ(canvases.wallpaper.size(), QSize(WallCanvasWidth, WallCanvasHeight));

        for (std::size_t i = 0; i < std::size(Screens); ++i) {
            const QSize screen = Screens[i];
            SCOPED_TRACE(screen.width());
            const QImage& canvas = canvases.covers[i];
            ASSERT_EQ(canvas.size(), screen);
            const PictureRect rect =
                CoverPicture(c.width, c.height, screen.width(), screen.height());
            // Proportions kept, the screen covered, the overflow split evenly.
            EXPECT_NEAR(double(rect.width) / rect.height, double(c.width) / c.height, 0.002);
            EXPECT_TRUE(rect.width == screen.width() || rect.height == screen.height());
            EXPECT_GE(rect.width, screen.width());
            EXPECT_GE(rect.height, screen.height());
            EXPECT_LE(std::abs(2 * rect.left + rect.width - screen.width()), 1);
            EXPECT_LE(std::abs(2 * rect.top + rect.height - screen.height()), 1);

            int checked = 0;
            for (int y = 5; y < screen.height(); y += screen.height() / 23) {
                for (int x = 5; x < screen.width(); x += screen.width() / 31) {
                    // The picture point drawn here, as a fraction of the picture.
                    const double u = (x + 0.5 - rect.left) / rect.width;
                    const double v = (y + 0.5 - rect.top) / rect.height;
                    // Near a cell border the shrink blends both cells.
                    const double margin = 0.01;
                    if (std::abs(u * 4 - std::round(u * 4)) < margin * 4 ||
                        std::abs(v * 4 - std::round(v * 4)) < margin * 4)
                        continue;
                    const QColor expected = CellColor(int(u * 4), int(v * 4));
                    ASSERT_TRUE(Near(canvas.pixelColor(x, y), expected, 4))
                        << x << "," << y << " shows "
                        << canvas.pixelColor(x, y).name().toStdString() << " for "
                        << expected.name().toStdString();
                    ++checked;
                }
            }
            EXPECT_GT(checked, 300);
        }
    }
}

TEST(CoverFill, ExactRectangles)
{
    EXPECT_EQ(CoverPicture(6000, 4000, 3840, 2160), (PictureRect{0, -200, 3840, 2560}));
    EXPECT_EQ(CoverPicture(4000, 1000, 1920, 1080), (PictureRect{-1200, 0, 4320, 1080}));
    EXPECT_EQ(CoverPicture(1000, 1000, 2560, 1440), (PictureRect{0, -560, 2560, 2560}));
    EXPECT_EQ(CoverPicture(1920, 1080, 1920, 1080), (PictureRect{0, 0, 1920, 1080}));
    // The overflowing side is rounded to the nearest pixel, then the overflow
    // split with the odd pixel on the right or below: 2005.7 and 3565.7
    // make 2006 and 3566, 2931.4 makes 2931.
    EXPECT_EQ(CoverPicture(13, 7, 1920, 1080), (PictureRect{-43, 0, 2006, 1080}));
    EXPECT_EQ(CoverPicture(7, 13, 1920, 1080), (PictureRect{0, -1243, 1920, 3566}));
    EXPECT_EQ(CoverPicture(19, 7, 1920, 1080), (PictureRect{-505, 0, 2931, 1080}));
    // A picture of one row covering a tall screen: the side stays in range.
    const PictureRect thin = CoverPicture(268435456, 1, 16384, 16384);
    EXPECT_GT(thin.width, 16384);
    EXPECT_EQ(thin.height, 16384);
    EXPECT_LE(std::abs(2 * std::int64_t{thin.left} + thin.width - 16384), 1);
}

class ScreenNoteTest : public ::testing::Test {
protected:
    ScreenNoteTest()
    {
        inputs.font.name = QStringLiteral("DejaVu Sans");
        inputs.font.height = -12;
        inputs.today = QDate(2026, 12, 16);
        inputs.outputPath = scratch.file(QStringLiteral("OutTest.BMP"));
    }

    static QImage Flat(const QSize& size)
    {
        QImage canvas(size, QImage::Format_RGB32);
        canvas.fill(Background);
        return canvas;
    }

    static QRect InkBounds(const QImage& image)
    {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (row[x] != Background.rgb()) bounds |= QRect(x, y, 1, 1);
        }
        return bounds;
    }

    static inline const QColor Background{20, 90, 160};
    ScratchDir scratch;
    CompositionInputs inputs;
};

// The sheet lands at the note position carried to the screen's size
// (rounded down) and has the note box's size times the scale.
TEST_F(ScreenNoteTest, SheetAtTheRelativePlaceAndTheScaledSize)
{
    struct Case {
        QSize screen;
        double scale;
        int noteX;
        int noteY;
        QRect sheet;
    };
    const Case cases[] = {
        {{1920, 1080}, 1, 828, 50, {1552, 70, 151, 179}},
        {{2560, 1440}, 2, 512, 384, {1280, 720, 302, 358}},
        {{3840, 2160}, 1.5, 100, 601, {375, 1690, 227, 269}},
        {{1024, 768}, 1, 0, 0, {0, 0, 151, 179}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        inputs.noteX = static_cast<std::int16_t>(c.noteX);
        inputs.noteY = static_cast<std::int16_t>(c.noteY);
        EXPECT_EQ(NoteOriginOn(c.screen, c.noteX, c.noteY), c.sheet.topLeft());
        QImage canvas = Flat(c.screen);
        DrawScreenNote(canvas, inputs, c.scale);
        EXPECT_EQ(InkBounds(canvas), c.sheet);
    }
}

// Where the scaled note would cross a monitor's edge it moves inside, 8
// pixels times the scale from that edge (less where the monitor is barely
// larger), and everything drawn (sheet, date, lines) is on the monitor; one
// wholly inside stays at its carried place, even touching an edge.
TEST_F(ScreenNoteTest, WholeNoteInsideEveryMonitor)
{
    struct Case {
        const char* name;
        QSize screen;
        double scale;
        int noteX;
        int noteY;
        QPoint corner;  // of the sheet; a negative coordinate is not checked
        QStringList lines = {};
    };
    const QString wide(40, QLatin1Char('W'));
    const Case cases[] = {
        {"1280 x 800 at 200 %, the default place", {1280, 800}, 2, 828, 50, {962, 52}},
        {"1024 x 768 at 200 %", {1024, 768}, 2, 828, 50, {706, 50}},
        {"800 x 600 at 150 %", {800, 600}, 1.5, 828, 50, {561, 39}},
        {"narrow monitor", {768, 1366}, 1, 1000, 700, {609, 1179}},
        {"near the foot", {1920, 1080}, 1, 100, 760, {187, 893}},
        {"bottom right corner", {2560, 1440}, 2, 1024, 768, {2242, 1066}},
        {"beyond the top left", {1920, 1080}, 1, -40, -30, {8, 8}},
        {"wholly inside stays", {1920, 1080}, 1.25, 828, 50, {1552, 70}},
        {"touching the corner stays", {1024, 768}, 1, 0, 0, {0, 0}},
        {"touching the right edge stays", {1024, 768}, 1, 873, 589, {873, 589}},
        {"taller than the monitor: top edge on it", {640, 480}, 4, 828, 300, {18, 0}},
        {"a line reaching past the sheet", {1920, 1080}, 1, 828, 50, {-1, 70}, {wide}},
        {"a line past the sheet at 200 %", {1280, 800}, 2, 700, 50, {-1, 52}, {wide}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inputs.noteX = static_cast<std::int16_t>(c.noteX);
        inputs.noteY = static_cast<std::int16_t>(c.noteY);
        inputs.noteLines = c.lines;
        QImage canvas = Flat(c.screen);
        DrawScreenNote(canvas, inputs, c.scale);
        const QRect ink = InkBounds(canvas);
        const QSize sheet(static_cast<int>(std::ceil(NoteSheetWidth * c.scale)),
                          static_cast<int>(std::ceil(NoteSheetHeight * c.scale)));
        if (c.corner.x() >= 0) {
            EXPECT_EQ(ink.left(), c.corner.x());
        }
        if (c.corner.y() >= 0) {
            EXPECT_EQ(ink.top(), c.corner.y());
        }
        // Nothing cut: the whole sheet is on the picture.
        EXPECT_GE(ink.width(), sheet.width() - 1);
        if (sheet.height() <= c.screen.height()) {
            EXPECT_LE(std::abs(ink.height() - sheet.height()), 1);
        }
        if (!c.lines.isEmpty()) {
            // The line's ink, well past the sheet, keeps the margin too (its
            // last letter's ink ends a little before its advance).
            const int edge = c.screen.width() - 1 - static_cast<int>(8 * c.scale);
            EXPECT_GT(ink.width(), sheet.width() + 20);
            EXPECT_LE(ink.right(), edge);
            EXPECT_GE(ink.right(), edge - 3);
        }
    }
}

// At scale 1 the sheet drawn by code is the built-in sheet, pixel for pixel.
TEST_F(ScreenNoteTest, SheetDrawnByCodeIsTheBuiltInSheetAtScaleOne)
{
    QImage drawn(NoteSheetWidth, NoteSheetHeight, QImage::Format_RGB32);
    QPainter painter(&drawn);
    PaintNoteSheet(painter);
    painter.end();
    EXPECT_TRUE(drawn == NoteSheet());
}

// At scale 2 the note's line is the text drawn directly in the font of twice
// the size at twice the offsets: no picture of the text was enlarged. An
// enlarged scale-1 drawing differs from it, so the comparison would catch one.
TEST_F(ScreenNoteTest, TextAtScaleTwoIsDrawnAtTheLargerSizeNotEnlarged)
{
    inputs.noteX = 300;
    inputs.noteY = 200;
    const QSize screen(2048, 1536);
    QImage note = Flat(screen);
    inputs.noteLines = {QStringLiteral("Call Anna at 9")};
    DrawScreenNote(note, inputs, 2);

    QImage expected = Flat(screen);
    inputs.noteLines.clear();
    DrawScreenNote(expected, inputs, 2);
    {
        QFont font = ToQFont(inputs.font, inputs.pixelsPerInch);
        font.setPixelSize(24);
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(NoteFontColor(inputs.font));
        const QFontMetrics metrics(font, &expected);
        painter.drawText(QPoint(600 + 20, 400 + 50 + metrics.ascent()),
                         QStringLiteral("Call Anna at 9"));
    }
    EXPECT_TRUE(note == expected);

    // The same note at scale 1, enlarged smoothly: visibly softer.
    QImage small = Flat(QSize(1024, 768));
    inputs.noteLines = {QStringLiteral("Call Anna at 9")};
    DrawScreenNote(small, inputs, 1);
    const QImage enlarged = small.scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect line(620, 440, 300, 40);
    EXPECT_FALSE(note.copy(line) == enlarged.copy(line));
}

// The desktop side of a save, recording what it was given.
class RecordingDesktop : public DesktopSteps {
public:
    void writeDesktopValues(int wallStyleIndex) override { style = wallStyleIndex; }
    Monitors monitors() override { return screens; }
    bool takesMonitorPixels() override { return takesPixels; }
    void setWallpaper(const QString& path, MonitorPictures given) override
    {
        wallpaper = path;
        pictures = std::move(given);
        ++wallpapersSet;
    }

    Monitors screens;
    bool takesPixels = false;
    int style = -2;
    QString wallpaper;
    MonitorPictures pictures;
    int wallpapersSet = 0;
};

class SaveFullScreenTest : public ::testing::Test {
protected:
    SaveFullScreenTest()
    {
        WriteJpeg(scratch.file(QStringLiteral("photo.jpg")), Cells(3000, 2000), 92);
        inputs.picturePath = scratch.file(QStringLiteral("photo.jpg"));
        inputs.noteX = 700;
        inputs.noteY = 400;
        inputs.font.name = QStringLiteral("DejaVu Sans");
        inputs.font.height = -12;
        inputs.noteLines = {QStringLiteral("Buy milk"), QStringLiteral("Call Anna")};
        inputs.today = QDate(2026, 12, 16);
        desktop.screens = {{QStringLiteral("DP-1"), QRect(0, 0, 2560, 1440), 2},
                           {QStringLiteral("HDMI-1"), QRect(2560, 0, 1920, 1080), 1}};
    }

    QString Save(const QString& folder, int style)
    {
        QDir().mkpath(scratch.file(folder));
        inputs.outputPath = scratch.file(folder + QStringLiteral("/OutTest.BMP"));
        return SaveWallpaper(inputs, style, &desktop, [this](const CanvasSizes& sizes) {
            return DrawnPictureCanvases(inputs.picturePath, sizes);
        });
    }

    ScratchDir scratch;
    CompositionInputs inputs;
    RecordingDesktop desktop;
};

// A monitor of the same size and scale as an earlier one gets that one's
// picture; the same size at another scale, its own note size.
TEST_F(SaveFullScreenTest, SameMonitorsGetTheSamePicture)
{
    const Monitor plain{QStringLiteral("DP-1"), QRect(0, 0, 1280, 1024), 1};
    const Monitor scaled{QStringLiteral("DP-2"), QRect(1280, 0, 1280, 1024), 1.25};
    const Monitor again{QStringLiteral("DP-3"), QRect(2560, 0, 1280, 1024), 1};
    const auto alone = [&](const Monitor& monitor, const QString& folder) {
        desktop.screens = {monitor};
        Save(folder, FullScreenDisplay);
        return ReadAll(desktop.pictures.at(0).path);
    };
    const QByteArray plainAlone = alone(plain, QStringLiteral("plain"));
    const QByteArray scaledAlone = alone(scaled, QStringLiteral("scaled"));
    ASSERT_FALSE(plainAlone == scaledAlone);

    desktop.screens = {plain, scaled, again};
    Save(QStringLiteral("three"), FullScreenDisplay);
    ASSERT_EQ(desktop.pictures.size(), 3u);
    EXPECT_TRUE(ReadAll(desktop.pictures[0].path) == plainAlone);
    EXPECT_TRUE(ReadAll(desktop.pictures[1].path) == scaledAlone);
    EXPECT_TRUE(ReadAll(desktop.pictures[2].path) == plainAlone);
    EXPECT_EQ(desktop.pictures[2].path, scratch.file(QStringLiteral("three/OutTest-screen2.png")));
    EXPECT_EQ(desktop.pictures[2].monitor.name, again.name);
}

// "Full Screen Display" writes the same OutTest.BMP as "Center Display",
// byte for byte, then a PNG per monitor at its size, handed to the desktop
// in monitor order.
TEST_F(SaveFullScreenTest, WritesTheCenterBitmapThenAPicturePerMonitor)
{
    const QString center = Save(QStringLiteral("center"), CenterDisplay);
    EXPECT_TRUE(desktop.pictures.empty());
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("center/OutTest-screen0.png"))));

    const QString full = Save(QStringLiteral("full"), FullScreenDisplay);
    EXPECT_EQ(desktop.style, FullScreenDisplay);
    EXPECT_EQ(desktop.wallpaper, full);
    EXPECT_TRUE(ReadAll(full) == ReadAll(center)) << "OutTest.BMP differs from Center Display's";
    ASSERT_EQ(desktop.pictures.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const MonitorPicture& picture = desktop.pictures[static_cast<std::size_t>(i)];
        EXPECT_EQ(picture.monitor.name, desktop.screens[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(picture.path, scratch.file(QStringLiteral("full/OutTest-screen%1.png").arg(i)));
        const QImage read(picture.path, "PNG");
        EXPECT_EQ(read.size(), picture.monitor.geometry.size());
    }
    // The second screen's picture is what the same decode and its note make.
    QImage expected =
        DrawnPictureCanvases(inputs.picturePath,
                             CanvasSizes{true, {QSize(2560, 1440), QSize(1920, 1080)}})
            .covers[1];
    DrawScreenNote(expected, inputs, 1);
    EXPECT_TRUE(QImage(desktop.pictures[1].path, "PNG").convertToFormat(QImage::Format_RGB32) ==
                expected);
}

// A desktop that takes pixels is handed each monitor's drawn canvas: the
// picture a desktop told file names gets as a PNG, with no PNG written.
TEST_F(SaveFullScreenTest, ADesktopTakingPixelsGetsTheCanvasesAndNoFile)
{
    const QString files = Save(QStringLiteral("files"), FullScreenDisplay);
    const MonitorPictures written = desktop.pictures;
    desktop.takesPixels = true;
    const QString pixels = Save(QStringLiteral("pixels"), FullScreenDisplay);
    EXPECT_EQ(desktop.wallpaper, pixels);
    EXPECT_TRUE(ReadAll(pixels) == ReadAll(files));
    EXPECT_EQ(QDir(scratch.file(QStringLiteral("pixels"))).entryList(QDir::Files),
              QStringList{QStringLiteral("OutTest.BMP")});
    ASSERT_EQ(desktop.pictures.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const MonitorPicture& picture = desktop.pictures[i];
        EXPECT_EQ(picture.monitor.name, desktop.screens[i].name);
        EXPECT_TRUE(picture.path.isEmpty());
        EXPECT_TRUE(picture.pixels.convertToFormat(QImage::Format_RGB32) ==
                    QImage(written[i].path, "PNG").convertToFormat(QImage::Format_RGB32))
            << "monitor " << i;
    }
}

TEST_F(SaveFullScreenTest, WithoutMonitorsTheDesktopGetsTheBitmapAlone)
{
    desktop.screens.clear();
    const QString full = Save(QStringLiteral("full"), FullScreenDisplay);
    EXPECT_EQ(desktop.wallpaper, full);
    EXPECT_TRUE(desktop.pictures.empty());
}

// A monitor's picture that cannot be written ends the save before the
// desktop is touched, naming the file.
TEST_F(SaveFullScreenTest, AnUnwritableMonitorPictureEndsTheSave)
{
    QDir().mkpath(scratch.file(QStringLiteral("full/OutTest-screen1.png")));
    try {
        Save(QStringLiteral("full"), FullScreenDisplay);
        FAIL() << "no error";
    } catch (const QuilletError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Cannot create file ")));
        EXPECT_TRUE(e.text().contains(QStringLiteral("OutTest-screen1.png")));
    }
    EXPECT_EQ(desktop.wallpapersSet, 0);
}

// Each monitor's picture is written as the decode draws it, never held
// whole; it must still be, pixel for pixel, the picture drawn whole with
// the note drawn on it: with the note anywhere on the screen or partly off
// it, lines running below the sheet or above it, large and scaled fonts,
// glyphs reaching past their cells, and every kind of picture reader.
struct StreamedCase {
    const char* name;
    const char* picture;  // cells.jpg, small.jpg, cells.bmp, cells.png
    std::int16_t noteX;
    std::int16_t noteY;
    std::int16_t fontHeight;
    std::int16_t spacing;
    QStringList lines;
};

TEST_F(SaveFullScreenTest, PicturesWrittenAsDrawnAreTheWholeCanvasWithItsNote)
{
    WriteJpeg(scratch.file(QStringLiteral("cells.jpg")), Cells(2400, 1600), 92);
    WriteJpeg(scratch.file(QStringLiteral("small.jpg")), Cells(640, 400), 92);
    WriteBmp(scratch.file(QStringLiteral("cells.bmp")), Cells(1700, 1300));
    ASSERT_TRUE(Cells(1300, 1700).save(scratch.file(QStringLiteral("cells.png")), "PNG"));
    const QStringList many = [] {
        QStringList lines;
        for (int i = 0; i < 120; ++i) lines << QStringLiteral("Line %1 of a long note").arg(i);
        return lines;
    }();
    // Marks stacked far above and below their letters: glyphs taller than the cell.
    const QString stacked =
        QString::fromUtf8("\u00C5\u0301\u0308\u0303\u0301\u0308 g\u0327\u0328\u0325\u0323\u0324y");
    const StreamedCase cases[] = {
        {"usual place", "cells.jpg", 700, 400, -12, 0, {QStringLiteral("Buy milk")}},
        {"top left corner", "cells.jpg", 0, 0, -12, 0, {QStringLiteral("Call Anna")}},
        {"partly off the bottom right", "cells.jpg", 950, 700, -16, 0, {QStringLiteral("Bank")}},
        {"off the screen", "cells.jpg", 2000, 2000, -12, 0, {QStringLiteral("Nowhere")}},
        {"many lines below the sheet", "cells.jpg", 100, 50, -14, 4, many},
        {"lines climbing above the sheet", "cells.jpg", 300, 500, -12, 40, many.mid(0, 20)},
        {"large font, stacked accents", "cells.jpg", 200, 300, -72, 0, {stacked, stacked}},
        {"small picture enlarged", "small.jpg", 400, 200, -12, 0, {QStringLiteral("Dentist")}},
        {"bitmap", "cells.bmp", 600, 600, -12, 0, {QStringLiteral("Post")}},
        {"PNG through Qt", "cells.png", 30, 690, -12, 0, {QStringLiteral("Keys")}},
    };
    desktop.screens = {{QStringLiteral("A"), QRect(0, 0, 1920, 1080), 1},
                       {QStringLiteral("B"), QRect(1920, 0, 1280, 1024), 1.25},
                       {QStringLiteral("C"), QRect(3200, 0, 2560, 1440), 2}};
    for (const StreamedCase& c : cases) {
        SCOPED_TRACE(c.name);
        inputs.picturePath = scratch.file(QString::fromLatin1(c.picture));
        inputs.noteX = c.noteX;
        inputs.noteY = c.noteY;
        inputs.font.height = c.fontHeight;
        inputs.spacing = c.spacing;
        inputs.noteLines = c.lines;
        Save(QStringLiteral("streamed"), FullScreenDisplay);
        ASSERT_EQ(desktop.pictures.size(), 3u);

        // The same decode: the wallpaper beside the monitors decides the JPEG's route.
        CanvasSizes sizes;
        for (const Monitor& screen : desktop.screens)
            sizes.covers.push_back(screen.geometry.size());
        PictureCanvases whole = DrawnPictureCanvases(inputs.picturePath, sizes);
        for (std::size_t i = 0; i < 3; ++i) {
            DrawScreenNote(whole.covers[i], inputs, desktop.screens[i].scale);
            const QImage written =
                QImage(desktop.pictures[i].path, "PNG").convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(written.size(), whole.covers[i].size()) << "monitor " << i;
            int differing = 0;
            for (int y = 0; y < written.height(); ++y)
                differing += std::memcmp(written.constScanLine(y), whole.covers[i].constScanLine(y),
                                         static_cast<std::size_t>(written.width()) * 4) != 0;
            EXPECT_EQ(differing, 0) << "rows differ on monitor " << i;
        }
    }
}

// Rows a reader never draws are black; the note is drawn all the same.
TEST_F(SaveFullScreenTest, RowsNeverDrawnAreBlackUnderTheNote)
{
    const ScratchDir dir;
    inputs.outputPath = dir.file(QStringLiteral("OutTest.BMP"));
    inputs.noteX = 10;
    inputs.noteY = 10;
    const Monitors screens = {{QStringLiteral("A"), QRect(0, 0, 800, 600), 1}};
    const MonitorPictures pictures =
        WriteScreenPicturesAsDrawn(screens, inputs, [](const std::vector<CanvasRows*>& rows) {
            ASSERT_EQ(rows.size(), 1u);
            // Only rows 5 and 300 to 309, and only their middle columns.
            for (const int y : {5, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309}) {
                QRgb* row = rows[0]->rowToDraw(y);
                std::fill(row + 100, row + 700, qRgb(200, 30, 30));
                rows[0]->rowDrawn(y);
            }
        });
    ASSERT_EQ(pictures.size(), 1u);
    QImage expected(800, 600, QImage::Format_RGB32);
    expected.fill(Qt::black);
    for (const int y : {5, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309})
        for (int x = 100; x < 700; ++x) expected.setPixel(x, y, qRgb(200, 30, 30));
    DrawScreenNote(expected, inputs, 1);
    EXPECT_TRUE(QImage(pictures[0].path, "PNG").convertToFormat(QImage::Format_RGB32) == expected);
}

// A picture found damaged after the monitors' files were opened leaves the
// previous pictures as they were and no temporary file beside them.
TEST_F(SaveFullScreenTest, ADamagedPictureLeavesThePreviousPicturesAlone)
{
    Save(QStringLiteral("full"), FullScreenDisplay);
    const QDir folder(scratch.file(QStringLiteral("full")));
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
    const QByteArray screen0 = ReadAll(folder.filePath(QStringLiteral("OutTest-screen0.png")));

    // A JPEG cut off inside its header: its size is known, its data is not.
    QByteArray jpeg = ReadAll(inputs.picturePath);
    jpeg.truncate(jpeg.indexOf("\xFF\xDA"));
    ASSERT_GT(jpeg.size(), 100);
    inputs.picturePath = scratch.file(QStringLiteral("damaged.jpg"));
    WriteAll(inputs.picturePath, jpeg);
    EXPECT_THROW(Save(QStringLiteral("full"), FullScreenDisplay), QuilletError);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_TRUE(ReadAll(folder.filePath(QStringLiteral("OutTest-screen0.png"))) == screen0);
}

}  // namespace
