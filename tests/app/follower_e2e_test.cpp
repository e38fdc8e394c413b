// SPDX-License-Identifier: MIT
// quillet-render --follow on a real X server (bare X11, the root window's
// wallpaper): what it composes when the date turns, a monitor is added or
// the note or settings are saved in any way, when a redraw failed, after a
// login; that it draws what the window's Save & Close draws, and that a
// user gets one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "ScreenChecks.h"
#include "app/instance/InstanceDirectory.h"
#include "app/instance/InstanceLock.h"
#include "desktop/XcbConnection.h"
#include "support/Checks.h"
#include "support/LockHolder.h"
#include "support/RunProgram.h"
#include "support/SessionProcesses.h"
#include "support/TestFiles.h"
#include "support/VirtualDisplay.h"

namespace {

bool Available(const char* program)
{
    return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
}

const QString RenderProgram = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");

// The follower's waits in milliseconds (monitors settle, files settle, a
// window's end, then the retries): short, so no test waits its seconds.
const QString ShortWaits = QStringLiteral("300,50,200,300,600,1200");

void Rename(const QString& from, const QString& to)
{
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

void Append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void SetXResources(const QString& display, const QByteArray& resources)
{
    XcbConnection x(display);
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.screen()->root, XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, resources.size(), resources.constData());
    x.sync();
}

// The user's folders and an X server of the test's own, Quillet's files in a
// folder of their own, the follower started in that session.
class FollowerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"Xvfb", "xrandr"})
            if (!Available(program)) GTEST_SKIP() << program << " is not installed";
        if (!QFileInfo(RenderProgram).isExecutable()) GTEST_SKIP() << "quillet-render is not built";
        startServer(QStringLiteral("1280x800x24"));
        ASSERT_TRUE(QDir().mkpath(runtime()));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime()).constData(), 0700), 0);
        WriteBmp(picture(), BlockPicture(1));
        WriteAll(settings(), "[Option]\r\nWallStype=3\r\n");
        WriteAll(note(), "Water the plants");
    }

    void TearDown() override
    {
        // Whatever the session started ends with it, as a desktop session would.
        for (const int pid : ProcessesWith({"XDG_RUNTIME_DIR=" + runtime().toUtf8()}))
            ::kill(pid, SIGKILL);
    }

    void startServer(const QString& geometry)
    {
        server = std::make_unique<VirtualDisplay>(geometry);
        ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
    }

    QString runtime() const { return dir.file(QStringLiteral("runtime")); }
    QString settings() const { return dir.file(QStringLiteral("quillet.INI")); }
    QString note() const { return dir.file(QStringLiteral("note.txt")); }
    QString picture() const { return dir.file(QStringLiteral("blocks.bmp")); }
    QString output() const { return dir.file(QStringLiteral("OutTest.BMP")); }

    // A bare X11 session: no desktop to tell but the root window, no
    // display platform named, so the programs take the session's.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
              "DESKTOP_SESSION", "WAYLAND_DISPLAY", "SWAYSOCK", "KDE_FULL_SESSION",
              "GNOME_DESKTOP_SESSION_ID", "QT_FONT_DPI", "QT_SCALE_FACTOR"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("DISPLAY"), server->display());
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.file(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("QUILLET_TEST_FOLLOWER_WAITS"), ShortWaits);
        return env;
    }

    QStringList FileArguments() const
    {
        return {QStringLiteral("--settings"), settings(), QStringLiteral("--note"),   note(),
                QStringLiteral("--picture"),  picture(),  QStringLiteral("--output"), output()};
    }

    // Starts a follower (through `wrapper` when given: faketime).
    std::unique_ptr<QProcess> StartFollower(const QStringList& wrapper = {},
                                            QProcessEnvironment env = {})
    {
        auto follower = std::make_unique<QProcess>();
        follower->setProcessEnvironment(env.isEmpty() ? Environment() : env);
        follower->setProcessChannelMode(QProcess::SeparateChannels);
        QStringList command = wrapper;
        command << RenderProgram << QStringLiteral("--follow") << FileArguments();
        follower->start(command.takeFirst(), command);
        EXPECT_TRUE(follower->waitForStarted(5000));
        return follower;
    }

    // Waits until the follower has set the wallpaper `count` times in all
    // (each composition prints the output's path); how long that took.
    qint64 WaitForCompositions(QProcess& follower, int count, int timeoutMs = 30000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (compositions_ < count && elapsed.elapsed() < timeoutMs) {
            follower.waitForReadyRead(50);
            while (follower.canReadLine()) {
                const QString line = QString::fromLocal8Bit(follower.readLine()).trimmed();
                if (line == output()) ++compositions_;
            }
            if (follower.state() == QProcess::NotRunning) break;
        }
        EXPECT_EQ(compositions_, count)
            << "the follower said: " << follower.readAllStandardError().toStdString();
        return elapsed.elapsed();
    }

    // Waits until a redraw of the follower's has put what quillet-render
    // composes from the files now (for today) on the screen, and the
    // follower has seen what that redraw wrote; how long since `since` that
    // took, -1 when it never did.
    qint64 WaitForOutputOfTheFiles(QProcess& follower, const QElapsedTimer& since,
                                   int timeoutMs = 20000)
    {
        const QByteArray expected = RenderedFor(QDate::currentDate());
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && follower.state() == QProcess::Running) {
            follower.waitForReadyRead(50);
            while (follower.canReadLine()) {
                const QString line = QString::fromLocal8Bit(follower.readLine()).trimmed();
                if (line != output() || ReadAll(output()) != expected) continue;
                const qint64 took = since.elapsed();
                QThread::msleep(500);
                return took;
            }
        }
        ADD_FAILURE() << "the wallpaper never showed the files; the follower said: "
                      << follower.readAllStandardError().toStdString();
        return -1;
    }

    QString followerLog() const { return dir.file(QStringLiteral("cache/quillet/follower.log")); }

    // What quillet-render composes from the same files for `date`, without
    // setting it; from copies, away from the files, so that nothing it
    // does there tells the follower of a change.
    QByteArray RenderedFor(const QDate& date)
    {
        const ScratchDir reference;
        const QString path = reference.file(QStringLiteral("expected.bmp"));
        QStringList arguments = FileArguments();
        arguments.replace(arguments.indexOf(output()), path);
        for (const QString& file : {settings(), note()}) {
            const QString copy = reference.file(QFileInfo(file).fileName());
            EXPECT_TRUE(QFile::copy(file, copy));
            arguments.replace(arguments.indexOf(file), copy);
        }
        arguments << QStringLiteral("--date") << date.toString(Qt::ISODate);
        const ProgramRun render = RunProgram(RenderProgram, arguments, Environment(), 30000);
        EXPECT_EQ(render.exitCode, 0) << render.err.toStdString();
        return ReadAll(path);
    }

    // What each monitor should show: the pictures quillet-render writes for
    // `screens` ("WIDTHxHEIGHT[@SCALE]") from the files `arguments` name,
    // without setting them.
    std::vector<QImage> RenderedScreens(const QStringList& screens,
                                        QStringList arguments = {}) const
    {
        if (arguments.isEmpty()) arguments = FileArguments();
        const ScratchDir reference;
        arguments << QStringLiteral("--output") << reference.file(QStringLiteral("OutTest.BMP"));
        for (const QString& screen : screens) arguments << QStringLiteral("--screen") << screen;
        QProcess render;
        render.setProcessEnvironment(Environment());
        render.start(RenderProgram, arguments);
        EXPECT_TRUE(render.waitForFinished(30000));
        EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        std::vector<QImage> pictures;
        for (int i = 0; i < screens.size(); ++i)
            pictures.emplace_back(reference.file(QStringLiteral("OutTest-screen%1.png").arg(i)));
        return pictures;
    }

    // The picture files left beside the output in `folder`: the root is
    // drawn from the composition's pixels, so none should be.
    QStringList PictureFiles(const QString& folder = {}) const
    {
        return QDir(folder.isEmpty() ? dir.path() : folder)
            .entryList({QStringLiteral("OutTest*.png")}, QDir::Files);
    }

    void Run(const QString& program, const QStringList& arguments)
    {
        const ProgramRun run = RunProgram(program, arguments, Environment());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    ScratchDir dir;
    std::unique_ptr<VirtualDisplay> server;

private:
    int compositions_ = 0;
};

