// SPDX-License-Identifier: MIT
// Bare X11 sessions: the picture becomes the root window's background on a
// real (virtual) X server; a screenshot shows how it was laid out.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>

#include "DesktopPeers.h"
#include "desktop/DesktopCallTimeout.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/X11Monitors.h"
#include "desktop/XcbConnection.h"
#include "support/Checks.h"
#include "util/QuilletError.h"

namespace {

class RootWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"Xvfb", "xprop", "import"}) {
            if (!HaveProgram(program))
                GTEST_SKIP() << program
                             << " is not installed (packages xvfb, x11-utils, imagemagick)";
        }
        display_ = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display_->display().isEmpty()) << "Xvfb did not start";
        output_ = WriteOutputPicture(pictures_.path());
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("DISPLAY", display_->display());
        return environment;
    }

    QImage Screenshot() const
    {
        const QString file = pictures_.file("screen.png");
        RunProgram("import", {"-display", display_->display(), "-window", "root", file},
                   Environment());
        return QImage(file);
    }

    // The pixmap a root window property names, as xprop reports it; 0 when unset.
    quint32 RootProperty(const char* name) const
    {
        const ProgramRun run =
            RunProgram("xprop", {"-display", display_->display(), "-root", name}, Environment());
        const auto match = QRegularExpression("# (0x[0-9a-f]+)").match(QString::fromUtf8(run.out));
        return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
    }

    bool PixmapExists(quint32 pixmap) const
    {
        XcbConnection x(display_->display());
        const auto cookie = xcb_get_geometry(x.get(), pixmap);
        return x.reply<xcb_get_geometry_reply_t>(cookie.sequence) != nullptr;
    }

    std::unique_ptr<VirtualDisplay> display_;
    ScratchDir pictures_;
    QString output_;
};

char Colour(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r < 40 && g < 40 && b < 40) return 'k';
    if (r > 200 && g < 60 && b < 60) return 'r';
    if (b > 200 && r < 60 && g < 60) return 'b';
    if (g > 200 && r < 60 && b < 60) return 'g';
    return '?';
}

TEST_F(RootWindowTest, DrawsEachStyleAndKeepsOnlyTheLastPixmap)
{
    // The 80x60 picture (left half red, right half blue) on the 320x240 root,
    // at (0,0), (319,0), (60,120), (130,120), (190,120).
    const QPoint probes[] = {{0, 0}, {319, 0}, {60, 120}, {130, 120}, {190, 120}};
    const struct {
        int style;
        const char* colours;
    } cases[] = {
        {0, "kkkrb"},   // centred at (120,90), black around it
        {1, "rbbbr"},   // tiled from the top left corner
        {2, "rbrrb"},   // stretched over the whole root
        {-1, "rbrrb"},  // no style chosen: stretched as well
    };
    quint32 previous = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const QString copy = SetDesktopWallpaper(output_, c.style, Environment(), {}).constFirst();

        const QImage screen = Screenshot();
        ASSERT_EQ(screen.size(), QSize(320, 240));
        QByteArray seen;
        for (const QPoint& probe : probes) seen += Colour(screen.pixel(probe));
        EXPECT_EQ(seen, QByteArray(c.colours));

        const quint32 pixmap = RootProperty("_XROOTPMAP_ID");
        EXPECT_NE(pixmap, 0u);
        EXPECT_EQ(RootProperty("ESETROOT_PMAP_ID"), pixmap);
        EXPECT_TRUE(PixmapExists(pixmap)) << "kept after the setter disconnected";
        if (previous != 0) {
            EXPECT_NE(pixmap, previous);
            EXPECT_FALSE(PixmapExists(previous)) << "the previous pixmap is freed";
        }
        previous = pixmap;
        EXPECT_EQ(WallpaperCopies(pictures_.path()), QStringList{QFileInfo(copy).fileName()});
    }
}

TEST_F(RootWindowTest, DrawsOnASixteenBitDisplayToo)
{
    const VirtualDisplay sixteenBits(QStringLiteral("320x240x16"));
    ASSERT_FALSE(sixteenBits.display().isEmpty());
    QProcessEnvironment environment = Environment();
    environment.insert("DISPLAY", sixteenBits.display());
    SetDesktopWallpaper(output_, 0, environment, {});

    const QString file = pictures_.file("screen16.png");
    RunProgram("import", {"-display", sixteenBits.display(), "-window", "root", file}, environment);
    const QImage screen(file);
    ASSERT_EQ(screen.size(), QSize(320, 240));
    EXPECT_EQ(Colour(screen.pixel(0, 0)), 'k');
    EXPECT_EQ(Colour(screen.pixel(130, 120)), 'r');
    EXPECT_EQ(Colour(screen.pixel(190, 120)), 'b');
}

