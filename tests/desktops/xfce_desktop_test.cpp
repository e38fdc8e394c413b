// SPDX-License-Identifier: MIT
// XFCE's real desktop (xfdesktop, its settings in xfconfd) in a private
// session: the wallpaper Quillet sets is the one on screen, in each style,
// and a new one replaces it; and through the window's Save & Close.
#include <gtest/gtest.h>

#include "RealDesktop.h"

namespace {

// On Xvfb the desktop follows RandR outputs, and Xvfb has one ("screen"):
// a monitor named otherwise on it shows whether the backdrop is keyed by the
// name xfdesktop uses.
const QRect Monitor(0, 0, 1280, 960);

class XfceDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing =
            MissingProgram({{QStringLiteral("xfdesktop"), QStringLiteral("xfdesktop4")},
                            {QStringLiteral("xfconf-query"), QStringLiteral("xfconf")}});
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(session_.failure().isEmpty()) << session_.failure().toStdString();
        ASSERT_TRUE(session_.setMonitor(QStringLiteral("LEFT"), Monitor, QStringLiteral("screen")));
        session_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XFCE"));
        // No window manager runs here, and none is needed to draw a backdrop.
        session_.start(QStringLiteral("xfdesktop"), {QStringLiteral("--disable-wm-check")});
        // Without a window manager xfdesktop gives its window the screen's
        // size only on a change of its settings once it is up, so it is
        // nudged with a change that leaves no picture behind.
        int nudges = 0;
        ASSERT_TRUE(session_.waitForDesktopWindow(60000, [&] {
            session_.run(QStringLiteral("xfconf-query"),
                         {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                          QStringLiteral("-n"), QStringLiteral("-p"),
                          QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/color-style"),
                          QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"),
                          QString::number(++nudges % 2)});
        })) << session_.log().toStdString();
    }

    // One of the backdrop's settings of the monitor xfdesktop draws.
    QString Backdrop(const QString& key) const
    {
        const ProgramRun run = session_.run(
            QStringLiteral("xfconf-query"),
            {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"),
             QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/") + key});
        return QString::fromUtf8(run.out).trimmed();
    }

    QString LastImage() const { return Backdrop(QStringLiteral("last-image")); }

    RealDesktop Desktop() const
    {
        return {QStringLiteral("xfce"),
                {ShownStyle::Stretch, ShownStyle::Center, ShownStyle::Tile},
                {Monitor},
                {},
                [this] { return LastImage(); }};
    }

    DesktopSession session_;
};

TEST_F(XfceDesktop, ShowsEachStyleAndEachNewPicture)
{
    const QuilletApply quillet(session_);
    CheckEveryStyle(session_, quillet, Desktop());
}

// Image style 5 ("zoomed") fills the monitor with the picture composed at
// its size, unscaled.
TEST_F(XfceDesktop, FullScreenShowsThePictureComposedForTheMonitor)
{
    const QuilletApply quillet(session_);
    CheckFullScreen(session_, quillet, Desktop());
    EXPECT_EQ(Backdrop(QStringLiteral("image-style")), QStringLiteral("5"));
}

TEST_F(XfceDesktop, SaveAndCloseInTheWindowSetsTheWallpaper)
{
    const QuilletApply quillet(session_);
    CheckSaveAndClose(session_, quillet, Desktop());
}

}  // namespace