TEST_F(FollowerEndToEnd, CrossingMidnightComposesTheNewDate)
{
    if (!Available("faketime")) GTEST_SKIP() << "faketime is not installed (package faketime)";
    const QDate day(2026, 12, 16);
    QProcessEnvironment env = Environment();
    // Qt's timers keep the real monotonic clock; the date is the fake one.
    env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    const auto follower = StartFollower(
        {QStringLiteral("faketime"), QStringLiteral("-f"), QStringLiteral("@2026-12-16 23:59:55")},
        env);
    // No wallpaper yet: one for the day it starts on, then one at midnight.
    WaitForCompositions(*follower, 1);
    EXPECT_EQ(ReadAll(output()), RenderedFor(day));
    const qint64 took = WaitForCompositions(*follower, 2, 20000);
    EXPECT_EQ(ReadAll(output()), RenderedFor(day.addDays(1)));
    std::cout << "the new date was on the wallpaper " << took << " ms after the first one\n";
}

TEST_F(FollowerEndToEnd, AnAddedMonitorGetsItsOwnPicture)
{
    const auto follower = StartFollower();
    WaitForCompositions(*follower, 1);
    EXPECT_TRUE(SamePixels(GrabScreen(server->display()),
                           RenderedScreens({QStringLiteral("1280x800")}).front()));

    QElapsedTimer sinceChange;
    sinceChange.start();
    Run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("LEFT"),
                                   QStringLiteral("800/211x800/127+0+0"), QStringLiteral("none")});
    Run(QStringLiteral("xrandr"),
        {QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"),
         QStringLiteral("480/127x800/127+800+0"), QStringLiteral("none")});
    WaitForCompositions(*follower, 2);
    std::cout << "a monitor change was on screen after " << sinceChange.elapsed() << " ms\n";

    const QImage screen = GrabScreen(server->display());
    const std::vector<QImage> pictures =
        RenderedScreens({QStringLiteral("800x800"), QStringLiteral("480x800")});
    const QRect monitors[] = {{0, 0, 800, 800}, {800, 0, 480, 800}};
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(SamePixels(screen.copy(monitors[i]), pictures[i])) << "monitor " << i;
    EXPECT_EQ(PictureFiles(), QStringList());
}

