// SPDX-License-Identifier: MIT
// The light X11 desktops (XFCE, LXDE, LXQt, MATE), each for real in a private
// session: the wallpaper Quillet sets is the one on screen, in each style,
// and a new one replaces it, also through the window's Save & Close. One row
// per desktop: the program that draws it and where it keeps its picture.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "RealDesktop.h"

namespace {

const QRect Screen(0, 0, 1280, 960);

// How a desktop keeps its settings.
enum class Store {
    KeyFile,    // a key file under the session's configuration folder
    Xfconf,     // xfconfd, asked through xfconf-query
    GSettings,  // dconf on the session's bus, asked through gsettings
};

struct Setting {
    QString key;
    QString value;
};

struct LightDesktop {
    const char* name;  // names the test row and its screenshots
    QString program;
    QString package;
    QStringList arguments;
    QString desktopName;  // XDG_CURRENT_DESKTOP
    Store store;
    // The key file (relative to the configuration folder), the xfconf
    // channel or the GSettings schema, and the key naming the picture shown.
    QString config;
    QString key;

    // A RandR monitor, named otherwise than Xvfb's one output ("screen"), to
    // show that the desktop's settings are keyed by the output's name.
    QString monitorName{};
    // A setting toggled while waiting for the desktop: without a window
    // manager, xfdesktop gives its window the screen's size only on a change
    // of its settings once it is up.
    QString nudgeKey{};
    // What Full Screen Display leaves in the settings, where the desktop
    // gives each monitor its own picture.
    std::optional<Setting> fullScreen{};
    // Whether the desktop's settings take no picture while it is not running.
    bool refusesWithoutDesktop = false;
};

void PrintTo(const LightDesktop& desktop, std::ostream* out) { *out << desktop.name; }

const QString XfceBackdrop = QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/");

const std::vector<LightDesktop>& Desktops()
{
    static const std::vector<LightDesktop> desktops = {
        {"xfce",
         QStringLiteral("xfdesktop"),
         QStringLiteral("xfdesktop4"),
         // No window manager runs here, and none is needed to draw a backdrop.
         {QStringLiteral("--disable-wm-check")},
         QStringLiteral("XFCE"),
         Store::Xfconf,
         QStringLiteral("xfce4-desktop"),
         XfceBackdrop + QStringLiteral("last-image"),
         QStringLiteral("LEFT"),
         XfceBackdrop + QStringLiteral("color-style"),
         // Image style 5 ("zoomed"): the picture composed at the monitor's size,
         // unscaled.
         Setting{XfceBackdrop + QStringLiteral("image-style"), QStringLiteral("5")}},
        {"lxde",
         QStringLiteral("pcmanfm"),
         QStringLiteral("pcmanfm"),
         {QStringLiteral("--desktop")},
         QStringLiteral("LXDE"),
         Store::KeyFile,
         QStringLiteral("pcmanfm/default/desktop-items-0.conf"),
         QStringLiteral("*/wallpaper"),
         {},
         {},
         {},
         true},
        {"lxqt",
         QStringLiteral("pcmanfm-qt"),
         QStringLiteral("pcmanfm-qt"),
         {QStringLiteral("--desktop")},
         QStringLiteral("LXQt"),
         Store::KeyFile,
         QStringLiteral("pcmanfm-qt/default/settings.conf"),
         QStringLiteral("Desktop/Wallpaper")},
        {"mate",
         QStringLiteral("caja"),
         QStringLiteral("caja"),
         {QStringLiteral("-n"), QStringLiteral("--force-desktop")},
         QStringLiteral("MATE"),
         Store::GSettings,
         QStringLiteral("org.mate.background"),
         QStringLiteral("picture-filename")},
    };
    return desktops;
}

template <typename Wanted>
std::vector<LightDesktop> DesktopsThat(Wanted wanted)
{
    std::vector<LightDesktop> chosen;
    for (const LightDesktop& desktop : Desktops())
        if (wanted(desktop)) chosen.push_back(desktop);
    return chosen;
}

std::string RowName(const ::testing::TestParamInfo<LightDesktop>& info) { return info.param.name; }

class LightDesktopTest : public ::testing::TestWithParam<LightDesktop> {
protected:
    void SetUp() override
    {
        const LightDesktop& desktop = GetParam();
        std::vector<std::pair<QString, QString>> needed = {{desktop.program, desktop.package}};
        if (desktop.store == Store::Xfconf)
            needed.emplace_back(QStringLiteral("xfconf-query"), QStringLiteral("xfconf"));
        if (desktop.store == Store::GSettings) {
            needed.emplace_back(QStringLiteral("dconf"), QStringLiteral("dconf-cli"));
            needed.emplace_back(QStringLiteral("gsettings"), QStringLiteral("libglib2.0-bin"));
        }
        const QString missing = MissingProgram(needed);
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(session_.failure().isEmpty()) << session_.failure().toStdString();
        if (!desktop.monitorName.isEmpty()) {
            ASSERT_TRUE(session_.setMonitor(desktop.monitorName, Screen, QStringLiteral("screen")));
        }
        session_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop.desktopName);
        if (desktop.store == Store::GSettings)
            session_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
    }