// Two monitors of unequal width side by side on one 640x240 screen, as
// `xrandr --setmonitor` sets them; the server keeps listing the whole screen
// as a monitor too.
class TwoMonitorTest : public RootWindowTest {
protected:
    void SetUp() override
    {
        RootWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!HaveProgram("xrandr")) GTEST_SKIP() << "xrandr (package x11-xserver-utils) is missing";
        display_ = std::make_unique<VirtualDisplay>(QStringLiteral("640x240x24"));
        ASSERT_FALSE(display_->display().isEmpty());
        for (const QStringList& monitor : {QStringList{"LEFT", "300/80x240/60+0+0"},
                                           QStringList{"RIGHT", "340/90x240/60+300+0"}}) {
            const ProgramRun run = RunProgram("xrandr",
                                              {"-display", display_->display(), "--setmonitor",
                                               monitor.at(0), monitor.at(1), "none"},
                                              Environment());
            ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        }
    }

    // The colours at `probes`, given relative to each monitor's top left.
    QByteArray ColoursOnEachMonitor(const std::vector<QPoint>& probes) const
    {
        const QImage screen = Screenshot();
        EXPECT_EQ(screen.size(), QSize(640, 240));
        QByteArray seen;
        for (const QPoint origin : {QPoint(0, 0), QPoint(300, 0)}) {
            if (!seen.isEmpty()) seen += ' ';
            for (const QPoint& probe : probes) seen += Colour(screen.pixel(origin + probe));
        }
        return seen;
    }

    static QImage Filled(QSize size, QColor colour)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }
};

TEST_F(TwoMonitorTest, RandRListsTheMonitorsNotTheScreen)
{
    const Monitors monitors = X11Monitors(display_->display());
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].name, "LEFT");
    EXPECT_EQ(monitors[0].geometry, QRect(0, 0, 300, 240));
    EXPECT_EQ(monitors[1].name, "RIGHT");
    EXPECT_EQ(monitors[1].geometry, QRect(300, 0, 340, 240));
}

