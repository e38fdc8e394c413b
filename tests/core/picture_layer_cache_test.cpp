// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <utility>
#include <vector>

#include "compose/ComposeWallpaper.h"
#include "compose/picture/PictureDraw.h"
#include "compose/picture/PictureLayerCache.h"
#include "compose/picture/PlacePicture.h"
#include "desktop/SaveWallpaper.h"
#include "support/TestFiles.h"

namespace {

// Stripes and a gradient: every row and column differs, so a layer copied
// from the wrong place, shifted or stale shows.
QImage Stripes(int width, int height, int seed)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             qRgb((x * 7 + seed) % 256, (y * 5 + seed * 3) % 256,
                                  ((x / 40 + y / 30) % 2) * 200 + seed % 50));
    return picture;
}

class RecordingDesktop : public DesktopSteps {
public:
    void writeDesktopValues(int) override {}
    Monitors monitors() override { return screens; }
    bool takesMonitorPixels() override { return takesPixels; }
    void setWallpaper(const QString&, MonitorPictures given) override
    {
        pictures = std::move(given);
    }

    Monitors screens;
    bool takesPixels = false;
    MonitorPictures pictures;
};

// A canvas given by rows that keeps them.
class KeptRows : public CanvasRows {
public:
    explicit KeptRows(const QSize& size) : image(size, QImage::Format_RGB32)
    {
        image.fill(Qt::black);
    }
    QSize size() const override { return image.size(); }
    QRgb* rowToDraw(int y) override { return reinterpret_cast<QRgb*>(image.scanLine(y)); }
    void rowDrawn(int) override {}

    QImage image;
};

// What a save gave: the output's bytes and each monitor's picture, as
// bytes of its file or as its pixels.
struct Saved {
    QByteArray bitmap;
    std::vector<QByteArray> files;
    std::vector<QImage> pixels;
};

class PictureLayerCacheTest : public ::testing::Test {
protected:
    PictureLayerCacheTest()
    {
        inputs.noteX = 600;
        inputs.noteY = 300;
        inputs.font.name = QStringLiteral("DejaVu Sans");
        inputs.font.height = -12;
        inputs.noteLines = {QStringLiteral("Buy milk"), QStringLiteral("Call Anna")};
        inputs.today = QDate(2026, 12, 16);
        cache = scratch.file(QStringLiteral("cache/quillet"));
    }
    ~PictureLayerCacheTest() override { UsePictureLayerCache(QString(), QByteArray()); }

    QString Picture(const QString& name, const QImage& image)
    {
        const QString path = scratch.file(name);
        if (name.endsWith(QStringLiteral(".jpg")))
            WriteJpeg(path, image, 90);
        else if (name.endsWith(QStringLiteral(".bmp")))
            WriteBmp(path, image);
        else
            EXPECT_TRUE(image.save(path));
        return path;
    }

    Saved Save(int style)
    {
        const QString folder = scratch.file(QStringLiteral("out%1").arg(++saves));
        QDir().mkpath(folder);
        inputs.outputPath = folder + QStringLiteral("/OutTest.BMP");
        SaveWallpaper(inputs, style, &desktop, [this](const CanvasSizes& sizes) {
            return DrawnPictureCanvases(inputs.picturePath, sizes);
        });
        Saved saved{ReadAll(inputs.outputPath), {}, {}};
        for (const MonitorPicture& picture : desktop.pictures) {
            if (picture.path.isEmpty())
                saved.pixels.push_back(picture.pixels);
            else
                saved.files.push_back(ReadAll(picture.path));
        }
        return saved;
    }

    void ExpectSame(const Saved& expected, const Saved& saved, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_TRUE(saved.bitmap == expected.bitmap);
        ASSERT_EQ(saved.files.size(), expected.files.size());
        for (std::size_t i = 0; i < saved.files.size(); ++i)
            EXPECT_TRUE(saved.files[i] == expected.files[i]) << "monitor " << i;
        ASSERT_EQ(saved.pixels.size(), expected.pixels.size());
        for (std::size_t i = 0; i < saved.pixels.size(); ++i)
            EXPECT_TRUE(saved.pixels[i] == expected.pixels[i]) << "monitor " << i;
    }

