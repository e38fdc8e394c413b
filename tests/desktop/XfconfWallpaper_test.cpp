// SPDX-License-Identifier: MIT
// XFCE keeps the wallpaper in xfconf. These tests start a real xfconfd on a
// private session bus (it is activated on demand, as in a session) with its
// files in a scratch XDG_CONFIG_HOME, and read the properties back with
// xfconf-query.
#include "desktop/XfconfWallpaper.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "DesktopPeers.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/X11Monitors.h"
#include "util/QuilletError.h"

namespace {

// Checks that wallpaper changes arrive in a real xfconf store, one backdrop property at a time.
// SetUp starts a private bus whose configuration lives in a scratch directory, and Environment()
// points both the code under test and xfconf-query at that bus. Tests seed backdrops with Create
// or leave the channel fresh, apply a wallpaper, and read the result back with Get. Across them,
// styles 0, 1, 2 and 3 are expected as xfconf's image-style 1, 2, 3 and 5.
class XfconfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service file is what lets the bus start xfconfd on demand. A skip here also keeps
        // the test body from running.
        if (!HaveProgram("dbus-daemon") || !HaveProgram("xfconf-query") ||
            !QFileInfo::exists("/usr/share/dbus-1/services/org.xfce.Xfconf.service"))
            GTEST_SKIP() << "needs dbus-daemon and xfconf (packages dbus, xfconf)";
        QProcessEnvironment daemonEnvironment = BareEnvironment();
        // An activated daemon inherits the bus's environment, not the client's, so the scratch
        // directory has to be set before the bus starts. Otherwise xfconfd would use another
        // configuration directory.
        daemonEnvironment.insert("XDG_CONFIG_HOME", config_.path());
        bus_ = std::make_unique<PrivateSessionBus>(daemonEnvironment);
        // A fatal failure in SetUp also stops the test body, which could do nothing without the
        // bus address.
        ASSERT_FALSE(bus_->address().isEmpty()) << "the private session bus did not start";
        output_ = WriteOutputPicture(pictures_.path());
    }

    // Sets no DISPLAY; tests that want monitors found through X11 add their own.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("XDG_CONFIG_HOME", config_.path());
        environment.insert("XDG_CURRENT_DESKTOP", "XFCE");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_->address());
        return environment;
    }

    // The exit code is not looked at, so a failed query shows up only through its output. Trimming
    // removes the line end that xfconf-query prints, which would spoil the comparisons.
    QString Query(const QStringList& arguments) const
    {
        const ProgramRun run = RunProgram(
            "xfconf-query", QStringList{"-c", "xfce4-desktop"} + arguments, Environment());
        return QString::fromUtf8(run.out).trimmed();
    }
    QString Get(const QString& property) const { return Query({"-p", property}); }
    // "-n" creates the property if it is missing, and needs the type for that. Reading it back
    // catches a failed write, though the ASSERT leaves only this helper and the calling test runs
    // on.
    void Create(const QString& property, const char* type, const QString& value) const
    {
        Query({"-n", "-p", property, "-t", type, "-s", value});
        ASSERT_EQ(Get(property), value);
    }

    // Members are destroyed in reverse order, so the bus goes before the directories it was
    // started with. Keep bus_ declared after them.
    ScratchDir config_;
    ScratchDir pictures_;
    std::unique_ptr<PrivateSessionBus> bus_;
    QString output_;
};

