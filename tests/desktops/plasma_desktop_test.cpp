// SPDX-License-Identifier: MIT
// KDE Plasma's real shell (plasmashell) in a private session: the wallpaper
// Quillet sets is the one on screen, in each style, and a new one replaces
// it, also through the window's Save & Close. Its helpers (kded5,
// kactivitymanagerd, ...) outlive the shell; the session ends them.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "PlasmaShellSettings.h"
#include "RealDesktop.h"
#include "support/Checks.h"

namespace {

const QRect Screen(0, 0, 1280, 960);
// The panel along the bottom edge.
const QRect Panel(0, 900, 1280, 60);

class PlasmaDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing =
            MissingProgram({{QStringLiteral("plasmashell"), QStringLiteral("plasma-workspace")}});
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        // Without the desktop's own containment plasmashell ends at once
        // ("starting invalid corona").
        if (!QFile::exists(
                QStringLiteral("/usr/share/plasma/shells/org.kde.plasma.desktop/metadata.json")) &&
            !QFile::exists(
                QStringLiteral("/usr/share/plasma/shells/org.kde.plasma.desktop/metadata.desktop")))
            GTEST_SKIP() << "the Plasma desktop shell (package plasma-desktop) is not installed";
        ASSERT_TRUE(session_.failure().isEmpty()) << session_.failure().toStdString();
        for (const auto& [name, value] :
             {std::pair<const char*, const char*>{"XDG_CURRENT_DESKTOP", "KDE"},
              {"KDE_FULL_SESSION", "true"},
              {"KDE_SESSION_VERSION", "5"},
              {"QT_QPA_PLATFORM", "xcb"}})
            session_.insert(QLatin1String(name), QLatin1String(value));
        session_.start(QStringLiteral("plasmashell"), {QStringLiteral("--no-respawn")});
        ASSERT_TRUE(session_.waitForBusName(QStringLiteral("org.kde.plasmashell"), 60000))
            << session_.log().toStdString();
        // The shell owns its name before it has loaded its desktop; a script
        // it answers is the sign it has.
        ASSERT_TRUE(WaitFor(
            [&] {
                return session_
                           .run(QStringLiteral("dbus-send"),
                                {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                 QStringLiteral("--reply-timeout=20000"),
                                 QStringLiteral("--dest=org.kde.plasmashell"),
                                 QStringLiteral("/PlasmaShell"),
                                 QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                                 QStringLiteral("string:desktops();")},
                                30000)
                           .exitCode == 0;
            },
            60000))
            << session_.log().toStdString();
    }

    QString Setting(const QString& key) const
    {
        return PlasmaShellSetting(session_.configHome(), key);
    }
    QString Image() const { return PlasmaShellImage(session_.configHome()); }

    DesktopSession session_;
};

TEST_F(PlasmaDesktop, ShowsEachStyleAndEachNewPicture)
{
    const RenderAndApply quillet(session_);
    CheckEveryStyle(session_, quillet,
                    {QStringLiteral("plasma"),
                     {ShownStyle::Stretch, ShownStyle::Center, ShownStyle::CentredTile},
                     {Screen},
                     {Panel},
                     [this] { return Image(); }});
}

// Fill mode 2 ("scaled and cropped") fills the screen with the picture
// composed at its size, unscaled.
TEST_F(PlasmaDesktop, FullScreenShowsThePictureComposedForTheScreen)
{
    const RenderAndApply quillet(session_);
    CheckFullScreen(session_, quillet,
                    {QStringLiteral("plasma"), {}, {Screen}, {Panel}, [this] { return Image(); }});
    EXPECT_EQ(Setting(QStringLiteral("FillMode")), QStringLiteral("2"));
}

TEST_F(PlasmaDesktop, SaveAndCloseInTheWindowSetsTheWallpaper)
{
    const RenderAndApply quillet(session_);
    CheckSaveAndClose(session_, quillet, {QStringLiteral("plasma"), {}, {Screen}, {Panel}, [this] {
                                              return Image();
                                          }});
}

}  // namespace