// Every way a file is saved ends in a wallpaper of what is on disk, one
// after the other in one session: an edit in place after a rename too.
TEST_F(FollowerEndToEnd, EveryKindOfEditShowsOnTheWallpaper)
{
    struct Edit {
        const char* kind;
        std::function<void(const QString& path, const QByteArray& bytes)> make;
    };
    const Edit edits[] = {
        {"in place", [](const QString& path, const QByteArray& bytes) { WriteAll(path, bytes); }},
        {"appended",
         [](const QString& path, const QByteArray& bytes) { Append(path, "\r\n" + bytes); }},
        {"renamed onto",
         [](const QString& path, const QByteArray& bytes) {
             WriteAll(path + QStringLiteral(".new"), bytes);
             Rename(path + QStringLiteral(".new"), path);
         }},
        {"in place after a rename",
         [](const QString& path, const QByteArray& bytes) { WriteAll(path, bytes); }},
        {"appended after a rename",
         [](const QString& path, const QByteArray& bytes) { Append(path, "\r\n" + bytes); }},
        {"truncated", [](const QString& path, const QByteArray&) { QFile::resize(path, 0); }},
        {"deleted, then made again",
         [](const QString& path, const QByteArray& bytes) {
             ASSERT_TRUE(QFile::remove(path));
             QThread::msleep(700);
             WriteAll(path, bytes);
         }},
        {"a pipe, then a file again",
         [](const QString& path, const QByteArray& bytes) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             QThread::msleep(1000);  // read, it would hold the follower for good
             ASSERT_TRUE(QFile::remove(path));
             WriteAll(path, bytes);
         }},
    };
    const auto follower = StartFollower();
    WaitForCompositions(*follower, 1);
    int n = 0;
    // Each kind for both files before the next: a pipe, last, cannot keep
    // the other kinds from being seen.
    for (const Edit& edit : edits) {
        for (const bool settingsToo : {false, true}) {
            ++n;
            const QString path = settingsToo ? settings() : note();
            SCOPED_TRACE((settingsToo ? "settings " : "note ") + std::string(edit.kind));
            const QByteArray bytes =
                settingsToo
                    ? "[Option]\r\nWallStype=3\r\nUpDownX=" + QByteArray::number(20 * n) + "\r\n"
                    : "Edit " + QByteArray::number(n);
            QElapsedTimer sinceEdit;
            sinceEdit.start();
            edit.make(path, bytes);
            const qint64 took = WaitForOutputOfTheFiles(*follower, sinceEdit);
            std::cout << (settingsToo ? "settings " : "note ") << edit.kind << ": on the wallpaper "
                      << took << " ms after the edit\n";
            ASSERT_EQ(follower->state(), QProcess::Running);
        }
    }
    EXPECT_TRUE(SamePixels(GrabScreen(server->display()),
                           RenderedScreens({QStringLiteral("1280x800")}).front()));
    // Saved again with the same words: nothing to redraw. The last
    // redraw says it is done first.
    follower->waitForReadyRead(2000);
    follower->readAllStandardOutput();
    WriteAll(settings(), ReadAll(settings()));
    QThread::msleep(1000);
    follower->waitForReadyRead(100);
    EXPECT_FALSE(follower->canReadLine()) << follower->readAll().toStdString();
}