TEST_F(XfconfTest, EveryExistingBackdropGetsThePictureAndStyle)
{
    const QStringList backdrops = {"/backdrop/screen0/monitorHDMI-1/workspace0",
                                   "/backdrop/screen0/monitorHDMI-1/workspace1",
                                   "/backdrop/screen0/monitoreDP-1/workspace0"};
    for (const QString& backdrop : backdrops)
        Create(backdrop + "/last-image", "string", "/usr/share/backgrounds/old.png");
    // Only the first backdrop has a style to overwrite; for the other two the call has to create
    // the property.
    Create(backdrops.at(0) + "/image-style", "int", "5");
    Create(backdrops.at(0) + "/color-style", "int", "1");

    const QString tiled = SetDesktopWallpaper(output_, 1, Environment(), {}).constFirst();
    for (const QString& backdrop : backdrops) {
        EXPECT_EQ(Get(backdrop + "/last-image"), tiled) << backdrop.toStdString();
        EXPECT_EQ(Get(backdrop + "/image-style"), "2") << backdrop.toStdString();
    }
    EXPECT_EQ(Get(backdrops.at(0) + "/color-style"), "1") << "other properties are left alone";

    // The style expected afterwards is the 2 written by the first call, so -1 must change the
    // image and nothing else.
    const QString kept = SetDesktopWallpaper(output_, -1, Environment(), {}).constFirst();
    EXPECT_NE(kept, tiled);
    for (const QString& backdrop : backdrops) {
        EXPECT_EQ(Get(backdrop + "/last-image"), kept);
        EXPECT_EQ(Get(backdrop + "/image-style"), "2") << "style -1 keeps the desktop's style";
    }
    // The second copy has a new name, and the first one must be gone once no backdrop uses it.
    EXPECT_EQ(WallpaperCopies(pictures_.path()), QStringList{QFileInfo(kept).fileName()});
}

TEST_F(XfconfTest, FreshChannelGetsBackdropsForTheMonitors)
{
    WallpaperTarget target{output_, 0, Environment()};
    // Calls the xfconf step directly with given monitor names. No copy is made on this route, so
    // the properties hold output_ itself.
    ApplyXfconfWallpaper(target, {"HDMI-1", "DP-2"});
    for (const char* monitor : {"HDMI-1", "DP-2"}) {
        const QString backdrop =
            QStringLiteral("/backdrop/screen0/monitor%1/workspace0").arg(monitor);
        EXPECT_EQ(Get(backdrop + "/last-image"), output_);
        EXPECT_EQ(Get(backdrop + "/image-style"), "1");
    }
}

