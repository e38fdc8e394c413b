#include "desktop/DesktopWallpaper.h"

#include <gtest/gtest.h>

#include <QFile>

#include "DesktopPeers.h"
#include "desktop/DesktopDetect.h"
#include "util/QuilletError.h"

namespace {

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
        DesktopKind expected;
    };
    const Case cases[] = {
        {"Ubuntu's GNOME",
         Session({{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
                  {"WAYLAND_DISPLAY", "wayland-0"},
                  {"DISPLAY", ":0"}}),
         DesktopKind::Gnome},
        {"Budgie", Session({{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}), DesktopKind::Gnome},
        {"Unity", Session({{"XDG_CURRENT_DESKTOP", "Unity:Unity7:ubuntu"}}), DesktopKind::Gnome},
        {"Pantheon", Session({{"XDG_CURRENT_DESKTOP", "Pantheon"}}), DesktopKind::Gnome},
        {"Cinnamon", Session({{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}, {"DISPLAY", ":0"}}),
         DesktopKind::Cinnamon},
        {"MATE", Session({{"XDG_CURRENT_DESKTOP", "MATE"}}), DesktopKind::Mate},
        {"KDE Plasma", Session({{"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":0"}}),
         DesktopKind::Kde},
        {"XFCE", Session({{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DISPLAY", ":0"}}), DesktopKind::Xfce},
        {"letter case", Session({{"XDG_CURRENT_DESKTOP", "xfce"}}), DesktopKind::Xfce},
        {"LXQt", Session({{"XDG_CURRENT_DESKTOP", "LXQt"}, {"DISPLAY", ":0"}}), DesktopKind::Lxqt},
        {"LXDE", Session({{"XDG_CURRENT_DESKTOP", "LXDE"}}), DesktopKind::Lxde},
        {"sway",
         Session({{"XDG_CURRENT_DESKTOP", "sway"},
                  {"SWAYSOCK", "/run/user/1000/sway-ipc.sock"},
                  {"WAYLAND_DISPLAY", "wayland-1"}}),
         DesktopKind::Sway},
        {"i3-ipc compositor without a desktop name",
         Session({{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}}),
         DesktopKind::Sway},
        {"window manager on X11", Session({{"DISPLAY", ":0"}}), DesktopKind::X11},
        {"unknown desktop on X11", Session({{"XDG_CURRENT_DESKTOP", "openbox"}, {"DISPLAY", ":0"}}),
         DesktopKind::X11},
        {"unknown Wayland compositor with Xwayland",
         Session({{"XDG_CURRENT_DESKTOP", "Hyprland"},
                  {"WAYLAND_DISPLAY", "wayland-1"},
                  {"DISPLAY", ":1"}}),
         DesktopKind::None},
        {"no session at all", Session({}), DesktopKind::None},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectDesktop(c.environment), c.expected) << c.what;
}

QString ErrorOf(const QString& output, int style, const QProcessEnvironment& environment)
{
    return ::ErrorOf([&] { SetDesktopWallpaper(output, style, environment); });
}

TEST(SetDesktopWallpaper, NoDesktopIsAnErrorNamingThePicture)
{
    ScratchDir scratch;
    const QString output = WriteOutputPicture(scratch.path());
    EXPECT_EQ(
        ErrorOf(output, 2, BareEnvironment()),
        "Could not set the desktop wallpaper (no supported desktop found); the picture is at " +
            output);
    EXPECT_TRUE(WallpaperCopies(scratch.path()).isEmpty());
}

// pcmanfm and pcmanfm-qt only work inside their running desktop; these
// stand-in scripts on the session's PATH record what they are given.
class PcmanfmTest : public ::testing::Test {
protected:
    void WriteStandIn(const QString& name, const QByteArray& body)
    {
        const QString path = bin_.file(name);
        WriteAll(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment Lxqt(const char* desktop = "LXQt") const
    {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("XDG_CURRENT_DESKTOP", desktop);
        environment.insert("DISPLAY", ":0");
        environment.insert("PATH", bin_.path() + ":/usr/bin:/bin");
        return environment;
    }
    QString Record() const { return bin_.file("record"); }

    ScratchDir bin_;
    ScratchDir pictures_;
};

TEST_F(PcmanfmTest, PassesPathAndAlwaysAMode)
{
    if (!HaveProgram("sh")) GTEST_SKIP() << "no sh for the stand-in";
    const QByteArray record = "printf '%s\\n' \"$@\" > '" + QFile::encodeName(Record()) + "'\n";
    WriteStandIn("pcmanfm-qt", record);
    WriteStandIn("pcmanfm", record);
    const QString output = WriteOutputPicture(pictures_.path());
    const struct {
        const char* desktop;
        int style;
        const char* mode;
    } cases[] = {{"LXQt", 0, "center"},
                 {"LXQt", 1, "tile"},
                 {"LXDE", 2, "stretch"},
                 {"LXQt", -1, "stretch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const QString copy = SetDesktopWallpaper(output, c.style, Lxqt(c.desktop));
        EXPECT_EQ(ReadAll(Record()), "--set-wallpaper=" + QFile::encodeName(copy) +
                                         "\n--wallpaper-mode=" + c.mode + "\n");
    }
}

TEST_F(PcmanfmTest, FailureAndHangAreErrors)
{
    if (!HaveProgram("sh")) GTEST_SKIP() << "no sh for the stand-in";
    const QString output = WriteOutputPicture(pictures_.path());
    const QString prefix = "Could not set the desktop wallpaper (";
    const QString suffix = "); the picture is at " + output;

    EXPECT_EQ(ErrorOf(output, 0, Lxqt()), prefix + "pcmanfm-qt is not installed" + suffix);
    WriteStandIn("pcmanfm-qt", "exit 3\n");
    EXPECT_EQ(ErrorOf(output, 0, Lxqt()), prefix + "pcmanfm-qt failed (exit code 3)" + suffix);
    WriteStandIn("pcmanfm-qt", "exec sleep 60\n");
    EXPECT_EQ(ErrorOf(output, 0, Lxqt()), prefix + "pcmanfm-qt did not finish in time" + suffix);
    EXPECT_TRUE(WallpaperCopies(pictures_.path()).isEmpty()) << "a copy nobody took is removed";
}

}  // namespace
