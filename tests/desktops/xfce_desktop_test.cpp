// SPDX-License-Identifier: MIT
// XFCE's real desktop (xfdesktop, its settings in xfconfd) in a private
// session: the wallpaper Quillet sets is the one on screen, in each style,
// and a new one replaces it; once through the window's Save & Close.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "RealDesktop.h"
#include "support/Checks.h"
#include "support/TestFiles.h"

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

    QString LastImage() const
    {
        const ProgramRun run = session_.run(
            QStringLiteral("xfconf-query"),
            {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"),
             QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/last-image")});
        return QString::fromUtf8(run.out).trimmed();
    }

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

TEST_F(XfceDesktop, SaveAndCloseInTheWindowSetsTheWallpaper)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool (package xdotool) is not installed";
    const QuilletApply quillet(session_);
    // The program's files are beside it: a copy of it in the session.
    const QString folder = quillet.folder();
    const QString program = folder + QStringLiteral("/quillet");
    ASSERT_TRUE(QFile::copy(QuilletProgram(QStringLiteral("quillet")), program));
    const QString picture = folder + QStringLiteral("/blocks.bmp");
    WriteBmp(picture, BlockPicture(3));
    WriteAll(folder + QStringLiteral("/quillet.INI"),
             QStringLiteral("[Option]\r\nWallPic=%1\r\nWallStype=2\r\n").arg(picture).toUtf8());

    QProcessEnvironment environment = session_.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess window;
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(program, {});
    ASSERT_TRUE(window.waitForStarted(5000));
    const auto visible = [&] {
        return !session_
                    .run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("^Quillet$")})
                    .out.trimmed()
                    .isEmpty();
    };
    ASSERT_TRUE(WaitFor(visible, 30000)) << "the window never appeared";
    QThread::msleep(700);  // let it paint
    // "&Save&&Close", on the window at its first place, (100, 100).
    session_.run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QStringLiteral("416"), QStringLiteral("464"),
                  QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(window.waitForFinished(60000)) << "the window did not close";
    ASSERT_EQ(window.exitCode(), 0);

    ASSERT_EQ(quillet.copies().size(), 1);
    EXPECT_EQ(LastImage(), quillet.copies().value(0));
    QImage screen;
    EXPECT_TRUE(
        ScreenShows(session_, quillet.output(), ShownStyle::Stretch, {Monitor}, 15000, &screen));
    KeepScreenshot(screen, QStringLiteral("xfce-save-and-close"));
}

}  // namespace
