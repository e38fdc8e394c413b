// SPDX-License-Identifier: MIT
// The monitors a save composes for: the lists the window systems give,
// parsed and filtered, and on a virtual X server with two monitors the ones
// each desktop takes pictures for.
#include "desktop/DesktopMonitors.h"

#include <gtest/gtest.h>

#include "DesktopPeers.h"
#include "desktop/SwayIpc.h"
#include "desktop/X11Monitors.h"

namespace {

// The scale defaults to 1, so a case spells it out only where it differs. Geometry is {x, y,
// width, height}, in device pixels wherever results are compared.
Monitor At(const char* name, QRect geometry, double scale = 1)
{
    return Monitor{QString::fromUtf8(name), geometry, scale};
}

void ExpectSame(const Monitors& actual, const Monitors& expected)
{
    // A fatal assertion returns from this helper, so the loop cannot index past the end of a
    // shorter expected list. The calling test still runs on to its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].geometry, expected[i].geometry);
        EXPECT_DOUBLE_EQ(actual[i].scale, expected[i].scale);
    }
}

TEST(LargestMonitor, MostPixelsAndTheFirstOfEquals)
{
    // Pixel counts decide, not width or height alone: 1920x1080 is 2,073,600, while 2560x1440 and
    // 1440x2560 tie at 3,686,400. The tie goes to whichever is listed first, so swapping wide and
    // tall swaps the answer. One more row, 1440x2561, makes 3,687,840 and wins from last place.
    const Monitor small = At("A", {0, 0, 1920, 1080});
    const Monitor wide = At("B B", {1920, 0, 2560, 1440}, 1.5);
    const Monitor tall = At("C", {4480, 0, 1440, 2560});
    const Monitor taller = At("D", {5920, 0, 1440, 2561});
    ExpectSame(LargestMonitor({small, wide, tall}), {wide});
    ExpectSame(LargestMonitor({small, tall, wide}), {tall});
    ExpectSame(LargestMonitor({small, wide, tall, taller}), {taller});
    ExpectSame(LargestMonitor({}), {});
}

TEST(WithoutWholeScreen, AMonitorHoldingAllOthersIsTheScreen)
{
    const Monitor left = At("LEFT", {0, 0, 320, 240});
    const Monitor right = At("RIGHT", {320, 0, 320, 240});
    const Monitor screen = At("screen", {0, 0, 640, 240});
    // Same rectangle as LEFT, so each of the two holds the other. Neither may be taken for the
    // whole screen, or a mirrored setup would lose a monitor.
    const Monitor mirror = At("MIRROR", {0, 0, 320, 240});
    // Spans columns 0 to 479: it covers all of LEFT but only half of RIGHT, which starts at 320.
    // Holding some of the others is not enough to be dropped.
    const Monitor overlapping = At("WIDE", {0, 0, 480, 240});
    const struct {
        const char* what;
        Monitors listed;
        Monitors kept;
    } cases[] = {
        {"one monitor, the whole screen", {screen}, {screen}},
        {"Xvfb with two monitors set", {left, right, screen}, {left, right}},
        {"the screen listed first", {screen, left, right}, {left, right}},
        {"two side by side", {left, right}, {left, right}},
        {"mirrored monitors stay", {left, mirror}, {left, mirror}},
        {"one holding only some others", {overlapping, left, right}, {overlapping, left, right}},
        {"nothing listed", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSame(WithoutWholeScreen(c.listed), c.kept);
    }
}

TEST(SwayOutputs, ActiveOutputsInDevicePixels)
{
    // Trimmed from what sway answers GET_OUTPUTS with: rect is in layout
    // (logical) pixels, the scale per output; a disabled output has no mode.
    const QByteArray reply = R"([
        {"name": "eDP-1", "active": true, "scale": 2.0,
         "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}},
        {"name": "HDMI-A-1", "active": false, "scale": -1.0,
         "rect": {"x": 0, "y": 0, "width": 0, "height": 0}},
        {"name": "DP-3", "active": true, "scale": 1.5,
         "rect": {"x": 1280, "y": 0, "width": 1707, "height": 960}},
        {"name": "HEADLESS-1", "active": true,
         "rect": {"x": 2987, "y": 0, "width": 1920, "height": 1080}}
    ])";
    // Place and size are both multiplied by the output's own scale. For DP-3 at 1.5, x 1280
    // becomes 1920, height 960 becomes 1440, and width 1707 gives 2560.5, rounded up to 2561.
    // HEADLESS-1 names no scale and counts as 1; the inactive output is left out.
    ExpectSame(SwayOutputs(reply),
               {At("eDP-1", {0, 0, 2560, 1600}, 2), At("DP-3", {1920, 0, 2561, 1440}, 1.5),
                At("HEADLESS-1", {2987, 0, 1920, 1080})});
    // A reply that cannot be parsed gives an empty list, not an error.
    ExpectSame(SwayOutputs("not json"), {});
}

// Desktops that show one picture on every monitor get only the largest
// monitor's; the others get every monitor, names as RandR gives them.
TEST(DesktopMonitors, TheMonitorsEachDesktopTakesPicturesFor)
{
    for (const char* program : {"Xvfb", "xrandr"}) {
        if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
    }
    const VirtualDisplay display(QStringLiteral("640x240x24"));
    ASSERT_FALSE(display.display().isEmpty()) << "Xvfb did not start";
    // The two monitors fill the 640 pixel screen unevenly, 300 and 340 wide, so RIGHT SIDE is the
    // largest without a tie. The space in its name checks that names come through whole.
    ASSERT_TRUE(AddMonitor(display.display(), "LEFT", "300/80x240/60+0+0"));
    ASSERT_TRUE(AddMonitor(display.display(), "RIGHT SIDE", "340/90x240/60+300+0"));

    const Monitor left = At("LEFT", {0, 0, 300, 240});
    const Monitor right = At("RIGHT SIDE", {300, 0, 340, 240});
    const struct {
        const char* desktop;
        Monitors monitors;
    } cases[] = {
        {nullptr, {left, right}}, {"XFCE", {left, right}}, {"GNOME", {right}},
        {"X-Cinnamon", {right}},  {"LXQt", {right}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop ? c.desktop : "bare X11");
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("DISPLAY", display.display());
        // The null row leaves the variable unset, so only DISPLAY is there to identify the
        // session.
        if (c.desktop) environment.insert("XDG_CURRENT_DESKTOP", c.desktop);
        ExpectSame(DesktopMonitors(environment), c.monitors);
    }
    EXPECT_TRUE(DesktopMonitors(BareEnvironment()).empty())
        << "no window system: no monitors, not an error";
}

}  // namespace
