// SPDX-License-Identifier: MIT
// The monitor list quillet-apply prints for quillet-render, and the monitor
// lists the window systems give: parsed and filtered without a display.
#include "desktop/MonitorList.h"

#include <gtest/gtest.h>

#include "desktop/SwayIpc.h"
#include "desktop/X11Monitors.h"
#include "support/TestFiles.h"

namespace {

// Braces after the name are x, y, width, height, while the text form puts the size first: {1920,
// 0, 3840, 2160} at scale 2 is written "3840x2160+1920+0@2".
Monitor At(const char* name, QRect geometry, double scale = 1)
{
    return Monitor{QString::fromUtf8(name), geometry, scale};
}

void ExpectSame(const Monitors& actual, const Monitors& expected)
{
    // A fatal check, so the loop below never indexes past the shorter list. It leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].geometry, expected[i].geometry);
        EXPECT_DOUBLE_EQ(actual[i].scale, expected[i].scale);
    }
}

TEST(MonitorLine, EveryMonitorComesBackAsItWent)
{
    // Each row is checked in both directions, so a line must be exactly what the writer produces
    // and not merely something the parser accepts. A negative position keeps its plus sign
    // ("+-2560"), and an empty name leaves out the separating space as well.
    const struct {
        Monitor monitor;
        const char* line;
    } cases[] = {
        {At("HDMI-1", {0, 0, 1920, 1080}), "1920x1080+0+0@1 HDMI-1"},
        {At("DP-2", {1920, 0, 3840, 2160}, 2), "3840x2160+1920+0@2 DP-2"},
        {At("eDP-1", {-2560, -200, 2560, 1600}, 1.25), "2560x1600+-2560+-200@1.25 eDP-1"},
        {At("", {0, 0, 1024, 768}), "1024x768+0+0@1"},
        // Spaces, line breaks, "%" and letters beyond ASCII cannot split
        // or end the line, nor turn into something else.
        {At("Dell U2720Q 1", {0, 0, 3840, 2160}, 1.5), "3840x2160+0+0@1.5 Dell%20U2720Q%201"},
        {At("two\nlines", {0, 0, 800, 600}), "800x600+0+0@1 two%0Alines"},
        {At("100%", {0, 0, 800, 600}), "800x600+0+0@1 100%25"},
        {At("Écran ☼", {0, 0, 800, 600}), "800x600+0+0@1 %C3%89cran%20%E2%98%BC"},
        {At("-platform", {0, 0, 800, 600}), "800x600+0+0@1 -platform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MonitorLine(c.monitor), QString::fromUtf8(c.line));
        // The single monitor is wrapped in a list so that ExpectSame can compare it field by
        // field.
        ExpectSame({ParseMonitorLine(QString::fromUtf8(c.line))}, {c.monitor});
    }
}

TEST(MonitorLine, WhatNoMonitorIsIsRefused)
{
    // Besides malformed text, these rows hold well-formed numbers that are out of range: a zero
    // width or height, a width of 99999, a position of 40000, a scale of 0, 17 or -1. A space
    // after the scale with no name behind it is refused too, which leaves the nameless monitor a
    // single spelling.
    const char* lines[] = {
        "",
        "HDMI-1",
        "1920x1080",
        "1920x1080+0+0",
        "1920x1080+0+0@",
        "0x1080+0+0@1 empty",
        "1920x0+0+0@1",
        "99999x1080+0+0@1",
        "1920x1080+40000+0@1",
        "1920x1080+0+0@0",
        "1920x1080+0+0@17",
        "1920x1080+0+0@-1",
        "1920x1080+0+0@1,5",
        "1920x1080+0+0@nan",
        "1920x1080+0+0@1 two words",
        "1920x1080+0+0@1 ",
        "1920x1080+0+0@1 HDMI-1\n",
        " 1920x1080+0+0@1",
        "-1920x1080+0+0@1",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // The message must quote the line unchanged, including the empty line and the one that
        // ends in a line break.
        EXPECT_EQ(ErrorOf([&] { ParseMonitorLine(QString::fromUtf8(line)); }),
                  "Not a monitor: \"" + QString::fromUtf8(line) + "\"");
    }
}

TEST(MonitorList, OneLineEachAndTheLargestFirstOfEquals)
{
    // B and C tie in area: 2560 x 1440 and 1440 x 2560 are both 3686400 pixels, against 2073600
    // for A. B is listed earlier, so LargestMonitor has to pick it.
    const Monitors monitors = {At("A", {0, 0, 1920, 1080}), At("B B", {1920, 0, 2560, 1440}, 1.5),
                               At("C", {4480, 0, 1440, 2560})};
    const QByteArray text = MonitorListText(monitors);
    EXPECT_EQ(text, "1920x1080+0+0@1 A\n2560x1440+1920+0@1.5 B%20B\n1440x2560+4480+0@1 C\n");
    ExpectSame(ParseMonitorList(text), monitors);
    // Blank lines before and after the entries are skipped, although ParseMonitorLine itself
    // refuses an empty line.
    ExpectSame(ParseMonitorList("\n" + text + "\n\n"), monitors);
    ExpectSame(ParseMonitorList(""), {});
    // One bad line fails the whole list; the good line before it does not come back as a partial
    // result.
    EXPECT_FALSE(ErrorOf([] { ParseMonitorList("1920x1080+0+0@1 A\ngarbage\n"); }).isEmpty());

    ExpectSame(LargestMonitor(monitors), {monitors[1]});
    ExpectSame(LargestMonitor({}), {});
}

TEST(WithoutWholeScreen, AMonitorHoldingAllOthersIsTheScreen)
{
    // The screen rectangle is exactly LEFT and RIGHT together, 640 wide. WIDE covers LEFT but ends
    // at 480, short of RIGHT's edge at 640, so it counts as a monitor. LEFT and MIRROR each hold
    // the other, and neither may be dropped.
    const Monitor left = At("LEFT", {0, 0, 320, 240});
    const Monitor right = At("RIGHT", {320, 0, 320, 240});
    const Monitor screen = At("screen", {0, 0, 640, 240});
    const Monitor mirror = At("MIRROR", {0, 0, 320, 240});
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
    // Position and size are both multiplied by the output's own scale and rounded: DP-3 starts at
    // 1280 x 1.5 = 1920 and is 1707 x 1.5 = 2560.5, so 2561, wide. HEADLESS-1 gives no scale and
    // counts as 1, and the inactive HDMI-A-1 is left out.
    ExpectSame(SwayOutputs(reply),
               {At("eDP-1", {0, 0, 2560, 1600}, 2), At("DP-3", {1920, 0, 2561, 1440}, 1.5),
                At("HEADLESS-1", {2987, 0, 1920, 1080})});
    // A reply that is not JSON gives an empty list instead of an error.
    ExpectSame(SwayOutputs("not json"), {});
}

}  // namespace
