// SPDX-License-Identifier: MIT
// LXDE's real desktop (pcmanfm --desktop) in a private session: the
// wallpaper Quillet sets is the one on screen, in each style, and a new one
// replaces it, also through the window's Save & Close.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>

#include "RealDesktop.h"

namespace {

const QRect Screen(0, 0, 1280, 960);

class LxdeDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing =
            MissingProgram({{QStringLiteral("pcmanfm"), QStringLiteral("pcmanfm")}});
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(session_.failure().isEmpty()) << session_.failure().toStdString();
        session_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("LXDE"));
    }

    void StartDesktop()
    {
        session_.start(QStringLiteral("pcmanfm"), {QStringLiteral("--desktop")});
        ASSERT_TRUE(session_.waitForDesktopWindow(30000)) << session_.log().toStdString();
    }

    // pcmanfm's desktop settings of the first monitor, a GLib key file.
    QString Wallpaper() const
    {
        const QSettings settings(
            session_.configHome() + QStringLiteral("/pcmanfm/default/desktop-items-0.conf"),
            QSettings::IniFormat);
        return settings.value(QStringLiteral("*/wallpaper")).toString();
    }

    DesktopSession session_;
};

TEST_F(LxdeDesktop, ShowsEachStyleAndEachNewPicture)
{
    StartDesktop();
    const QuilletApply quillet(session_);
    CheckEveryStyle(session_, quillet,
                    {QStringLiteral("lxde"),
                     {ShownStyle::Stretch, ShownStyle::Center, ShownStyle::Tile},
                     {Screen},
                     {},
                     [this] { return Wallpaper(); }});
}

// Without its desktop pcmanfm takes nothing (it shows "Desktop manager is not
// active"): Quillet says so, and leaves no copy behind.
TEST_F(LxdeDesktop, RefusesWhenNoDesktopRuns)
{
    const QuilletApply quillet(session_);
    const ProgramRun run = quillet.apply(0, ShownStyle::Stretch);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        LastLine(run.err).startsWith(QStringLiteral("Could not set the desktop wallpaper (")))
        << run.err.constData();
    EXPECT_TRUE(
        LastLine(run.err).endsWith(QStringLiteral("; the picture is at ") + quillet.outputPath()))
        << run.err.constData();
    EXPECT_TRUE(QFileInfo::exists(quillet.outputPath()));
    EXPECT_EQ(quillet.copies(), QStringList());
    EXPECT_EQ(Wallpaper(), QString());
}

TEST_F(LxdeDesktop, SaveAndCloseInTheWindowSetsTheWallpaper)
{
    StartDesktop();
    const QuilletApply quillet(session_);
    CheckSaveAndClose(session_, quillet,
                      {QStringLiteral("lxde"), {}, {Screen}, {}, [this] { return Wallpaper(); }});
}

}  // namespace