// A redraw that fails (the picture's disk not there yet) is kept in the
// log and tried again as soon as the picture is back, not at the next
// retry, which here would come after the test.
TEST_F(FollowerEndToEnd, AFailedRedrawIsRetriedWhenThePictureIsBack)
{
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("QUILLET_TEST_FOLLOWER_WAITS"), QStringLiteral("300,50,200,600000"));
    const auto follower = StartFollower({}, env);
    WaitForCompositions(*follower, 1);
    const QString away = dir.file(QStringLiteral("away.bmp"));
    Rename(picture(), away);
    WriteAll(note(), "Buy a new lamp");
    const QDeadlineTimer logged(20000);
    while (!ReadAll(followerLog()).contains(picture().toUtf8()) && !logged.hasExpired())
        follower->waitForReadyRead(100);
    EXPECT_TRUE(ReadAll(followerLog()).contains("The wallpaper could not be redrawn: "))
        << ReadAll(followerLog()).toStdString();

    QElapsedTimer sinceBack;
    sinceBack.start();
    Rename(away, picture());
    WaitForOutputOfTheFiles(*follower, sinceBack);
    std::cout << "the picture back -> the wallpaper: " << sinceBack.elapsed() << " ms\n";
    EXPECT_TRUE(ReadAll(followerLog()).trimmed().endsWith("The wallpaper was redrawn."));
}

// After a login the root window is bare: a follower that finds today's
// picture on disk but none on the screen sets it.
TEST_F(FollowerEndToEnd, AWallpaperMissingFromTheDesktopIsApplied)
{
    const ProgramRun composed = RunProgram(RenderProgram, FileArguments(), Environment(), 30000);
    ASSERT_EQ(composed.exitCode, 0) << composed.err.toStdString();
    ASSERT_EQ(QFileInfo(output()).lastModified().date(), QDate::currentDate());
    const auto follower = StartFollower();
    WaitForCompositions(*follower, 1);
    EXPECT_TRUE(SamePixels(GrabScreen(server->display()),
                           RenderedScreens({QStringLiteral("1280x800")}).front()));
}