TEST_F(XfconfTest, FreshChannelOnARealDisplayUsesItsMonitorNames)
{
    if (!HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    // Has to outlive the calls below, which connect to this display by name.
    const VirtualDisplay display;
    ASSERT_FALSE(display.display().isEmpty());
    const QStringList monitors = X11MonitorNames(display.display());
    ASSERT_FALSE(monitors.isEmpty()) << "RandR names the virtual screen's monitor";

    QProcessEnvironment environment = Environment();
    // With DISPLAY set and no backdrops stored, the monitor name must come from the X server.
    environment.insert("DISPLAY", display.display());
    const QString copy = SetDesktopWallpaper(output_, 2, environment, {}).constFirst();
    const QString backdrop = "/backdrop/screen0/monitor" + monitors.at(0) + "/workspace0";
    EXPECT_EQ(Get(backdrop + "/last-image"), copy);
    EXPECT_EQ(Get(backdrop + "/image-style"), "3");
}

TEST_F(XfconfTest, EachMonitorGetsItsOwnPictureZoomed)
{
    // DP-1 has two workspaces that must share one picture, and GONE-3 stands for a backdrop whose
    // monitor has no picture in the list.
    const QStringList backdrops = {
        "/backdrop/screen0/monitorDP-1/workspace0", "/backdrop/screen0/monitorDP-1/workspace1",
        "/backdrop/screen0/monitorHDMI-2/workspace0", "/backdrop/screen0/monitorGONE-3/workspace0"};
    for (const QString& backdrop : backdrops)
        Create(backdrop + "/last-image", "string", "/usr/share/backgrounds/old.png");
    const MonitorPictures pictures = {
        {Monitor{"DP-1", {0, 0, 1920, 1080}, 1}, pictures_.file("OutTest-screen0.png")},
        {Monitor{"HDMI-2", {1920, 0, 3840, 2160}, 2}, pictures_.file("OutTest-screen1.png")},
    };
    for (const MonitorPicture& picture : pictures) WriteAll(picture.path, "png");

    const QStringList copies = SetDesktopWallpaper(output_, 3, Environment(), pictures);
    ASSERT_EQ(copies.size(), 2);
    // One entry for each backdrop, in the same order. GONE-3 gets copies[1], since 3840x2160 is
    // four times the area of 1920x1080.
    const QString expected[] = {copies[0], copies[0], copies[1], copies[1]};
    for (int i = 0; i < backdrops.size(); ++i) {
        SCOPED_TRACE(backdrops.at(i).toStdString());
        EXPECT_EQ(Get(backdrops.at(i) + "/last-image"), expected[i])
            << "a monitor without its own picture gets the largest one";
        EXPECT_EQ(Get(backdrops.at(i) + "/image-style"), "5") << "zoomed";
    }
}

TEST_F(XfconfTest, FreshChannelGetsBackdropsForTheComposedMonitors)
{
    // The channel is empty and no DISPLAY is added, so the backdrop names follow from the monitors
    // listed here.
    const MonitorPictures pictures = {
        {Monitor{"DP-1", {0, 0, 1920, 1080}, 1}, pictures_.file("OutTest-screen0.png")},
        {Monitor{"DP-2", {1920, 0, 1920, 1080}, 1}, pictures_.file("OutTest-screen1.png")},
    };
    for (const MonitorPicture& picture : pictures) WriteAll(picture.path, "png");
    const QStringList copies = SetDesktopWallpaper(output_, 3, Environment(), pictures);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(Get("/backdrop/screen0/monitorDP-1/workspace0/last-image"), copies[0]);
    EXPECT_EQ(Get("/backdrop/screen0/monitorDP-2/workspace0/last-image"), copies[1]);
    EXPECT_EQ(Get("/backdrop/screen0/monitorDP-2/workspace0/image-style"), "5");
}

// A monitor set up by hand has a name of its own, but xfdesktop keys its
// backdrop by the monitor's output, as GTK names it.
TEST_F(XfconfTest, FreshChannelUsesTheOutputOfAMonitorNamedByHand)
{
    if (!HaveProgram("Xvfb") || !HaveProgram("xrandr"))
        GTEST_SKIP() << "Xvfb or xrandr (packages xvfb, x11-xserver-utils) is not installed";
    const VirtualDisplay display;
    ASSERT_FALSE(display.display().isEmpty());
    QProcessEnvironment environment = Environment();
    environment.insert("DISPLAY", display.display());
    // Defines a monitor LEFT of 320x240 pixels and 85x64 millimetres at the origin, tied to the
    // output "screen". The exit code is asserted because the rest has no meaning without that
    // monitor.
    ASSERT_EQ(
        RunProgram("xrandr", {"--setmonitor", "LEFT", "320/85x240/64+0+0", "screen"}, environment)
            .exitCode,
        0);

    // The output's name is returned and LEFT does not appear; the path below is therefore
    // "monitor" followed directly by "screen".
    EXPECT_EQ(X11MonitorNames(display.display()), QStringList{"screen"});
    const QString copy = SetDesktopWallpaper(output_, 2, environment, {}).constFirst();
    EXPECT_EQ(Get("/backdrop/screen0/monitorscreen/workspace0/last-image"), copy);
}

TEST_F(XfconfTest, NoBackdropsAndNoMonitorsIsAnError)
{
    try {
        SetDesktopWallpaper(output_, 2, Environment(), {});
        // Without this line a call that throws nothing would skip the catch block and its text
        // check unnoticed.
        ADD_FAILURE() << "expected an error";
    } catch (const QuilletError& error) {
        EXPECT_EQ(error.text(),
                  "Could not set the desktop wallpaper (XFCE has no backdrop settings and no "
                  "monitor was found); the picture is at " +
                      output_);
    }
    // The copy made for the failed attempt is removed again, while the message points to the
    // original picture.
    EXPECT_TRUE(WallpaperCopies(pictures_.path()).isEmpty());
}

}  // namespace
