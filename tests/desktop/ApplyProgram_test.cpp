// SPDX-License-Identifier: MIT
// quillet-apply as quillet-render runs it: what it takes on its command
// line, the monitors it prints and the pictures it hands on, on a virtual X
// server with two monitors.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DesktopPeers.h"
#include "desktop/MonitorList.h"

namespace {

// Runs the built helper as a child process and judges it by exit code, output, files left behind
// and pixels on the screen. Apply performs a single run with an environment given in full, so the
// tests decide which display, desktop and configuration folder the helper sees. The fixture
// provides a private X server split into two monitors, and the monitor lines printed by one run
// are passed back as arguments to the next.
const QString ApplyProgram = QStringLiteral(QUILLET_BINARY_DIR "/quillet-apply");

// The folder becomes the helper's working directory, against which relative picture names are
// resolved.
ProgramRun Apply(const QStringList& arguments, const QProcessEnvironment& environment,
                 const QString& folder = QString())
{
    QProcess helper;
    helper.setProcessEnvironment(environment);
    if (!folder.isEmpty()) helper.setWorkingDirectory(folder);
    helper.start(ApplyProgram, arguments);
    ProgramRun run;
    // Also false when the program could not be started, not just after 20 seconds. The run is then
    // returned without output.
    if (!helper.waitForFinished(20000)) {
        helper.kill();
        // Waits for the killed process to end before the QProcess object is destroyed.
        helper.waitForFinished();
        return run;
    }
    // A crash has no meaningful exit code, so it is reported as -1 and cannot pass for the 0 or 2
    // the tests expect.
    run.exitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    run.out = helper.readAllStandardOutput();
    run.err = helper.readAllStandardError();
    return run;
}

TEST(ApplyProgram, ArgumentsItDoesNotUnderstandChangeNothing)
{
    ASSERT_TRUE(QFileInfo(ApplyProgram).isExecutable()) << "build quillet-apply first";
    ScratchDir config;
    QProcessEnvironment environment = BareEnvironment();
    // Points the configuration at an empty folder, so that the check at the end can tell whether a
    // rejected call stored something.
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Covers missing, surplus and non-numeric values, an empty output name, a monitor without a
    // picture or without its geometry, an empty picture name and a line break after a monitor. The
    // -platform pair is an option Qt itself would normally take out of the arguments, yet it has
    // to be refused like the rest.
    const QStringList cases[] = {
        {},
        {"--help"},
        {"-platform", "offscreen"},
        {"values"},
        {"values", "three"},
        {"values", "1", "2"},
        {"monitors", "extra"},
        {"wallpaper"},
        {"wallpaper", ""},
        {"wallpaper", "OutTest.BMP", "1920x1080+0+0@1 DP-1"},
        {"wallpaper", "OutTest.BMP", "DP-1", "picture.png"},
        {"wallpaper", "OutTest.BMP", "1920x1080+0+0@1 DP-1", ""},
        {"wallpaper", "OutTest.BMP", "1920x1080+0+0@1 DP-1\n", "picture.png"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun run = Apply(arguments, environment);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("usage: quillet-apply")) << run.err.constData();
    }
    EXPECT_FALSE(QFileInfo::exists(config.file("quillet"))) << "no values were written";
}

class TwoMonitorApplyTest : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so the tests can rely on
    // a working display with both monitors.
    void SetUp() override
    {
        for (const char* program : {"Xvfb", "xrandr", "import"}) {
            if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
        }
        display_ = std::make_unique<VirtualDisplay>(QStringLiteral("640x240x24"));
        ASSERT_FALSE(display_->display().isEmpty()) << "Xvfb did not start";
        // Sizes are given as pixels/millimetres. The widths 300 and 340 add up to the 640 pixels
        // of the screen, so the monitors meet at x = 300 without a gap. The blank in the second
        // name tests its escaping.
        ASSERT_TRUE(AddMonitor(display_->display(), "LEFT", "300/80x240/60+0+0"));
        ASSERT_TRUE(AddMonitor(display_->display(), "RIGHT SIDE", "340/90x240/60+300+0"));
    }

    // Leaves XDG_CURRENT_DESKTOP to the caller. It reads display_, so it can be used only once
    // SetUp has created the server.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("DISPLAY", display_->display());
        environment.insert("XDG_CONFIG_HOME", config_.path());
        return environment;
    }

    std::unique_ptr<VirtualDisplay> display_;
    ScratchDir config_;
    ScratchDir pictures_;
};