// Copied into a folder anyone can write, the follower runs no redraw of
// that folder's program, and says why.
TEST_F(FollowerEndToEnd, RunsNothingFromAFolderOthersCanWrite)
{
    const QString open = dir.file(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString copy = open + QStringLiteral("/quillet-render");
    ASSERT_TRUE(QFile::copy(RenderProgram, copy));
    QProcess follower;
    follower.setProcessEnvironment(Environment());
    follower.start(copy, QStringList{QStringLiteral("--follow")} + FileArguments());
    ASSERT_TRUE(follower.waitForStarted(5000));
    const QDeadlineTimer logged(20000);
    while (!QFileInfo::exists(followerLog()) && !logged.hasExpired())
        follower.waitForReadyRead(100);
    EXPECT_TRUE(ReadAll(followerLog()).contains("other users can change " + copy.toUtf8()))
        << ReadAll(followerLog()).toStdString();
    EXPECT_FALSE(QFileInfo::exists(output()));
}

// An open window holds its lock; the follower leaves the wallpaper to it,
// even a missing one, and composes once the window has ended.
TEST_F(FollowerEndToEnd, WaitsWhileAWindowIsOpen)
{
    LockHolder window(PrivateDirectory(runtime() + QStringLiteral("/quillet")), WindowLockName);
    ASSERT_TRUE(window.holds());
    const auto follower = StartFollower();
    const QDeadlineTimer quiet(2500);
    while (!quiet.hasExpired()) follower->waitForReadyRead(50);
    EXPECT_FALSE(follower->canReadLine()) << follower->readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(output()));

    window.release();
    const qint64 took = WaitForCompositions(*follower, 1, 10000);
    EXPECT_EQ(ReadAll(output()), RenderedFor(QDate::currentDate()));
    std::cout << "composed " << took << " ms after the window's end\n";
}

TEST_F(FollowerEndToEnd, TwoStartedAtOnceOneRuns)
{
    const auto first = StartFollower();
    const auto second = StartFollower();
    // QProcess learns of an end only while it waits.
    const QDeadlineTimer deadline(10000);
    QProcess* ended = nullptr;
    while (ended == nullptr && !deadline.hasExpired()) {
        if (first->waitForFinished(20))
            ended = first.get();
        else if (second->waitForFinished(20))
            ended = second.get();
    }
    ASSERT_NE(ended, nullptr) << "both still run";
    QProcess* running = ended == first.get() ? second.get() : first.get();
    EXPECT_EQ(ended->exitCode(), 0);
    EXPECT_TRUE(ended->readAllStandardOutput().contains("a follower already runs"));
    EXPECT_FALSE(running->waitForFinished(1000)) << "the other one ended too";
}

TEST_F(FollowerEndToEnd, EndsWithTheSession)
{
    const auto follower = StartFollower();
    WaitForCompositions(*follower, 1);
    server.reset();
    EXPECT_TRUE(follower->waitForFinished(10000)) << "the follower outlived the X server";
    EXPECT_EQ(follower->exitCode(), 0);
}