    void StartDesktop()
    {
        const LightDesktop& desktop = GetParam();
        session_.start(desktop.program, desktop.arguments);
        int nudges = 0;
        const auto nudge = [&] {
            session_.run(
                QStringLiteral("xfconf-query"),
                {QStringLiteral("-c"), desktop.config, QStringLiteral("-n"), QStringLiteral("-p"),
                 desktop.nudgeKey, QStringLiteral("-t"), QStringLiteral("int"),
                 QStringLiteral("-s"), QString::number(++nudges % 2)});
        };
        ASSERT_TRUE(session_.waitForDesktopWindow(
            60000, desktop.nudgeKey.isEmpty() ? std::function<void()>() : nudge))
            << session_.log().toStdString();
    }

    // One of the desktop's settings, empty when it has none.
    QString Read(const QString& key) const
    {
        const LightDesktop& desktop = GetParam();
        switch (desktop.store) {
            case Store::KeyFile:
                return QSettings(session_.configHome() + QLatin1Char('/') + desktop.config,
                                 QSettings::IniFormat)
                    .value(key)
                    .toString();
            case Store::Xfconf:
                return QString::fromUtf8(session_
                                             .run(QStringLiteral("xfconf-query"),
                                                  {QStringLiteral("-c"), desktop.config,
                                                   QStringLiteral("-p"), key})
                                             .out)
                    .trimmed();
            case Store::GSettings:
                return QString::fromUtf8(session_
                                             .run(QStringLiteral("gsettings"),
                                                  {QStringLiteral("get"), desktop.config, key})
                                             .out)
                    .trimmed()
                    .remove(QLatin1Char('\''));
        }
        return {};
    }

    QString Wallpaper() const { return Read(GetParam().key); }

    RealDesktop Desktop() const
    {
        return {QLatin1String(GetParam().name),
                {ShownStyle::Stretch, ShownStyle::Center, ShownStyle::Tile},
                {Screen},
                {},
                [this] { return Wallpaper(); }};
    }

    DesktopSession session_;
};

TEST_P(LightDesktopTest, ShowsEachStyleAndEachNewPicture)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    const RenderAndApply quillet(session_);
    CheckEveryStyle(session_, quillet, Desktop());
}

TEST_P(LightDesktopTest, SaveAndCloseInTheWindowSetsTheWallpaper)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    const RenderAndApply quillet(session_);
    CheckSaveAndClose(session_, quillet, Desktop());
}

INSTANTIATE_TEST_SUITE_P(Light, LightDesktopTest, ::testing::ValuesIn(Desktops()), RowName);

// A picture composed at each monitor's size, each shown unscaled.
class FullScreenDesktop : public LightDesktopTest {};

TEST_P(FullScreenDesktop, ShowsThePictureComposedForTheMonitor)
{
    ASSERT_NO_FATAL_FAILURE(StartDesktop());
    const RenderAndApply quillet(session_);
    CheckFullScreen(session_, quillet, Desktop());
    const Setting& expected = *GetParam().fullScreen;
    EXPECT_EQ(Read(expected.key), expected.value);
}

INSTANTIATE_TEST_SUITE_P(Light, FullScreenDesktop,
                         ::testing::ValuesIn(DesktopsThat([](const LightDesktop& desktop) {
                             return desktop.fullScreen.has_value();
                         })),
                         RowName);

// A desktop that takes no picture while it is not running (pcmanfm says
// "Desktop manager is not active"): Quillet says so, and leaves no copy
// behind.
class DesktopNotRunning : public LightDesktopTest {};

TEST_P(DesktopNotRunning, RefusesAndLeavesNoCopy)
{
    const RenderAndApply quillet(session_);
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

INSTANTIATE_TEST_SUITE_P(Light, DesktopNotRunning,
                         ::testing::ValuesIn(DesktopsThat([](const LightDesktop& desktop) {
                             return desktop.refusesWithoutDesktop;
                         })),
                         RowName);

}  // namespace
