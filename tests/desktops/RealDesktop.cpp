// SPDX-License-Identifier: MIT
#include "RealDesktop.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "support/Checks.h"
#include "support/TestFiles.h"

// Checks that a wallpaper set by the program under test really appears on a running desktop, by
// its exit code, its copied files, the desktop's own setting and the pixels on screen.
// MissingProgram() names the first tool that is not installed. ScreenShows() polls the screen
// until every monitor matches, and the style and save-and-close checks rely on it; the full-screen
// check has its own loop because each monitor has its own picture. Commands must succeed before
// the screen is judged, and the screen grabs are handed to KeepScreenshot().
QString MissingProgram(const std::vector<std::pair<QString, QString>>& needed)
{
    std::vector<std::pair<QString, QString>> all = {
        {QStringLiteral("Xvfb"), QStringLiteral("xvfb")},
        {QStringLiteral("xrandr"), QStringLiteral("x11-xserver-utils")},
        {QStringLiteral("dbus-daemon"), QStringLiteral("dbus")}};
    all.insert(all.end(), needed.begin(), needed.end());
    for (const auto& [program, package] : all) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return QStringLiteral("%1 (package %2) is not installed").arg(program, package);
    }
    return {};
}

::testing::AssertionResult ScreenShows(const DesktopSession& session, const QImage& picture,
                                       ShownStyle style, const QList<QRect>& monitors,
                                       int timeoutMs, QImage* screen, const QList<QRect>& covered)
{
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "not looked";
    QImage shot;
    // The desktop needs time to redraw, so each pass grabs a new picture and stops at the first
    // monitor that differs. The outcome is read from result, which holds the reason for the last
    // mismatch. With an empty monitor list nothing is compared and it stays "not looked", a
    // failure.
    WaitFor(
        [&] {
            shot = GrabScreen(session.display());
            for (const QRect& monitor : monitors) {
                result = Shows(shot, ShownPicture{picture, style, monitor, covered});
                if (!result) return false;
            }
            return true;
        },
        timeoutMs);
    // Filled after a timeout as well, so the caller can keep the picture that did not match.
    if (screen) *screen = shot;
    return result;
}

void CheckEveryStyle(const DesktopSession& session, const RenderAndApply& quillet,
                     const RealDesktop& desktop)
{
    for (int i = 0; i < desktop.styles.size(); ++i) {
        const ShownStyle style = desktop.styles.at(i);
        SCOPED_TRACE(StyleName(style));
        // The first style is set by a plain apply; each later one goes through switchTo, which
        // also gets the function that reads the desktop's current setting.
        const ProgramRun run =
            i == 0 ? quillet.apply(i, style) : quillet.switchTo(i, style, desktop.configured);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData() << "\n" << session.log().toStdString();
        // Exactly one copy may exist after each style, so one left over from the style before
        // fails here.
        ASSERT_EQ(quillet.copies().size(), 1);
        EXPECT_EQ(desktop.configured(), quillet.copies().value(0));
        QImage screen;
        EXPECT_TRUE(ScreenShows(session, quillet.output(), style, desktop.monitors, 15000, &screen,
                                desktop.covered));
        KeepScreenshot(screen,
                       QStringLiteral("%1-%2").arg(desktop.name, QLatin1String(StyleName(style))));
    }
}

void CheckFullScreen(const DesktopSession& session, const RenderAndApply& quillet,
                     const RealDesktop& desktop)
{
    const ProgramRun run = quillet.applyFullScreen(0);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData() << "\n" << session.log().toStdString();
    const QStringList copies = quillet.copies();
    // This must hold before the loops below, which pair copy i with monitor i.
    ASSERT_EQ(copies.size(), desktop.monitors.size())
        << copies.join(QLatin1Char(' ')).toStdString();
    // Numbering starts at 0 and follows the monitor order: with two monitors the names end in
    // -screen0.png and -screen1.png.
    for (int i = 0; i < copies.size(); ++i) {
        EXPECT_TRUE(copies[i].endsWith(QStringLiteral("-screen%1.png").arg(i)))
            << copies[i].toStdString();
    }
    // The desktop's setting is compared only when there is a single copy, since configured() is
    // checked against one path.
    if (copies.size() == 1) {
        EXPECT_EQ(desktop.configured(), copies.value(0));
    }
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "not looked";
    QImage shot;
    WaitFor(
        [&] {
            shot = GrabScreen(session.display());
            for (int i = 0; i < copies.size(); ++i) {
                result = ShowsUnscaled(shot, QImage(copies[i]), desktop.monitors.value(i),
                                       desktop.covered);
                if (!result) return false;
            }
            return true;
        },
        15000);
    EXPECT_TRUE(result);
    KeepScreenshot(shot, QStringLiteral("fullscreen-%1").arg(desktop.name));
}

void CheckSaveAndClose(const DesktopSession& session, const RenderAndApply& quillet,
                       const RealDesktop& desktop)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool (package xdotool) is not installed";
    // The program keeps its files beside it: a copy of it in the session.
    const QString folder = quillet.folder();
    const QString program = folder + QStringLiteral("/quillet");
    ASSERT_TRUE(QFile::copy(QuilletProgram(QStringLiteral("quillet")), program));
    const QString picture = folder + QStringLiteral("/blocks.bmp");
    WriteBmp(picture, BlockPicture(3));
    // The style written here is the one the last check expects to see as Stretch.
    WriteAll(folder + QStringLiteral("/quillet.INI"),
             QStringLiteral("[Option]\r\nWallPic=%1\r\nWallStype=2\r\n").arg(picture).toUtf8());

    QProcessEnvironment environment = session.environment();
    // The session's environment had this variable removed, so it is set here to put the window on
    // the X server where xdotool looks for it.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess window;
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(program, {});
    ASSERT_TRUE(window.waitForStarted(5000));
    // xdotool prints the ids of the windows it finds, so empty output means none yet. The anchors
    // in the pattern keep out titles that merely contain the word.
    const auto visible = [&] {
        return !session
                    .run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("^Quillet$")})
                    .out.trimmed()
                    .isEmpty();
    };
    ASSERT_TRUE(WaitFor(visible, 30000)) << "the window never appeared";
    QThread::msleep(700);  // let it paint
    // "&Save&&Close", on the window at its first place, (100, 100).
    session.run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("416"), QStringLiteral("464"),
                 QStringLiteral("click"), QStringLiteral("1")});
    // The copies, the setting and the screen are checked only after the program has exited, so
    // nothing is read while it is still saving.
    ASSERT_TRUE(window.waitForFinished(60000)) << "the window did not close";
    ASSERT_EQ(window.exitCode(), 0);

    ASSERT_EQ(quillet.copies().size(), 1);
    EXPECT_EQ(desktop.configured(), quillet.copies().value(0));
    QImage screen;
    EXPECT_TRUE(ScreenShows(session, quillet.output(), ShownStyle::Stretch, desktop.monitors, 15000,
                            &screen, desktop.covered));
    KeepScreenshot(screen, desktop.name + QStringLiteral("-save-and-close"));
}
