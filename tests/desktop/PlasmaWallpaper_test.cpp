// SPDX-License-Identifier: MIT
// KDE Plasma's shell cannot run headless, so these tests talk to a stand-in
// (peers/PlasmaShellStandIn.cpp) that owns org.kde.plasmashell on a private
// session bus and records the scripts it is handed.
#include "desktop/PlasmaWallpaper.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include "DesktopPeers.h"
#include "desktop/DesktopWallpaper.h"
#include "util/QuilletError.h"

namespace {

class PlasmaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp with bus_ still null. The test body is then not run, but
        // TearDown is, so TearDown must not touch bus_.
        if (!HaveProgram("dbus-daemon"))
            GTEST_SKIP() << "dbus-daemon (package dbus) is not installed";
        bus_ = std::make_unique<PrivateSessionBus>(BareEnvironment());
        ASSERT_FALSE(bus_->address().isEmpty()) << "the private session bus did not start";
    }
    void TearDown() override
    {
        if (shell_.state() != QProcess::NotRunning) {
            shell_.kill();
            // Waits for the killed process to end, so it is gone before the members, the bus among
            // them, are destroyed.
            shell_.waitForFinished();
        }
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("XDG_CURRENT_DESKTOP", "KDE");
        environment.insert("DISPLAY", ":0");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_->address());
        return environment;
    }

    // The record path must stay the first argument, with options such as "--slow" after it. The
    // fatal checks in here return only from this helper, not from the test that called it.
    void StartShell(const QStringList& options = {})
    {
        shell_.setProcessEnvironment(Environment());
        shell_.start(PeerProgram("plasmashell_standin"), QStringList{Record()} + options);
        ASSERT_TRUE(shell_.waitForStarted(5000));
        // A started process does not yet own its bus name, so a second connection polls for the
        // name every 20 ms, for at most 5 seconds. Without this wait a test could call a shell
        // that is not there yet.
        QDBusConnection watcher = QDBusConnection::connectToBus(bus_->address(), "plasma-watcher");
        const QDeadlineTimer deadline(5000);
        while (!watcher.interface()->isServiceRegistered("org.kde.plasmashell") &&
               !deadline.hasExpired())
            QThread::msleep(20);
        // Qt keeps connections by name, so this one is dropped before the check below can return
        // early; otherwise a later connectToBus with the same name would get the old connection.
        QDBusConnection::disconnectFromBus("plasma-watcher");
        ASSERT_FALSE(deadline.hasExpired()) << "the stand-in did not register";
    }

    QString Record() const { return records_.file("scripts"); }

    // The scripts the stand-in received, oldest first.
    QStringList Scripts() const
    {
        // Empty pieces are skipped, so a separator at the end adds no entry: the size is the
        // number of scripts received and constLast() is the newest.
        return QString::fromUtf8(ReadAll(Record()))
            .split("\n--- end of script ---\n", Qt::SkipEmptyParts);
    }

    // Hides the free function of the same name inside the fixture, which is why the tests write
    // ::ErrorOf when they need their own call.
    QString ErrorOf(const QString& output)
    {
        return ::ErrorOf([&] { SetDesktopWallpaper(output, 0, Environment(), {}); });
    }

    std::unique_ptr<PrivateSessionBus> bus_;
    QProcess shell_;
    // Kept apart from pictures_, so the script record never lies in the folder whose wallpaper
    // copies are counted.
    ScratchDir records_;
    ScratchDir pictures_;
};

// The picture the script hands to writeConfig("Image", ...), decoded the way
// a JavaScript engine reads the string literal (JSON strings are a subset).
QString ScriptPicture(const QString& script)
{
    // The multiline option lets ^ and $ match at the ends of one line within the script. The
    // semicolon is tied to the line end, so one inside the path does not cut the literal short.
    const QRegularExpression line(QStringLiteral("^var picture = (.*);$"),
                                  QRegularExpression::MultilineOption);
    const QString literal = line.match(script).captured(1);
    // The literal is wrapped in brackets to make it a JSON document with one element. If the line
    // is missing or the literal is malformed, the array is empty and the result is an empty
    // string.
    const QJsonArray parsed = QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array();
    return parsed.size() == 1 ? parsed.at(0).toString() : QString();
}