    // Whether the layers kept for the picture on these canvases are there
    // and sound; the canvases filled from them, when they are.
    bool Filled(const CanvasSizes& sizes, PictureCanvases& canvases, std::vector<KeptRows>& rows)
    {
        rows.clear();
        for (const QSize& size : sizes.covers) rows.emplace_back(size);
        std::vector<CanvasRows*> given;
        for (KeptRows& row : rows) given.push_back(&row);
        CanvasSizes asked{sizes.wallpaper, {}, given};
        canvases = PictureCanvases{};
        if (sizes.wallpaper)
            canvases.wallpaper = QImage(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
        return PictureLayers(inputs.picturePath, asked).fill(canvases, given);
    }

    QStringList LayerFiles() const
    {
        return QDir(cache).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    ScratchDir scratch;
    QString cache;
    CompositionInputs inputs;
    RecordingDesktop desktop;
    int saves = 0;
};

const Monitors OneHd = {{QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), 1}};
const Monitors FourKAndHd = {{QStringLiteral("DP-1"), QRect(0, 0, 3840, 2160), 2},
                             {QStringLiteral("HDMI-1"), QRect(3840, 0, 1920, 1080), 1}};
const Monitors TwoSame = {{QStringLiteral("DP-1"), QRect(0, 0, 1280, 1024), 1},
                          {QStringLiteral("DP-2"), QRect(1280, 0, 1280, 1024), 1.25}};

// With the layers kept, every save gives the bytes a save without them
// gives: the first, which keeps them, and the next ones, which draw on
// them, whatever the note says.
TEST_F(PictureLayerCacheTest, OutputsAreTheSameWithAndWithoutTheLayers)
{
    const struct {
        const char* name;
        QSize picture;
        int style;
        Monitors monitors;
        bool pixels;
    } cases[] = {
        {"photo.jpg", {2400, 1600}, CenterDisplay, {}, false},
        {"photo.jpg", {2400, 1600}, FullScreenDisplay, FourKAndHd, false},
        {"photo.jpg", {2400, 1600}, FullScreenDisplay, TwoSame, true},
        {"small.jpg", {500, 300}, FullScreenDisplay, OneHd, false},
        {"plain.bmp", {1500, 1000}, FullScreenDisplay, TwoSame, false},
        {"drawn.png", {900, 1300}, FullScreenDisplay, OneHd, true},
        {"drawn.png", {900, 1300}, StretchDisplay, {}, false},
    };
    int seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " style " << c.style << ", "
                                        << c.monitors.size() << " monitor(s)");
        inputs.picturePath =
            Picture(c.name, Stripes(c.picture.width(), c.picture.height(), ++seed));
        desktop.screens = c.monitors;
        desktop.takesPixels = c.pixels;
        inputs.noteLines = {QStringLiteral("Buy milk")};

        UsePictureLayerCache(QString(), QByteArray());
        const Saved plain = Save(c.style);
        UsePictureLayerCache(cache, "test");
        ExpectSame(plain, Save(c.style), "keeping the layers");
        const std::size_t canvases =
            1 + (c.style == FullScreenDisplay ? c.monitors.size() : std::size_t{0});
        EXPECT_EQ(LayerFiles().size(), canvases) << LayerFiles().join(' ').toStdString();
        ExpectSame(plain, Save(c.style), "drawn on the layers");

        inputs.noteLines = {QStringLiteral("Dentist at 4 pm"), QStringLiteral("Call the bank")};
        inputs.today = inputs.today.addDays(1);
        UsePictureLayerCache(QString(), QByteArray());
        const Saved edited = Save(c.style);
        UsePictureLayerCache(cache, "test");
        ExpectSame(edited, Save(c.style), "another note on the layers");
    }
}

// The layers are what the decode drew, before any note, and a drawing of
// the same picture on the same canvases takes them instead of decoding.
TEST_F(PictureLayerCacheTest, KeptLayersAreThePictureAsDrawn)
{
    inputs.picturePath = Picture(QStringLiteral("photo.jpg"), Stripes(2000, 1500, 1));
    const QSize screen(1920, 1080);
    UsePictureLayerCache(cache, "test");
    KeptRows drawnRows(screen);
    const PictureCanvases drawn =
        DrawnPictureCanvases(inputs.picturePath, {true, {}, {&drawnRows}});

    PictureCanvases filled;
    std::vector<KeptRows> rows;
    ASSERT_TRUE(Filled({true, {screen}, {}}, filled, rows));
    EXPECT_TRUE(filled.wallpaper == drawn.wallpaper);
    EXPECT_TRUE(rows.at(0).image == drawnRows.image);

    // Other canvases, or the same in another order, are not these layers.
    EXPECT_FALSE(Filled({true, {{1920, 1200}}, {}}, filled, rows));
    EXPECT_FALSE(Filled({false, {screen}, {}}, filled, rows));
    // A program of another version keeps its own.
    UsePictureLayerCache(cache, "other");
    EXPECT_FALSE(Filled({true, {screen}, {}}, filled, rows));
}

