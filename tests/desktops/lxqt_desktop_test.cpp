// SPDX-License-Identifier: MIT
// LXQt's real desktop (pcmanfm-qt --desktop) in a private session: the
// wallpaper Quillet sets is the one on screen, in each style, and a new one
// replaces it, also through the window's Save & Close.
#include <gtest/gtest.h>

#include <QSettings>

#include "RealDesktop.h"

namespace {

const QRect Screen(0, 0, 1280, 960);

class LxqtDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing =
            MissingProgram({{QStringLiteral("pcmanfm-qt"), QStringLiteral("pcmanfm-qt")}});
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(session_.failure().isEmpty()) << session_.failure().toStdString();
        session_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("LXQt"));
    }

    void StartDesktop()
    {
        session_.start(QStringLiteral("pcmanfm-qt"), {QStringLiteral("--desktop")});
        ASSERT_TRUE(session_.waitForDesktopWindow(30000)) << session_.log().toStdString();
    }

    QString Wallpaper() const
    {
        const QSettings settings(
            session_.configHome() + QStringLiteral("/pcmanfm-qt/default/settings.conf"),
            QSettings::IniFormat);
        return settings.value(QStringLiteral("Desktop/Wallpaper")).toString();
    }

    DesktopSession session_;
};

TEST_F(LxqtDesktop, ShowsEachStyleAndEachNewPicture)
{
    StartDesktop();
    const QuilletApply quillet(session_);
    CheckEveryStyle(session_, quillet,
                    {QStringLiteral("lxqt"),
                     {ShownStyle::Stretch, ShownStyle::Center, ShownStyle::Tile},
                     {Screen},
                     {},
                     [this] { return Wallpaper(); }});
}

TEST_F(LxqtDesktop, SaveAndCloseInTheWindowSetsTheWallpaper)
{
    StartDesktop();
    const QuilletApply quillet(session_);
    CheckSaveAndClose(session_, quillet,
                      {QStringLiteral("lxqt"), {}, {Screen}, {}, [this] { return Wallpaper(); }});
}

}  // namespace
