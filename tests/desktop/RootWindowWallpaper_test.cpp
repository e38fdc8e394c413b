// SPDX-License-Identifier: MIT
// Bare X11 sessions: the picture becomes the root window's background on a
// real (virtual) X server; a screenshot shows how it was laid out.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>

#include "DesktopPeers.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/XcbConnection.h"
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
        const QString copy = SetDesktopWallpaper(output_, c.style, Environment());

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
    SetDesktopWallpaper(output_, 0, environment);

    const QString file = pictures_.file("screen16.png");
    RunProgram("import", {"-display", sixteenBits.display(), "-window", "root", file}, environment);
    const QImage screen(file);
    ASSERT_EQ(screen.size(), QSize(320, 240));
    EXPECT_EQ(Colour(screen.pixel(0, 0)), 'k');
    EXPECT_EQ(Colour(screen.pixel(130, 120)), 'r');
    EXPECT_EQ(Colour(screen.pixel(190, 120)), 'b');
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
            SetDesktopWallpaper(output, 0, environment);
            ADD_FAILURE() << "expected an error";
        } catch (const QuilletError& error) {
            EXPECT_EQ(error.text(), "Could not set the desktop wallpaper (" + c.cause +
                                        "); the picture is at " + output);
        }
    }
}

}  // namespace