// Whatever changed, the wallpaper is the one of the present picture and
// monitors: a picture replaced under the same name (by a rename, or
// rewritten in place keeping its size and time), a monitor added, a kept
// layer cut short or damaged. Only the present layers are kept.
TEST_F(PictureLayerCacheTest, ChangesGiveTheRightWallpaper)
{
    const QString path = scratch.file(QStringLiteral("photo.bmp"));
    inputs.picturePath = path;
    desktop.screens = OneHd;
    const auto expectRight = [&](const char* what) {
        SCOPED_TRACE(what);
        UsePictureLayerCache(QString(), QByteArray());
        const Saved plain = Save(FullScreenDisplay);
        UsePictureLayerCache(cache, "test");
        ExpectSame(plain, Save(FullScreenDisplay), what);
        ExpectSame(plain, Save(FullScreenDisplay), "and again");
        EXPECT_EQ(LayerFiles().size(), 1 + desktop.screens.size());
    };
    UsePictureLayerCache(cache, "test");
    Picture(QStringLiteral("photo.bmp"), Stripes(1200, 900, 1));
    Save(FullScreenDisplay);

    // Replaced by a rename, as editors and downloads do.
    Picture(QStringLiteral("new.bmp"), Stripes(1200, 900, 2));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(scratch.file(QStringLiteral("new.bmp")), path));
    expectRight("replaced by a rename");

    // Rewritten in place by another picture of the same size in bytes, its
    // modification time put back.
    {
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        const QByteArray bytes =
            ReadAll(Picture(QStringLiteral("other.bmp"), Stripes(1200, 900, 3)));
        ASSERT_EQ(bytes.size(), before.st_size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    expectRight("rewritten in place");

    desktop.screens = TwoSame;
    expectRight("another monitor");

    const QStringList layers = LayerFiles();
    const auto damage = [&](const char* what, const std::function<void(QByteArray&)>& change) {
        for (const QString& name : layers) {
            const QString layer = QDir(cache).filePath(name);
            QByteArray bytes = ReadAll(layer);
            change(bytes);
            QFile file(layer);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        expectRight(what);
    };
    damage("layers cut short", [](QByteArray& bytes) { bytes.chop(4096); });
    damage("a pixel changed", [](QByteArray& bytes) {
        bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 1);
    });
    damage("a header changed", [](QByteArray& bytes) { bytes[50] = char(bytes[50] ^ 1); });
    damage("emptied", [](QByteArray& bytes) { bytes.clear(); });
}

// Only a folder of this user's that no one else can write to holds layers;
// another one's could hand over any picture.
TEST_F(PictureLayerCacheTest, FolderOthersCanWriteIsNotUsed)
{
    inputs.picturePath = Picture(QStringLiteral("photo.jpg"), Stripes(1600, 1200, 3));
    desktop.screens = OneHd;
    UsePictureLayerCache(cache, "test");
    Save(FullScreenDisplay);
    const QByteArray folder = QFile::encodeName(cache);
    struct stat made {};
    ASSERT_EQ(::stat(folder.constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0700u);
    for (const QString& name : LayerFiles()) {
        struct stat layer {};
        ASSERT_EQ(::stat(QFile::encodeName(QDir(cache).filePath(name)).constData(), &layer), 0);
        EXPECT_EQ(layer.st_mode & 07777, 0600u) << name.toStdString();
    }

    for (const mode_t mode : {0770, 0702, 0777}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(folder.constData(), mode), 0);
        PictureCanvases filled;
        std::vector<KeptRows> rows;
        EXPECT_FALSE(Filled({true, {{1920, 1080}}, {}}, filled, rows));
        for (const QString& name : LayerFiles()) QFile::remove(QDir(cache).filePath(name));
        Save(FullScreenDisplay);
        EXPECT_TRUE(LayerFiles().isEmpty());
    }

    // Nor a link to a folder, even a private one.
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    const QString link = scratch.file(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(cache, link));
    UsePictureLayerCache(link, "test");
    Save(FullScreenDisplay);
    EXPECT_TRUE(LayerFiles().isEmpty());
}

}  // namespace
