// SPDX-License-Identifier: MIT
// The programs in sessions whose display platform cannot start: a Wayland
// socket that leads nowhere, an X server that is gone, a platform plugin that
// is not installed. The headless programs draw offscreen and say at which
// pixels per inch; the window ends with a clear error instead of an abort.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

#include "desktop/DesktopPeers.h"
#include "desktop/XcbConnection.h"

namespace {

const QString RenderProgram = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");
const QString WindowProgram = QStringLiteral(QUILLET_BINARY_DIR "/quillet");

// An X display number with no server behind it.
QString UnreachableDisplay()
{
    for (int number = 90; number < 200; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
    return QStringLiteral(":199");
}

// Sets the X resources of a display's root window, as xrdb does.
void SetXResources(const QString& display, const QByteArray& resources)
{
    XcbConnection x(display);
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.screen()->root, XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, resources.size(), resources.constData());
    x.sync();
}

// Runs `program` with no core file, so an abort shows as a crash and leaves
// nothing behind.
ProgramRun RunWithoutCore(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment, const QString& folder)
{
    RunOptions options;
    options.timeoutMs = 60000;
    options.workingDirectory = folder;
    options.inChild = [] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    };
    return RunProgram(program, arguments, environment, options);
}

// The lines of `err` that start with `prefix`.
QStringList LinesStartingWith(const QByteArray& err, const QString& prefix)
{
    QStringList found;
    for (const QString& line : QString::fromLocal8Bit(err).split('\n'))
        if (line.startsWith(prefix)) found << line;
    return found;
}

struct BrokenSession {
    const char* name;
    // Variables added to a bare environment; "@" stands for an unreachable X display.
    std::vector<std::pair<const char*, const char*>> variables;
    // What the headless programs say they draw at, and the QT_FONT_DPI that
    // gives the offscreen platform the same density.
    const char* density;
    int fontDpi;
};

const std::vector<BrokenSession>& BrokenSessions()
{
    static const std::vector<BrokenSession> sessions = {
        {"a Wayland socket without a compositor",
         {{"WAYLAND_DISPLAY", "no-compositor-here"}},
         "\"wayland;xcb\" could start; drawing offscreen at 96 pixels per inch, scale 1 (the "
         "default)",
         96},
        {"an X server that is gone",
         {{"DISPLAY", "@"}},
         "\"xcb\" could start; drawing offscreen at 96 pixels per inch, scale 1 (the default; "
         "the X display @ cannot be reached)",
         96},
        {"both gone",
         {{"WAYLAND_DISPLAY", "no-compositor-here"}, {"DISPLAY", "@"}},
         "\"wayland;xcb\" could start; drawing offscreen at 96 pixels per inch, scale 1 (the "
         "default)",
         96},
        {"a platform plugin that is not installed",
         {{"QT_QPA_PLATFORM", "no-such-platform"}},
         "\"no-such-platform\" could start; drawing offscreen at 96 pixels per inch, scale 1 "
         "(the default)",
         96},
        {"QT_FONT_DPI set",
         {{"WAYLAND_DISPLAY", "no-compositor-here"}, {"QT_FONT_DPI", "120"}},
         "drawing offscreen at 96 pixels per inch, scale 1.25 (QT_FONT_DPI 120)",
         120},
        {"Wayland's forced density",
         {{"WAYLAND_DISPLAY", "no-compositor-here"}, {"QT_WAYLAND_FORCE_DPI", "144"}},
         "drawing offscreen at 96 pixels per inch, scale 1.5 (QT_WAYLAND_FORCE_DPI 144)",
         144},
    };
    return sessions;
}

class DisplayPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(RenderProgram).isExecutable()) << "build quillet-render first";
        ASSERT_TRUE(QDir().mkpath(work_.file("run")));
        QFile::setPermissions(work_.file("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        WriteBmp(work_.file("picture.bmp"), picture);
        WriteAll(work_.file("note.txt"), "Call the plumber\r\nbefore Friday");
        WriteAll(work_.file("quillet.INI"),
                 "[Option]\r\nWallStype=1\r\n[Font]\r\nName=DejaVu Sans\r\nSize=14\r\n");
    }

    // GNOME's settings in a file, so the wallpaper step succeeds without a
    // desktop; no display platform at all.
    QProcessEnvironment Session(const BrokenSession& session) const
    {
        QProcessEnvironment environment = BareEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "QT_FONT_DPI", "QT_WAYLAND_FORCE_DPI",
                                 "XDG_SESSION_TYPE", "QT_QPA_PLATFORM_PLUGIN_PATH"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", work_.path());
        environment.insert("XDG_RUNTIME_DIR", work_.file("run"));
        environment.insert("XDG_CONFIG_HOME", config_.path());
        environment.insert("GSETTINGS_BACKEND", "keyfile");
        environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
        for (const auto& [name, value] : session.variables)
            environment.insert(name, qstrcmp(value, "@") == 0 ? unreachable_ : value);
        return environment;
    }

    ProgramRun Render(const QString& program, const QProcessEnvironment& environment,
                      const QString& output, bool apply = false) const
    {
        QStringList arguments = {
            "--settings",       work_.file("quillet.INI"), "--picture", work_.file("picture.bmp"),
            "--note",           work_.file("note.txt"),    "--output",  output,
            "--date=2026-03-04"};
        if (apply) arguments << "--apply";
        return RunWithoutCore(program, arguments, environment, work_.path());
    }

    // The same composition on the offscreen platform at the density QT_FONT_DPI gives.
    QByteArray Offscreen(int fontDpi, const QProcessEnvironment& extra = {}) const
    {
        QProcessEnvironment environment = Session({"offscreen", {}, "", 0});
        environment.insert(extra);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_FONT_DPI", QString::number(fontDpi));
        const QString output = work_.file(QStringLiteral("offscreen-%1.bmp").arg(fontDpi));
        const ProgramRun run = Render(RenderProgram, environment, output);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        return ReadAll(output);
    }

    // What a program says about the platform it draws on, with the display filled in.
    QString Expected(const BrokenSession& session) const
    {
        return QString::fromLatin1(session.density).replace('@', unreachable_);
    }

    ScratchDir work_;
    ScratchDir config_;
    const QString unreachable_ = UnreachableDisplay();
};

TEST_F(DisplayPlatformTest, HeadlessProgramsDrawOffscreenWhenTheSessionsPlatformCannotStart)
{
    for (const BrokenSession& session : BrokenSessions()) {
        SCOPED_TRACE(session.name);
        const QString output = work_.file(QStringLiteral("OutTest.BMP"));
        QFile::remove(output);
        const ProgramRun run = Render(RenderProgram, Session(session), output, true);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(LastLine(run.out), output);
        EXPECT_TRUE(ReadAll(output) == Offscreen(session.fontDpi));

        const QStringList said = LinesStartingWith(run.err, "quillet-render: ");
        ASSERT_EQ(said.size(), 1) << run.err.constData();
        EXPECT_TRUE(said.at(0).startsWith("quillet-render: none of the display platforms "));
        EXPECT_TRUE(said.at(0).endsWith(Expected(session))) << said.at(0).toStdString();
        // The desktop's part ran offscreen too and set the wallpaper.
        EXPECT_EQ(ReadAll(config_.file("quillet/desktop.ini")),
                  "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\nTileWallPaper=0\r\n"
                  "WallPaperStyle=1\r\n");
        EXPECT_EQ(WallpaperCopies(work_.path()).size(), 1);
    }
}

