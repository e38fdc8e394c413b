// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "compose/ScreenPicture.h"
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

}  // namespace
