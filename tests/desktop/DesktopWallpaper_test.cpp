// SPDX-License-Identifier: MIT
#include "desktop/DesktopWallpaper.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "DesktopPeers.h"
#include "desktop/DesktopCallTimeout.h"
#include "desktop/DesktopFamily.h"
#include "util/QuilletError.h"

namespace {

// Starts from an empty environment rather than the system's, so the desktop running the tests
// cannot influence what is detected.
QProcessEnvironment Session(std::initializer_list<std::pair<const char*, const char*>> values)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : values)
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return environment;
}

TEST(DetectDesktop, RealWorldSessions)
{
    struct Case {
        const char* what;
        QProcessEnvironment environment;
        const char* expected;  // the family's name; empty for none
    };
    // XDG_CURRENT_DESKTOP may hold several names separated by colons, and one known name is
    // enough: "Budgie:GNOME" is treated as GNOME. SWAYSOCK identifies sway even without a desktop
    // name. An unknown name falls back to X11 when only DISPLAY is set; with WAYLAND_DISPLAY
    // present as well, DISPLAY belongs to Xwayland and the result is no family.
    const Case cases[] = {
        {"Ubuntu's GNOME",
         Session({{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
                  {"WAYLAND_DISPLAY", "wayland-0"},
                  {"DISPLAY", ":0"}}),
         "GNOME"},
        {"Budgie", Session({{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}), "GNOME"},
        {"Unity", Session({{"XDG_CURRENT_DESKTOP", "Unity:Unity7:ubuntu"}}), "GNOME"},
        {"Pantheon", Session({{"XDG_CURRENT_DESKTOP", "Pantheon"}}), "GNOME"},
        {"Cinnamon", Session({{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}, {"DISPLAY", ":0"}}),
         "Cinnamon"},
        {"MATE", Session({{"XDG_CURRENT_DESKTOP", "MATE"}}), "MATE"},
        {"KDE Plasma", Session({{"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":0"}}), "KDE"},
        {"XFCE", Session({{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DISPLAY", ":0"}}), "XFCE"},
        {"letter case", Session({{"XDG_CURRENT_DESKTOP", "xfce"}}), "XFCE"},
        {"LXQt", Session({{"XDG_CURRENT_DESKTOP", "LXQt"}, {"DISPLAY", ":0"}}), "LXQt"},
        {"LXDE", Session({{"XDG_CURRENT_DESKTOP", "LXDE"}}), "LXDE"},
        {"sway",
         Session({{"XDG_CURRENT_DESKTOP", "sway"},
                  {"SWAYSOCK", "/run/user/1000/sway-ipc.sock"},
                  {"WAYLAND_DISPLAY", "wayland-1"}}),
         "sway"},
        {"i3-ipc compositor without a desktop name",
         Session({{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}}),
         "sway"},
        {"window manager on X11", Session({{"DISPLAY", ":0"}}), "X11"},
        {"unknown desktop on X11", Session({{"XDG_CURRENT_DESKTOP", "openbox"}, {"DISPLAY", ":0"}}),
         "X11"},
        {"unknown Wayland compositor with Xwayland",
         Session({{"XDG_CURRENT_DESKTOP", "Hyprland"},
                  {"WAYLAND_DISPLAY", "wayland-1"},
                  {"DISPLAY", ":1"}}),
         ""},
        {"no session at all", Session({}), ""},
    };
    for (const Case& c : cases) {
        const DesktopFamily* const family = DetectDesktop(c.environment);
        // A null family is turned into an empty string, which compares equal to the "" of the rows
        // that expect none.
        EXPECT_EQ(family ? family->name : QString(), QLatin1String(c.expected)) << c.what;
    }
}

// Returns the message of the error a save throws, or an empty string when it succeeds. The call
// inside needs its leading ::, because this overload hides the global helper of the same name.
QString ErrorOf(const QString& output, int style, const QProcessEnvironment& environment)
{
    return ::ErrorOf([&] { SetDesktopWallpaper(output, style, environment, {}); });
}

TEST(SetDesktopWallpaper, NoDesktopIsAnErrorNamingThePicture)
{
    ScratchDir scratch;
    const QString output = WriteOutputPicture(scratch.path());
    EXPECT_EQ(
        ErrorOf(output, 2, BareEnvironment()),
        "Could not set the desktop wallpaper (no supported desktop found); the picture is at " +
            output);
    // With no desktop to take the picture, no PNG copy may be left beside it.
    EXPECT_TRUE(WallpaperCopies(scratch.path()).isEmpty());
}

// pcmanfm and pcmanfm-qt only work inside their running desktop; these
// stand-in scripts on the session's PATH record what they are given and, as
// the real ones do, write the picture into their configuration.
class PcmanfmTest : public ::testing::Test {
protected:
    // The owner's execute bit is what lets the script be found on the PATH and started. Writing
    // the same name again replaces the earlier behaviour, which the tests use to turn a working
    // program into a failing one.
    void WriteStandIn(const QString& name, const QByteArray& body)
    {
        const QString path = bin_.file(name);
        WriteAll(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Records the arguments, then takes the picture as the desktop would.
    void WriteTakingStandIns()
    {
        // Writes each argument on a line of its own, so a test can compare the exact command line,
        // including the order of the options.
        const QByteArray record = "printf '%s\\n' \"$@\" > '" + QFile::encodeName(Record()) + "'\n";
        // Strips the option's name from the first argument and leaves the bare path. This relies
        // on --set-wallpaper being passed first; otherwise the scripts would store the wrong text
        // as the picture.
        const QByteArray picture = "picture=${1#--set-wallpaper=}\n";
        // Each program has its own file and key for the picture: Wallpaper under [Desktop] in
        // settings.conf here, and wallpaper under [*] in desktop-items-0.conf for pcmanfm below. A
        // save counts as taken only if the picture arrives there, so an exit code of 0 is not
        // sufficient.
        WriteStandIn("pcmanfm-qt", record + picture +
                                       "mkdir -p \"$XDG_CONFIG_HOME/pcmanfm-qt/lxqt\"\n"
                                       "printf '[Desktop]\\nWallpaper=%s\\n' \"$picture\" > "
                                       "\"$XDG_CONFIG_HOME/pcmanfm-qt/lxqt/settings.conf\"\n");
        WriteStandIn("pcmanfm", record + picture +
                                    "mkdir -p \"$XDG_CONFIG_HOME/pcmanfm/LXDE\"\n"
                                    "printf '[*]\\nwallpaper_mode=stretch\\nwallpaper=%s\\n' "
                                    "\"$picture\" > "
                                    "\"$XDG_CONFIG_HOME/pcmanfm/LXDE/desktop-items-0.conf\"\n");
    }
    // The session for either desktop, LXQt unless another name is given. HOME and XDG_CONFIG_HOME
    // lie in a scratch folder, so the scripts never write into the real user's configuration.
    QProcessEnvironment Lxqt(const char* desktop = "LXQt") const
    {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("XDG_CURRENT_DESKTOP", desktop);
        environment.insert("DISPLAY", ":0");
        environment.insert("PATH", bin_.path() + ":/usr/bin:/bin");
        environment.insert("HOME", home_.path());
        environment.insert("XDG_CONFIG_HOME", home_.file(".config"));
        return environment;
    }
    QString Record() const { return bin_.file("record"); }

    ScratchDir bin_;
    ScratchDir home_;
    ScratchDir pictures_;
};

TEST_F(PcmanfmTest, PassesPathAndAlwaysAMode)
{
    if (!HaveProgram("sh")) GTEST_SKIP() << "no sh for the stand-in";
    WriteTakingStandIns();
    const QString output = WriteOutputPicture(pictures_.path());
    // The mode's word depends on the program as well as the style: style 3 is "zoom" for
    // pcmanfm-qt but "crop" for pcmanfm. Style -1 still passes a mode, "stretch".
    const struct {
        const char* desktop;
        int style;
        const char* mode;
    } cases[] = {{"LXQt", 0, "center"}, {"LXQt", 1, "tile"}, {"LXDE", 2, "stretch"},
                 {"LXQt", 3, "zoom"},   {"LXDE", 3, "crop"}, {"LXQt", -1, "stretch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const QString copy = SetDesktopWallpaper(output, c.style, Lxqt(c.desktop), {}).constFirst();
        EXPECT_EQ(ReadAll(Record()), "--set-wallpaper=" + QFile::encodeName(copy) +
                                         "\n--wallpaper-mode=" + c.mode + "\n");
        // The copy from the round before must be gone, even when the round switched to the other
        // desktop; only the one just handed over remains.
        EXPECT_EQ(WallpaperCopies(pictures_.path()), QStringList{QFileInfo(copy).fileName()});
    }
}

// Without its desktop running, pcmanfm shows "Desktop manager is not active"
// and ends with 0 once that is dismissed, taking nothing.
TEST_F(PcmanfmTest, ARefusalIsAnErrorAndKeepsTheCopyTheDesktopNames)
{
    if (!HaveProgram("sh")) GTEST_SKIP() << "no sh for the stand-in";
    const QString output = WriteOutputPicture(pictures_.path());
    for (const char* desktop : {"LXDE", "LXQt"}) {
        SCOPED_TRACE(desktop);
        const QString program = QString::fromLatin1(desktop) == "LXDE" ? "pcmanfm" : "pcmanfm-qt";
        // Restores both working scripts, since the round before left one of them refusing. This
        // first save succeeds and puts a copy's name into the configuration, which the refused
        // save must then leave alone.
        WriteTakingStandIns();
        const QString taken = SetDesktopWallpaper(output, 2, Lxqt(desktop), {}).constFirst();

        // Ends with 0 but writes no configuration, so the refusal shows only in the configuration
        // still naming the earlier picture.
        WriteStandIn(program, "exit 0\n");
        EXPECT_EQ(ErrorOf(output, 2, Lxqt(desktop)),
                  "Could not set the desktop wallpaper (" + program +
                      " did not take the picture; is its desktop running?); the picture is at " +
                      output);
        // The refused save removes its own new copy but not the earlier one, which the desktop
        // would otherwise look for in vain.
        EXPECT_EQ(WallpaperCopies(pictures_.path()), QStringList{QFileInfo(taken).fileName()});
    }
}

TEST_F(PcmanfmTest, FailureAndHangAreErrors)
{
    if (!HaveProgram("sh")) GTEST_SKIP() << "no sh for the stand-in";
    const QString output = WriteOutputPicture(pictures_.path());
    const QString prefix = "Could not set the desktop wallpaper (";
    const QString suffix = "); the picture is at " + output;

    // Only the stand-ins' folder on the PATH: the machine may have the real one.
    QProcessEnvironment withoutIt = Lxqt();
    withoutIt.insert("PATH", bin_.path());
    EXPECT_EQ(ErrorOf(output, 0, withoutIt), prefix + "pcmanfm-qt is not installed" + suffix);
    WriteStandIn("pcmanfm-qt", "exit 3\n");
    EXPECT_EQ(ErrorOf(output, 0, Lxqt()), prefix + "pcmanfm-qt failed (exit code 3)" + suffix);
    // With exec the sleep takes the shell's place, so ending the process ends the sleep too
    // instead of leaving a child running for a minute.
    WriteStandIn("pcmanfm-qt", "exec sleep 60\n");
    // Set only now, so the checks above keep the ordinary time limit. 200 ms is far below the 60 s
    // sleep, which makes the timeout certain without slowing the test.
    const ScopedDesktopCallTimeout shortWait(200);
    EXPECT_EQ(ErrorOf(output, 0, Lxqt()), prefix + "pcmanfm-qt did not finish in time" + suffix);
    // Covers all the failures above: no save succeeded in this test, so no configuration names a
    // copy that would have to stay.
    EXPECT_TRUE(WallpaperCopies(pictures_.path()).isEmpty()) << "a copy nobody took is removed";
}

// The real pcmanfm where it is installed, its desktop on a headless X server.
TEST(RealPcmanfm, TakesThePictureOnlyWhileItsDesktopRuns)
{
    if (!HaveProgram("pcmanfm") || !HaveProgram("Xvfb")) GTEST_SKIP() << "needs pcmanfm and Xvfb";
    const VirtualDisplay display;
    ASSERT_FALSE(display.display().isEmpty());
    ScratchDir home;
    ScratchDir pictures;
    QProcessEnvironment session = BareEnvironment();
    session.insert("XDG_CURRENT_DESKTOP", "LXDE");
    session.insert("DISPLAY", display.display());
    session.insert("HOME", home.path());
    session.insert("XDG_CONFIG_HOME", home.file(".config"));
    // Places the program's socket in the scratch home, where the wait below looks for it, and
    // keeps it apart from a pcmanfm in the user's own session.
    session.insert("XDG_RUNTIME_DIR", home.path());

    QProcess desktop;
    desktop.setProcessEnvironment(session);
    desktop.setStandardOutputFile(QProcess::nullDevice());
    desktop.setStandardErrorFile(QProcess::nullDevice());
    desktop.start("pcmanfm", {"--desktop"});
    ASSERT_TRUE(desktop.waitForStarted(5000));
    // It answers other pcmanfm runs once its socket is there.
    const QDeadlineTimer started(20000);
    // QDir::System is needed because a socket is not a regular file and would not be listed
    // otherwise. The loop also ends after 20 s without a socket.
    while (QDir(home.path()).entryList({"pcmanfm-socket-*"}, QDir::System).isEmpty() &&
           !started.hasExpired())
        QThread::msleep(50);

    const QString output = WriteOutputPicture(pictures.path());
    // Saving twice shows that the second picture replaces the first: only the second copy may
    // remain.
    SetDesktopWallpaper(output, 2, session, {});
    const QString taken = SetDesktopWallpaper(output, 0, session, {}).constFirst();
    EXPECT_EQ(WallpaperCopies(pictures.path()), QStringList{QFileInfo(taken).fileName()});

    // Stopping the desktop leaves its configuration file behind, still naming the copy in taken.
    // The wait makes sure the process has ended before the next save tries to reach it.
    desktop.kill();
    desktop.waitForFinished(5000);
    // Only the start of the message is compared, so a refusal and a timeout both pass; what
    // matters is that the save fails and names pcmanfm.
    EXPECT_TRUE(
        ErrorOf(output, 2, session).startsWith("Could not set the desktop wallpaper (pcmanfm"));
    EXPECT_EQ(WallpaperCopies(pictures.path()), QStringList{QFileInfo(taken).fileName()})
        << "the copy its configuration names stays";
}

}  // namespace