// The window's Save & Close on a 200 % desktop (Xft.dpi 192) turns the
// follower on; what the follower composes then is the window's wallpaper,
// byte for byte: the note at the desktop's scale, not offscreen's.
TEST_F(FollowerEndToEnd, ComposesWhatSaveAndCloseDoesAtTwiceTheScale)
{
    for (const char* program : {"xdotool", "import"})
        if (!Available(program)) GTEST_SKIP() << program << " is not installed";
    startServer(QStringLiteral("2560x1440x24"));
    SetXResources(server->display(), "Xft.dpi:\t192\n");
    // The programs in a folder of their own keep their files beside them.
    const QString bin = dir.file(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    for (const char* name : {"quillet", "quillet-render"}) {
        const QString built = QStringLiteral(QUILLET_BINARY_DIR "/") + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(built, bin + QLatin1Char('/') + QLatin1String(name)));
    }
    WriteAll(bin + QStringLiteral("/quillet.INI"),
             QStringLiteral("[Option]\r\nWallPic=%1\r\nWallStype=3\r\n").arg(picture()).toUtf8());
    WriteAll(bin + QStringLiteral("/project.txt"), "Water the plants");
    const QString written = bin + QStringLiteral("/OutTest.BMP");

    QProcess window;
    window.setProcessEnvironment(Environment());
    window.start(bin + QStringLiteral("/quillet"), {});
    ASSERT_TRUE(window.waitForStarted(5000));
    QString id;
    const QDeadlineTimer shown(20000);
    while (id.isEmpty() && !shown.hasExpired()) {
        const ProgramRun search =
            RunProgram(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), QStringLiteral("^Quillet$")},
                       Environment(), 5000);
        id = QString::fromLocal8Bit(search.out).section(QLatin1Char('\n'), 0, 0);
        if (id.isEmpty()) QThread::msleep(100);
    }
    ASSERT_FALSE(id.isEmpty()) << "the window never appeared";
    QThread::msleep(700);  // let it paint
    const ProgramRun geometry = RunProgram(
        QStringLiteral("xdotool"),
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, Environment(), 5000);
    QPoint origin;
    for (const QString& word : QString::fromLocal8Bit(geometry.out).split(QLatin1Char('\n'))) {
        if (word.startsWith(QLatin1String("X="))) origin.setX(word.mid(2).toInt());
        if (word.startsWith(QLatin1String("Y="))) origin.setY(word.mid(2).toInt());
    }
    // "&Save&&Close", at twice its place in the frame.
    const QPoint click = origin + 2 * QPoint(280 + 36, 352 + 12);
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(window.waitForFinished(30000)) << "Save & Close did not end the window";
    ASSERT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();

    // It turned the follower on and started it; the wallpaper is the window's.
    const QString entry = dir.file(QStringLiteral("config/autostart/quillet-follow.desktop"));
    EXPECT_TRUE(ReadAll(entry).contains(
        QStringLiteral("Exec=\"%1/quillet-render\" --follow").arg(bin).toUtf8()));
    const auto followers = [this] {
        std::vector<int> found;
        for (const int pid : ProcessesWith({"XDG_RUNTIME_DIR=" + runtime().toUtf8()}))
            if (ReadAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("--follow"))
                found.push_back(pid);
        return found;
    };
    const QDeadlineTimer started(10000);
    while (followers().empty() && !started.hasExpired()) QThread::msleep(50);
    ASSERT_EQ(followers().size(), 1u) << "Save & Close started no follower";
    const QByteArray windowWallpaper = ReadAll(written);
    const QImage twiceTheScale =
        RenderedScreens({QStringLiteral("2560x1440@2")},
                        {QStringLiteral("--settings"), bin + QStringLiteral("/quillet.INI"),
                         QStringLiteral("--note"), bin + QStringLiteral("/project.txt")})
            .front();
    EXPECT_TRUE(SamePixels(GrabScreen(server->display()), twiceTheScale));
    EXPECT_EQ(PictureFiles(bin), QStringList());

    // A follower that finds yesterday's wallpaper composes it again at once.
    for (const int pid : followers()) ::kill(pid, SIGTERM);
    const QDeadlineTimer ended(10000);
    while (!followers().empty() && !ended.hasExpired()) QThread::msleep(50);
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
    file.close();
    QProcess follower;
    follower.setProcessEnvironment(Environment());
    follower.start(bin + QStringLiteral("/quillet-render"), {QStringLiteral("--follow")});
    ASSERT_TRUE(follower.waitForStarted(5000));
    const QDeadlineTimer composed(30000);
    while (!follower.canReadLine() && !composed.hasExpired()) follower.waitForReadyRead(100);
    ASSERT_TRUE(follower.canReadLine()) << follower.readAllStandardError().toStdString();
    EXPECT_EQ(ReadAll(written), windowWallpaper);
    EXPECT_TRUE(SamePixels(GrabScreen(server->display()), twiceTheScale));
}

}  // namespace
