// SPDX-License-Identifier: MIT
#include "RealDesktop.h"

#include <QStandardPaths>
#include <QThread>

#include "support/Checks.h"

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
    if (screen) *screen = shot;
    return result;
}

void CheckEveryStyle(const DesktopSession& session, const QuilletApply& quillet,
                     const RealDesktop& desktop)
{
    for (int i = 0; i < desktop.styles.size(); ++i) {
        const ShownStyle style = desktop.styles.at(i);
        SCOPED_TRACE(StyleName(style));
        const ProgramRun run =
            i == 0 ? quillet.apply(i, style) : quillet.switchTo(i, style, desktop.configured);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData() << "\n" << session.log().toStdString();
        ASSERT_EQ(quillet.copies().size(), 1);
        EXPECT_EQ(desktop.configured(), quillet.copies().value(0));
        QImage screen;
        EXPECT_TRUE(ScreenShows(session, quillet.output(), style, desktop.monitors, 15000, &screen,
                                desktop.covered));
        KeepScreenshot(screen,
                       QStringLiteral("%1-%2").arg(desktop.name, QLatin1String(StyleName(style))));
    }
}