TEST_F(PlasmaTest, EveryDesktopGetsThePictureAndTheFillMode)
{
    StartShell();
    // Quotes, a backslash and spaces in the folder must stay inside the string.
    QDir(pictures_.path()).mkpath(R"(it's a "quoted" \ folder)");
    const QString folder = pictures_.file(R"(it's a "quoted" \ folder)");
    const QString output = WriteOutputPicture(folder);

    // A null pointer, not "0", marks the case without a fill mode, since style 2 really has to
    // write 0.
    const struct {
        int style;
        const char* fillMode;
    } cases[] = {{0, "6"}, {1, "3"}, {2, "0"}, {3, "2"}, {-1, nullptr}};
    QStringList handed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const QString copy = SetDesktopWallpaper(output, c.style, Environment(), {}).constFirst();
        handed << copy;
        const QString script = Scripts().constLast();
        EXPECT_TRUE(script.contains("d.wallpaperPlugin = \"org.kde.image\";"));
        EXPECT_TRUE(script.contains("desktops()"));
        // Decoding the URL must give back the exact path of the copy, which fails if a quote, the
        // backslash or a space was lost on the way.
        EXPECT_EQ(QUrl(ScriptPicture(script)).toLocalFile(), copy);
        EXPECT_TRUE(ScriptPicture(script).startsWith("file:///"));
        if (c.fillMode)
            EXPECT_TRUE(
                script.contains(QStringLiteral("d.writeConfig(\"FillMode\", %1);").arg(c.fillMode)))
                << script.toStdString();
        else
            EXPECT_FALSE(script.contains("FillMode")) << "the desktop keeps its own style";
        // Only the copy just made is left, so each call has removed the one before it.
        EXPECT_EQ(WallpaperCopies(folder), QStringList{QFileInfo(copy).fileName()});
    }
    EXPECT_EQ(Scripts().size(), 5);
    // Names are collected over all passes because a reused name would only show up here, as fewer
    // than five entries.
    handed.removeDuplicates();
    EXPECT_EQ(handed.size(), 5) << "a new name every time";
}

