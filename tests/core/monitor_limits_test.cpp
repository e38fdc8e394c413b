// SPDX-License-Identifier: MIT
// A save composes a canvas for every monitor and holds them all at once: the
// monitors it takes, from the desktop or from --screen, are bounded, and
// anything beyond is refused with a message naming the limit.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcessEnvironment>
#include <new>
#include <ostream>

#include "desktop/MonitorLimits.h"
#include "desktop/SaveWallpaper.h"
#include "persist/WallSettings.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

// Checks the limits on monitors from two sides. The parameterised test hands lists of monitors
// straight to CanvasSizesFor and compares the whole error text, so a changed wording fails as well
// as a changed limit. The last test starts the built quillet-render with too many screens and
// looks at its exit code, error output and files. Between them, one test pins the text given for a
// failed allocation.
Monitors Many(int count, int width, int height)
{
    Monitors monitors;
    // Monitors stand side by side without overlap: with a width of 64 the third starts at x = 128.
    // The empty name makes a refusal fall back to a number.
    for (int i = 0; i < count; ++i)
        monitors.push_back({QString(), QRect(i * width, 0, width, height), 1});
    return monitors;
}

struct LimitCase {
    // Not owned: the cases pass string literals, which outlive the test.
    const char* what;
    Monitors monitors;
    QString refusal;  // empty: taken
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LimitCase.
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.what; }

class MonitorLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MonitorLimitTest, FullScreenTakesWhatFitsAndNamesTheLimitItRefuses)
{
    const LimitCase& c = GetParam();
    CanvasSizes sizes;
    // An accepted case expects an empty error. A refusal throws before the assignment, leaving
    // sizes empty, so covers are counted only for accepted cases.
    EXPECT_EQ(ErrorOf([&] { sizes = CanvasSizesFor(FullScreenDisplay, c.monitors); }), c.refusal);
    if (c.refusal.isEmpty()) {
        EXPECT_EQ(sizes.covers.size(), c.monitors.size());
    }
    // The other styles compose no monitor's picture: nothing to refuse.
    EXPECT_TRUE(CanvasSizesFor(CenterDisplay, c.monitors).covers.empty());
}

// Cases sit on each limit and just past it. Both 16384 x 16384 and 16 times 4096 x 4096 make
// exactly 268435456 pixels and are taken. Two of 32767 x 32767 break the side limit and the total,
// and the side is what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Monitors, MonitorLimitTest,
    ::testing::Values(
        LimitCase{"sixteen", Many(16, 1920, 1080), {}},
        LimitCase{"seventeen", Many(17, 64, 48),
                  "Too many monitors: 17; a picture is composed for at most 16"},
        LimitCase{"a list of 3000", Many(3000, 1, 1),
                  "Too many monitors: 3000; a picture is composed for at most 16"},
        LimitCase{"the longest side", Many(1, 16384, 16), {}},
        LimitCase{"a side too long",
                  {{"HDMI-1", QRect(0, 0, 1920, 1080), 1}, {"DP-2", QRect(0, 0, 16385, 8), 1}},
                  "Monitor DP-2 is too large: 16385 x 8 pixels; a picture is composed for sides "
                  "of at most 16384 pixels"},
        LimitCase{"a side too long, unnamed", Many(2, 32767, 32767),
                  "Monitor 1 is too large: 32767 x 32767 pixels; a picture is composed for sides "
                  "of at most 16384 pixels"},
        LimitCase{"the most pixels", Many(1, 16384, 16384), {}},
        LimitCase{"the most pixels, shared", Many(16, 4096, 4096), {}},
        LimitCase{"too many pixels together", Many(2, 16384, 16384),
                  "The monitors are too large together: 536870912 pixels; pictures are composed "
                  "for at most 268435456 pixels in all (as many as 16384 x 16384)"}));

// A failure to allocate says what it is.
TEST(MonitorLimits, RunningOutOfMemoryIsNamed)
{
    // Thrown by hand, so the test needs no real shortage of memory.
    EXPECT_EQ(CaughtError([] { throw std::bad_alloc(); }),
              QStringLiteral("Out of memory: there is not enough memory to finish this"));
}

// --screen is one of the sources: the limit holds there before anything is
// drawn or written.
TEST(MonitorLimits, QuilletRenderRefusesMoreScreensThanTheLimit)
{
    const QString render = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");
    ASSERT_TRUE(QFileInfo(render).isExecutable()) << "build quillet-render first";
    const ScratchDir dir;
    WriteBmp(dir.file("picture.bmp"), QImage(64, 48, QImage::Format_RGB32));
    WriteAll(dir.file("quillet.INI"), "[Option]\r\nWallStype=3\r\n");
    WriteAll(dir.file("note.txt"), "note");
    QStringList arguments = {
        "--settings", dir.file("quillet.INI"), "--picture", dir.file("picture.bmp"),
        "--note",     dir.file("note.txt"),    "--output",  dir.file("OutTest.BMP")};
    // Seventeen screens of 32 x 24 come to only 13056 pixels, so nothing but their count can be
    // refused.
    for (int i = 0; i < 17; ++i)
        arguments << "--screen"
                  << "32x24";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the program run without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const ProgramRun run = RunProgram(render, arguments, environment, 60000);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("Too many monitors: 17; a picture is composed for at most 16"))
        << run.err.toStdString();
    // Nothing here creates this file beforehand, so its absence shows that the refusal came before
    // any output.
    EXPECT_FALSE(QFileInfo::exists(dir.file("OutTest.BMP")));
}

}  // namespace