TEST_F(TwoMonitorTest, EveryStyleIsPlacedOnEachMonitor)
{
    // The 80x60 picture, left half red, right half blue; probes relative to
    // each monitor (LEFT 300 wide at x 0, RIGHT 340 wide at x 300).
    const struct {
        int style;
        std::vector<QPoint> probes;
        const char* colours;
    } cases[] = {
        // centred on each monitor: LEFT red 110..149 and blue 150..189,
        // RIGHT red 130..169 and blue 170..209
        {0, {{0, 0}, {112, 120}, {187, 120}, {132, 120}, {207, 120}}, "krbrk kkbrb"},
        // tiled from each monitor's own top left corner
        {1, {{0, 0}, {50, 0}, {85, 0}, {299, 239}}, "rbrb rbrb"},
        // stretched into each monitor: red up to 149 on LEFT, to 169 on RIGHT
        {2, {{5, 120}, {145, 120}, {155, 120}, {295, 120}}, "rrbb rrrb"},
        {-1, {{5, 120}, {295, 120}}, "rb rb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        SetDesktopWallpaper(output_, c.style, Environment(), {});
        EXPECT_EQ(ColoursOnEachMonitor(c.probes), QByteArray(c.colours));
    }
}

TEST_F(TwoMonitorTest, FullScreenDrawsEachMonitorFromItsOwnPixels)
{
    // LEFT gets a green picture of its size; RIGHT a 4:3 red and blue one,
    // which is scaled to cover its 17:12 monitor, the overflow cut off.
    const Monitors monitors = X11Monitors(display_->display());
    ASSERT_EQ(monitors.size(), 2u);
    const QImage green = Filled({300, 240}, Qt::green);
    const QImage halves(output_);
    const MonitorPictures own = {{monitors[0], QString(), green}, {monitors[1], QString(), halves}};
    // An earlier save's copy: a failing save keeps it, the next one that
    // shows its pictures removes it.
    const QString older = pictures_.file("OutTest-20250131-081502-042-screen0.png");
    WriteAll(older, "png");

    QProcessEnvironment gone = Environment();
    gone.insert("DISPLAY", ":987");
    EXPECT_TRUE(ErrorOf([&] {
                    SetDesktopWallpaper(output_, 3, gone, own);
                }).startsWith("Could not set the desktop wallpaper (the X display :987"));
    EXPECT_EQ(WallpaperCopies(pictures_.path()), QStringList{QFileInfo(older).fileName()});

    EXPECT_EQ(SetDesktopWallpaper(output_, 3, Environment(), own), QStringList());
    EXPECT_EQ(ColoursOnEachMonitor({{0, 0}, {150, 120}, {299, 239}}), "ggg rrb");
    // RIGHT: red up to the middle, no black at any edge.
    EXPECT_EQ(ColoursOnEachMonitor({{0, 0}, {165, 120}, {175, 120}, {339, 239}}).mid(5), "rrbb");
    EXPECT_EQ(WallpaperCopies(pictures_.path()), QStringList()) << "nothing written for the root";

    // A monitor with no picture of its own shows the largest monitor's, here
    // one RandR no longer lists.
    const MonitorPictures partial = {{monitors[0], QString(), green},
                                     {Monitor{"GONE", {0, 300, 400, 300}, 1}, QString(), halves}};
    SetDesktopWallpaper(output_, 3, Environment(), partial);
    EXPECT_EQ(ColoursOnEachMonitor({{0, 0}, {165, 120}, {175, 120}, {299, 239}}), "gggg rrbb");
}

// Save & Close as a timer runs it, in Full Screen Display: quillet-render asks
// the desktop for the monitors, composes a picture at each one's size, and
// each monitor then shows exactly the picture a render for the same monitors
// writes, drawn from the composition's pixels: no picture file is written
// for the root, and none is left beside the output. LEFT is made shorter
// than the screen here: below it the root is black.
TEST_F(TwoMonitorTest, RenderAndApplyShowsEachMonitorsPictureWithoutAFile)
{
    const QString program = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build quillet-render first";
    ASSERT_EQ(RunProgram("xrandr", {"-display", display_->display(), "--delmonitor", "LEFT"},
                         Environment())
                  .exitCode,
              0);
    ASSERT_TRUE(AddMonitor(display_->display(), "LEFT", "300/80x200/50+0+0"));
    const ScratchDir applied;
    const ScratchDir reference;
    WriteAll(pictures_.file("quillet.INI"), "[Option]\r\nWallStype=3\r\n");
    WriteAll(pictures_.file("note.txt"), "Edit here...");
    QProcessEnvironment environment = Environment();
    environment.insert("XDG_CONFIG_HOME", pictures_.file("config"));
    const auto render = [&](const ScratchDir& folder, const QStringList& more) {
        return RunProgram(
            program,
            QStringList{"--settings", pictures_.file("quillet.INI"), "--picture", output_, "--note",
                        pictures_.file("note.txt"), "--output", folder.file("OutTest.BMP")} +
                more,
            environment);
    };
    const ProgramRun written = render(reference, {"--screen", "300x200", "--screen", "340x240"});
    ASSERT_EQ(written.exitCode, 0) << written.err.constData();
    const ProgramRun run = render(applied, {"--apply"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();

    EXPECT_EQ(QDir(applied.path()).entryList(QDir::Files), QStringList{"OutTest.BMP"});
    EXPECT_TRUE(ReadAll(applied.file("OutTest.BMP")) == ReadAll(reference.file("OutTest.BMP")));
    const QImage screen = Screenshot();
    const QRect areas[] = {{0, 0, 300, 200}, {300, 0, 340, 240}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QImage own = QImage(reference.file(QStringLiteral("OutTest-screen%1.png").arg(i)))
                               .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(own.size(), areas[i].size());
        EXPECT_TRUE(SamePixels(screen.copy(areas[i]).convertToFormat(QImage::Format_RGB32), own));
    }
    QImage black(300, 40, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_TRUE(SamePixels(screen.copy(0, 200, 300, 40), black));
}

// A TCP listener on an X display port that accepts and never says a word.
class SilentServer {
public:
    SilentServer()
    {
        for (int number = 40; number < 100 && display_.isEmpty(); ++number) {
            if (server_.listen(QHostAddress::LocalHost, static_cast<quint16>(6000 + number)))
                display_ = QStringLiteral("127.0.0.1:%1").arg(number);
        }
    }
    QString display() const { return display_; }

private:
    QTcpServer server_;
    QString display_;
};

TEST(RootWindowErrors, UnreachableOrSilentDisplayIsAnError)
{
    const ScopedDesktopCallTimeout shortWait(200);
    ScratchDir pictures;
    const QString output = WriteOutputPicture(pictures.path());
    const SilentServer silent;
    ASSERT_FALSE(silent.display().isEmpty());
    const struct {
        QString display;
        QString cause;
    } cases[] = {
        {":987", "the X display :987 cannot be reached"},
        {silent.display(), "the X display " + silent.display() + " did not answer"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("DISPLAY", c.display);
        try {
            SetDesktopWallpaper(output, 0, environment, {});
            ADD_FAILURE() << "expected an error";
        } catch (const QuilletError& error) {
            EXPECT_EQ(error.text(), "Could not set the desktop wallpaper (" + c.cause +
                                        "); the picture is at " + output);
        }
    }
}

}  // namespace