// Runs a script handed to the shell under node, with the shell's scripting
// calls stubbed: three desktops on screens 0, 1 and 2 at `geometries`
// (Plasma's scaled pixels). Returns, per desktop, "screen image fillmode".
QStringList RunUnderNode(const QString& script, const QString& geometries,
                         const ScratchDir& scratch)
{
    // The script runs between stubs and a final loop that prints what it stored. Each call of
    // desktops() replaces `made`, so only values written to the objects of the last call are
    // printed. A screen missing from `geometries` yields undefined, as does a config key the
    // script never wrote.
    const QString file = scratch.file("script.js");
    WriteAll(file, ("var screens = " + geometries +
                    ";\n"
                    "function screenGeometry(s) { return screens[s]; }\n"
                    "var made = [];\n"
                    "function desktops() {\n"
                    "    made = [0, 1, 2].map(function (s) { return {screen: s, config: {},\n"
                    "        writeConfig: function (k, v) { this.config[k] = v; }}; });\n"
                    "    return made;\n"
                    "}\n" +
                    script +
                    "\nmade.forEach(function (d) { console.log(d.screen + ' ' + d.config.Image + "
                    "' ' + d.config.FillMode); });\n")
                       .toUtf8());
    const ProgramRun run = RunProgram("node", {file}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    return QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
}

TEST_F(PlasmaTest, EachScreenGetsThePictureOfTheMonitorAtItsPlace)
{
    if (!HaveProgram("node")) GTEST_SKIP() << "node (package nodejs) runs the script here";
    StartShell();
    const QString output = WriteOutputPicture(pictures_.path());
    // Listed in another order than Plasma's screens: the place decides. The
    // laptop panel at 200 % is 1280 x 800 in Plasma's scaled pixels.
    const MonitorPictures pictures = {
        {Monitor{"HDMI-A-1", {1280, 0, 1920, 1080}, 1}, pictures_.file("OutTest-screen0.png")},
        {Monitor{"eDP-1", {0, 0, 2560, 1600}, 2}, pictures_.file("OutTest-screen1.png")},
    };
    // The content is no real picture; this test looks only at which path goes to which screen.
    for (const MonitorPicture& picture : pictures) WriteAll(picture.path, "png");
    const QStringList copies = SetDesktopWallpaper(output, 3, Environment(), pictures);
    ASSERT_EQ(copies.size(), 2);
    const auto uri = [](const QString& path) { return QUrl::fromLocalFile(path).toString(); };

    // Dividing by the scale turns eDP-1's 2560 x 1600 into the 1280 x 800 of screen 0, and
    // HDMI-A-1 at x 1280 matches screen 1. No monitor lies at x 3200.
    const QString placed =
        "[{x: 0, y: 0, width: 1280, height: 800}, {x: 1280, y: 0, width: 1920, height: 1080},"
        " {x: 3200, y: 0, width: 800, height: 600}]";
    // The copies keep the order of `pictures`, so copies[1] is eDP-1's. It is also the fallback
    // for screen 2, with 4096000 pixels against 2073600. The closing 2 is the fill mode for style
    // 3.
    EXPECT_EQ(RunUnderNode(Scripts().constLast(), placed, records_),
              QStringList({"0 " + uri(copies[1]) + " 2", "1 " + uri(copies[0]) + " 2",
                           "2 " + uri(copies[1]) + " 2"}))
        << "screen 2 has no picture of its own: the largest one";

    // A shell that cannot tell a screen's place: by screen number.
    EXPECT_EQ(RunUnderNode(Scripts().constLast(), "[]", records_),
              QStringList({"0 " + uri(copies[0]) + " 2", "1 " + uri(copies[1]) + " 2",
                           "2 " + uri(copies[1]) + " 2"}));
}

// The real shell answers only once it has reloaded the wallpapers, which
// takes seconds while a session starts on a loaded machine.
TEST_F(PlasmaTest, ASlowShellStillGetsThePicture)
{
    StartShell({"--slow"});
    const QString output = WriteOutputPicture(pictures_.path());
    QString copy;
    EXPECT_EQ(
        ::ErrorOf([&] { copy = SetDesktopWallpaper(output, 2, Environment(), {}).constFirst(); }),
        QString());
    // Exactly one script: waiting for the late answer must not send it a second time.
    ASSERT_EQ(Scripts().size(), 1);
    EXPECT_EQ(QUrl(ScriptPicture(Scripts().constFirst())).toLocalFile(), copy);
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(PlasmaTest, ShellMissingOrRefusingIsAnError)
{
    const QString output = WriteOutputPicture(pictures_.path());
    const QString prefix = "Could not set the desktop wallpaper (the Plasma shell did not answer: ";
    const QString suffix = "); the picture is at " + output;

    const QString missing = ErrorOf(output);
    EXPECT_TRUE(missing.startsWith(prefix)) << missing.toStdString();
    EXPECT_TRUE(missing.endsWith(suffix)) << missing.toStdString();

    StartShell({"--fail"});
    EXPECT_EQ(ErrorOf(output), prefix + "TypeError: stand-in refuses" + suffix);
    // A refused script must leave no copy behind beside the output.
    EXPECT_TRUE(WallpaperCopies(pictures_.path()).isEmpty());

    QProcessEnvironment noBus = Environment();
    noBus.remove("DBUS_SESSION_BUS_ADDRESS");
    // The fixture's ErrorOf always passes Environment(), so this call with a changed environment
    // catches the error itself.
    EXPECT_EQ(QString([&] {
                  try {
                      SetDesktopWallpaper(output, 0, noBus, {});
                  } catch (const QuilletError& error) {
                      return error.text();
                  }
                  return QString();
              }()),
              "Could not set the desktop wallpaper (no session bus" + suffix);
}

}  // namespace