// A command line without a usable runtime directory (a text console, cron,
// su) prints nothing but the path it wrote: the program names its own, made
// private, and keeps the session's where that is usable.
TEST_F(DisplayPlatformTest, ACommandLineWithoutARuntimeDirectoryIsQuiet)
{
    const QString own = work_.file("cache/quillet/runtime");
    const QString open = work_.file("open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther));
    const struct {
        const char* name;
        QString runtime;  // empty: unset
        QString used;
    } cases[] = {
        {"unset", QString(), own},
        {"missing", work_.file("gone"), own},
        {"open to others", open, own},
        {"the session's own", work_.file("run"), work_.file("run")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = Session({"no display", {}, "", 0});
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("XDG_CACHE_HOME", work_.file("cache"));
        if (!c.runtime.isEmpty()) environment.insert("XDG_RUNTIME_DIR", c.runtime);
        const QString output = work_.file("OutTest.BMP");
        const ProgramRun run = Render(RenderProgram, environment, output);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(run.err, QByteArray()) << run.err.constData();
        EXPECT_EQ(LastLine(run.out), output);
        EXPECT_EQ(QFileInfo(c.used).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                                QFile::ExeOwner | QFile::ReadUser |
                                                                QFile::WriteUser | QFile::ExeUser);
        EXPECT_EQ(QFileInfo::exists(own), c.used == own);
        QDir(work_.file("cache")).removeRecursively();
    }
}

// Where the X server answers but Qt's X11 plugin is missing, the picture is
// the one the X11 platform would have drawn at the X server's Xft.dpi, with
// Qt's scaling on (its default) and off.
TEST_F(DisplayPlatformTest, WithoutTheX11PluginTheXServersDensityIsUsed)
{
    if (!HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb (xvfb) is not installed";
    const VirtualDisplay x;
    ASSERT_FALSE(x.display().isEmpty());
    SetXResources(x.display(), "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n");

    // A copy of the program whose Qt finds only the offscreen platform.
    const QString bin = work_.file("bin");
    const QString platforms = work_.file("plugins/platforms");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(platforms));
    ASSERT_TRUE(QFile::copy(RenderProgram, bin + "/quillet-render"));
    WriteAll(bin + "/qt.conf", "[Paths]\nPlugins=" + work_.file("plugins").toUtf8() + "\n");
    ASSERT_TRUE(
        QFile::link(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqoffscreen.so",
                    platforms + "/libqoffscreen.so"));

    const struct {
        const char* scaling;
        const char* density;
    } cases[] = {{"1", "96 pixels per inch, scale 1.5"}, {"0", "144 pixels per inch, scale 1"}};
    for (const auto& scaling : cases) {
        SCOPED_TRACE(scaling.scaling);
        QProcessEnvironment environment = Session({"X11", {}, "", 0});
        environment.insert("DISPLAY", x.display());
        environment.insert("QT_ENABLE_HIGHDPI_SCALING", scaling.scaling);

        const QString native = work_.file("native.bmp");
        const ProgramRun nativeRun = Render(RenderProgram, environment, native);
        ASSERT_EQ(nativeRun.exitCode, 0) << nativeRun.err.constData();
        EXPECT_TRUE(LinesStartingWith(nativeRun.err, "quillet-render: ").isEmpty());

        const QString fallback = work_.file("fallback.bmp");
        const ProgramRun run = Render(bin + "/quillet-render", environment, fallback);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const QStringList said = LinesStartingWith(run.err, "quillet-render: ");
        ASSERT_EQ(said.size(), 1) << run.err.constData();
        EXPECT_TRUE(said.at(0).endsWith(QStringLiteral("drawing offscreen at %1 (Xft.dpi 144 of "
                                                       "the X display %2)")
                                            .arg(QLatin1String(scaling.density), x.display())))
            << said.at(0).toStdString();
        EXPECT_TRUE(ReadAll(fallback) == ReadAll(native));
        QProcessEnvironment same;
        same.insert("QT_ENABLE_HIGHDPI_SCALING", scaling.scaling);
        EXPECT_TRUE(ReadAll(fallback) == Offscreen(144, same));
    }
}

TEST_F(DisplayPlatformTest, TheWindowWithoutAUsablePlatformExitsWithAClearError)
{
    ASSERT_TRUE(QFileInfo(WindowProgram).isExecutable()) << "build quillet first";
    std::vector<BrokenSession> sessions = BrokenSessions();
    sessions.push_back({"no display at all", {}, "", 0});
    for (const BrokenSession& session : sessions) {
        SCOPED_TRACE(session.name);
        const ProgramRun run = RunWithoutCore(WindowProgram, {}, Session(session), work_.path());
        EXPECT_EQ(run.exitCode, 1) << "-1 is a crash: " << run.err.constData();
        const QStringList said = LinesStartingWith(run.err, "quillet: cannot open a window: ");
        ASSERT_EQ(said.size(), 1) << run.err.constData();
        EXPECT_TRUE(said.at(0).contains("install qt6-wayland") &&
                    said.at(0).contains("QT_QPA_PLATFORM"))
            << said.at(0).toStdString();
        EXPECT_FALSE(QFileInfo::exists(work_.file("core")));
    }
}

}  // namespace