// The blank in a monitor's name is printed as %20, which leaves a single blank per line, between
// geometry and name. For GNOME and LXQt just the larger monitor appears: 340 * 240 = 81600 pixels
// against 300 * 240 = 72000.
TEST_F(TwoMonitorApplyTest, PrintsTheMonitorsTheDesktopTakesPicturesFor)
{
    const struct {
        const char* desktop;
        const char* printed;
    } cases[] = {
        {nullptr, "300x240+0+0@1 LEFT\n340x240+300+0@1 RIGHT%20SIDE\n"},
        {"XFCE", "300x240+0+0@1 LEFT\n340x240+300+0@1 RIGHT%20SIDE\n"},
        // One picture for all monitors: the largest monitor's.
        {"GNOME", "340x240+300+0@1 RIGHT%20SIDE\n"},
        {"LXQt", "340x240+300+0@1 RIGHT%20SIDE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop ? c.desktop : "bare X11");
        QProcessEnvironment environment = Environment();
        if (c.desktop) environment.insert("XDG_CURRENT_DESKTOP", c.desktop);
        const ProgramRun run = Apply({"monitors"}, environment);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(run.out, c.printed);
    }

    QProcessEnvironment nowhere = BareEnvironment();
    nowhere.insert("QT_QPA_PLATFORM", "offscreen");
    const ProgramRun run = Apply({"monitors"}, nowhere);
    EXPECT_EQ(run.exitCode, 0) << "no window system: no monitors, not an error";
    EXPECT_EQ(run.out, "");
}

// Each monitor's picture reaches its monitor, whatever its name: file names
// that look like options (for Qt, too) are taken by their place.
TEST_F(TwoMonitorApplyTest, HandsEachMonitorItsOwnPicture)
{
    WriteOutputPicture(pictures_.path());
    const struct {
        const char* file;
        QColor colour;
    } pictures[] = {{"-display", Qt::green}, {"--help", Qt::blue}};
    for (const auto& picture : pictures) {
        QImage filled(64, 48, QImage::Format_RGB32);
        filled.fill(picture.colour);
        // The format is named because these file names have no extension from which Qt could
        // derive it.
        ASSERT_TRUE(filled.save(pictures_.file(picture.file), "PNG"));
    }
    ASSERT_EQ(Apply({"values", "3"}, Environment()).exitCode, 0);
    const Monitors monitors = ParseMonitorList(Apply({"monitors"}, Environment()).out);
    // An ASSERT, as both entries are indexed below.
    ASSERT_EQ(monitors.size(), 2u);

    // After the output picture the arguments come in pairs, a monitor line and then its file, so
    // position alone marks -display and --help as file names.
    const ProgramRun run = Apply({"wallpaper", "OutTest.BMP", MonitorLine(monitors[0]), "-display",
                                  MonitorLine(monitors[1]), "--help"},
                                 Environment(), pictures_.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();

    const QString shot = pictures_.file("screen.png");
    RunProgram("import", {"-display", display_->display(), "-window", "root", shot}, Environment());
    const QImage screen(shot);
    // Also catches a failed screenshot, which would leave an empty image.
    ASSERT_EQ(screen.size(), QSize(640, 240));
    // Samples two opposite corners and a point near the middle. x = 299 is the last column of the
    // left monitor and x = 300 the first of the right one, so a shift by one pixel would show.
    for (const QPoint point : {QPoint(0, 0), QPoint(150, 120), QPoint(299, 239)})
        EXPECT_EQ(QColor(screen.pixel(point)), QColor(Qt::green)) << point.x();
    for (const QPoint point : {QPoint(300, 0), QPoint(470, 120), QPoint(639, 239)})
        EXPECT_EQ(QColor(screen.pixel(point)), QColor(Qt::blue)) << point.x();
    const QStringList copies = WallpaperCopies(pictures_.path());
    // One copy is left for each monitor, numbered from 0 in the order of the arguments.
    ASSERT_EQ(copies.size(), 2);
    EXPECT_TRUE(copies[0].endsWith("-screen0.png"));
    EXPECT_TRUE(copies[1].endsWith("-screen1.png"));
}

}  // namespace
