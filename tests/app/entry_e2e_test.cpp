// SPDX-License-Identifier: MIT
// The real quillet program, offscreen: "/quit" closing running instances, a
// plain start handing over to the running window, and an unattended "change"
// run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "QuilletBuild.h"
#include "support/OtherUser.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"

namespace {

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(QStringLiteral(QUILLET_BINARY_DIR "/quillet")))
            << "build quillet first";
        ASSERT_TRUE(QDir().mkpath(scratch_.file("run")));
        QFile::setPermissions(scratch_.file("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(scratch_.file("config")));
    }

    // A copy of the program in a folder of its own, which is then where it
    // keeps its note, settings and wallpaper.
    QString InstallCopy(const QString& name)
    {
        const QString dir = scratch_.file(name);
        EXPECT_TRUE(QDir().mkpath(dir));
        const QString program = dir + QStringLiteral("/quillet");
        EXPECT_TRUE(QFile::copy(QStringLiteral(QUILLET_BINARY_DIR "/quillet"), program));
        return program;
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = extraEnvironment_;
        environment.insert("HOME", scratch_.path());
        environment.insert("PATH", qEnvironmentVariable("PATH"));
        if (!extraEnvironment_.contains("QT_QPA_PLATFORM"))
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (!extraEnvironment_.contains("XDG_RUNTIME_DIR"))
            environment.insert("XDG_RUNTIME_DIR", scratch_.file("run"));
        environment.insert("XDG_CONFIG_HOME", scratch_.file("config"));
        // GNOME's settings in a file of the scratch folder: the wallpaper
        // step then succeeds without any desktop running.
        environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
        environment.insert("GSETTINGS_BACKEND", "keyfile");
        return environment;
    }

    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments = {},
                                    std::optional<rlim_t> fileSizeLimit = std::nullopt)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment());
        if (fileSizeLimit) {
            process->setChildProcessModifier([limit = *fileSizeLimit] {
                const rlimit size{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &size);
            });
        }
        process->setProcessChannelMode(captureErrors_ ? QProcess::SeparateChannels
                                                      : QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    QStringList Sockets() const
    {
        return QDir(socketFolder_).entryList({QStringLiteral("instance-*.sock")}, QDir::System);
    }

    // Starts an instance and waits until it listens.
    std::unique_ptr<QProcess> StartInstance(const QString& program,
                                            const QStringList& arguments = {},
                                            std::optional<rlim_t> fileSizeLimit = std::nullopt)
    {
        const int before = Sockets().size();
        auto process = Start(program, arguments, fileSizeLimit);
        EXPECT_TRUE(WaitFor([&] { return Sockets().size() > before; }, 15000));
        return process;
    }

    int Quit()
    {
        const ProgramRun quit = RunProgram(QStringLiteral(QUILLET_BINARY_DIR "/quillet"),
                                           {QStringLiteral("/quit")}, Environment(), 15000);
        std::cerr << quit.err.toStdString();
        return quit.exitCode;
    }

    static bool Ended(QProcess& process, int milliseconds = 10000)
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(milliseconds);
    }

    // Lets another user make folders in the scratch folder's `name`, as
    // anyone may in /tmp.
    QString SharedFolder(const QString& name)
    {
        const QString shared = scratch_.file(name);
        EXPECT_EQ(::chmod(QFile::encodeName(scratch_.path()).constData(), 0711), 0);
        EXPECT_TRUE(QDir().mkpath(shared));
        EXPECT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        return shared;
    }

    ScratchDir scratch_;
    QProcessEnvironment extraEnvironment_;
    bool captureErrors_ = false;
    // Where the instances publish their sockets: the runtime directory's by default.
    QString socketFolder_ = scratch_.file("run/quillet");
};

// Which of several instances goes first is the channel's own test; a plain
// start no longer opens a second window to try it with.
TEST_F(EntryTest, QuitClosesTheRunningInstanceAfterItSavedItsFiles)
{
    auto instance = StartInstance(InstallCopy("running"));

    EXPECT_EQ(Quit(), 0);
    ASSERT_TRUE(Ended(*instance));
    EXPECT_EQ(instance->exitCode(), 0);
    EXPECT_EQ(ReadAll(scratch_.file("running/project.txt")), "Edit here...");
    EXPECT_TRUE(ReadAll(scratch_.file("running/quillet.INI")).startsWith("[Form]\r\nTop=100\r\n"));
    EXPECT_TRUE(Sockets().isEmpty());
}

TEST_F(EntryTest, QuitWithNoInstanceEndsAtOnceAndWritesNothing)
{
    const QString program = InstallCopy("alone");
    auto quit = Start(program, {QStringLiteral("/quit")});
    ASSERT_TRUE(quit->waitForFinished(5000));
    EXPECT_EQ(quit->exitCode(), 0);
    EXPECT_EQ(QDir(scratch_.file("alone")).entryList(QDir::Files), QStringList{"quillet"});
}

TEST_F(EntryTest, OtherSpellingsStartAWindowThatIgnoresGarbage)
{
    const QString program = InstallCopy("upper");
    auto instance = StartInstance(program, {QStringLiteral("/QUIT")});
    EXPECT_EQ(instance->state(), QProcess::Running);

    const QString socketPath = scratch_.file("run/quillet/") + Sockets().value(0);
    for (const QByteArray& garbage : {QByteArray("close\n"), QByteArray(10000, '\x7f')}) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(garbage);
        socket.waitForBytesWritten(2000);
        socket.waitForDisconnected(2000);
    }
    QThread::msleep(100);
    EXPECT_EQ(instance->state(), QProcess::Running);

    EXPECT_EQ(Quit(), 0);
    EXPECT_TRUE(Ended(*instance));
}

TEST_F(EntryTest, ChangeComposesFromTheFolderAndEndsWithoutInteraction)
{
    // A window the user works in does not take the unattended run over.
    auto window = StartInstance(InstallCopy("window"));
    const QString program = InstallCopy("auto");
    const QString folder = scratch_.file("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    WriteJpeg(folder + "/one.jpg", picture);
    WriteBmp(folder + "/Two.BMP", picture);
    WriteAll(scratch_.file("auto/quillet.INI"),
             QStringLiteral("[Option]\r\nWallPath=%1/\r\n").arg(folder).toUtf8());
    WriteAll(scratch_.file("auto/project.txt"), "Water the plants");

    auto run = Start(program, {QStringLiteral("Change")});
    ASSERT_TRUE(run->waitForFinished(30000)) << "the automation waited for something";
    EXPECT_EQ(run->exitCode(), 0);

    EXPECT_EQ(ReadAll(scratch_.file("auto/OutTest.BMP")).left(2), "BM");
    const QByteArray settings = ReadAll(scratch_.file("auto/quillet.INI"));
    EXPECT_TRUE(settings.contains("WallPic=" + folder.toUtf8() + "/one.jpg") ||
                settings.contains("WallPic=" + folder.toUtf8() + "/Two.BMP"))
        << settings.constData();
    EXPECT_EQ(ReadAll(scratch_.file("auto/project.txt")), "Water the plants");
    EXPECT_TRUE(QFile::exists(scratch_.file("config/quillet/desktop.ini")));

    EXPECT_EQ(window->state(), QProcess::Running);
    EXPECT_EQ(Quit(), 0);
    EXPECT_TRUE(Ended(*window));
}

TEST_F(EntryTest, PlainStartBringsTheRunningWindowForwardAndEnds)
{
    const QString program = InstallCopy("one");
    auto first = StartInstance(program);

    const struct {
        QString program;
        QStringList arguments;
    } starts[] = {{program, {}}, {InstallCopy("other"), {QStringLiteral("/QUIT")}}};
    for (const auto& start : starts) {
        auto second = Start(start.program, start.arguments);
        ASSERT_TRUE(second->waitForFinished(15000)) << "a second window opened";
        EXPECT_EQ(second->exitCode(), 0);
    }
    EXPECT_EQ(Sockets().size(), 1);
    EXPECT_EQ(QDir(scratch_.file("other")).entryList(QDir::Files), QStringList{"quillet"});
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(scratch_.file("one/project.txt"))) << "nothing was closed";

    EXPECT_EQ(Quit(), 0);
    ASSERT_TRUE(Ended(*first));
    EXPECT_EQ(ReadAll(scratch_.file("one/project.txt")), "Edit here...");
}

// Started several times at once (a double click, autostart and a manual
// start), one window opens; every other start hands over to it and ends.
TEST_F(EntryTest, QuickStartsOpenExactlyOneWindow)
{
    const QString program = InstallCopy("quick");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 3; ++i) starts.push_back(Start(program));
        const auto running = [&] {
            return std::count_if(starts.begin(), starts.end(), [](const auto& p) {
                return p->state() != QProcess::NotRunning && !p->waitForFinished(10);
            });
        };
        EXPECT_TRUE(WaitFor([&] { return running() == 1 && Sockets().size() == 1; }, 30000))
            << running() << " running, " << Sockets().size() << " listening";
        QThread::msleep(500);
        EXPECT_EQ(running(), 1);
        for (const auto& start : starts) {
            if (start->state() == QProcess::NotRunning) {
                EXPECT_EQ(start->exitCode(), 0);
            }
        }
        EXPECT_EQ(Quit(), 0);
        for (const auto& start : starts) EXPECT_TRUE(Ended(*start));
        EXPECT_EQ(Quit(), 0);
        for (const auto& start : starts) {
            if (start->state() != QProcess::NotRunning) start->kill();
            start->waitForFinished(5000);
        }
    }
}

TEST_F(EntryTest, WithoutRuntimeDirectoryTheChannelLivesInTheHomeCache)
{
    extraEnvironment_.insert("XDG_RUNTIME_DIR", "");
    socketFolder_ = scratch_.file(".cache/quillet");
    auto instance = StartInstance(InstallCopy("ssh"));

    EXPECT_EQ(Quit(), 0);
    EXPECT_TRUE(Ended(*instance));
    EXPECT_TRUE(QFile::exists(scratch_.file("ssh/project.txt")));
}

TEST_F(EntryTest, AnotherUsersFolderInTheRuntimeDirectoryDoesNotStopAStart)
{
    if (!CanActAsOtherUser()) GTEST_SKIP() << "needs root and setpriv";
    // Left by someone else (root through su, say): the runtime directory's
    // "quillet" is not ours.
    const QString run = SharedFolder("run");
    ASSERT_TRUE(RunAsOtherUser({"mkdir", "-m", "755", run + "/quillet"}));
    ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 0700), 0);
    socketFolder_ = scratch_.file(".cache/quillet");

    auto instance = StartInstance(InstallCopy("su"));
    ASSERT_EQ(Sockets().size(), 1);
    EXPECT_EQ(Quit(), 0);
    EXPECT_TRUE(Ended(*instance));
    EXPECT_TRUE(QFile::exists(scratch_.file("su/project.txt")));
}

TEST_F(EntryTest, WithNoSafeChannelTheWindowRunsAndSaysSo)
{
    if (!CanActAsOtherUser()) GTEST_SKIP() << "needs root and setpriv";
    const QString shared = SharedFolder("shared");
    ASSERT_TRUE(RunAsOtherUser({"mkdir", "-m", "755", shared + "/run"}));
    ASSERT_TRUE(RunAsOtherUser({"mkdir", "-m", "755", shared + "/cache"}));
    ASSERT_TRUE(RunAsOtherUser({"mkdir", "-m", "755", shared + "/cache/quillet"}));
    extraEnvironment_.insert("XDG_RUNTIME_DIR", shared + "/run");
    extraEnvironment_.insert("XDG_CACHE_HOME", shared + "/cache");

    captureErrors_ = true;
    auto instance = Start(InstallCopy("locked"));
    QByteArray said;
    ASSERT_TRUE(WaitFor(
        [&] {
            instance->waitForReadyRead(50);
            said += instance->readAllStandardError();
            return said.contains("\"quillet /quit\" cannot reach this window");
        },
        15000))
        << said.constData();
    EXPECT_TRUE(said.contains("Refusing to use")) << said.constData();
    QThread::msleep(300);
    EXPECT_EQ(instance->state(), QProcess::Running) << "the window runs all the same";
    instance->kill();
    instance->waitForFinished(5000);
}

// Logging out, a shutdown, a terminal closing, Ctrl-C or Ctrl-\\ ends the
// program the way a close does: the note and the settings are saved first. When a file cannot
// be saved, the rest still is and the program ends all the same.
TEST_F(EntryTest, TerminationSignalsSaveWhatCanBeSavedAndEnd)
{
    const struct {
        const char* name;
        int signal;
        bool settingsWritable;
    } cases[] = {{"term", SIGTERM, true},
                 {"hup", SIGHUP, true},
                 {"int", SIGINT, true},
                 {"quit", SIGQUIT, true},
                 {"term-stuck", SIGTERM, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString program = InstallCopy(name);
        const QString settings = scratch_.file(name + "/quillet.INI");
        if (!c.settingsWritable) {
            ASSERT_TRUE(QDir().mkdir(settings));
        }
        auto instance = StartInstance(program);
        ASSERT_EQ(::kill(static_cast<pid_t>(instance->processId()), c.signal), 0);
        ASSERT_TRUE(Ended(*instance));
        EXPECT_EQ(instance->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(instance->exitCode(), 0);
        EXPECT_EQ(ReadAll(scratch_.file(name + "/project.txt")), "Edit here...");
        if (c.settingsWritable) {
            EXPECT_TRUE(ReadAll(settings).startsWith("[Form]\r\nTop=100\r\n"));
        } else {
            EXPECT_TRUE(QFileInfo(settings).isDir());
        }
    }
    EXPECT_TRUE(Sockets().isEmpty());
}

TEST_F(EntryTest, QuitEndsAnInstanceWhoseSettingsCannotBeSaved)
{
    const QString program = InstallCopy("stuck");
    ASSERT_TRUE(QDir().mkdir(scratch_.file("stuck/quillet.INI")));
    auto instance = StartInstance(program);
    auto quit = Start(QStringLiteral(QUILLET_BINARY_DIR "/quillet"), {QStringLiteral("/quit")});
    ASSERT_TRUE(quit->waitForFinished(15000));
    EXPECT_EQ(quit->exitCode(), 0);
    ASSERT_TRUE(Ended(*instance, 5000)) << "the instance waits on its error box";
    EXPECT_EQ(instance->exitCode(), 0);
    EXPECT_EQ(ReadAll(scratch_.file("stuck/project.txt")), "Edit here...");
}

// A file-size limit makes a save fail like any other write, with its message,
// instead of killing the program on the spot.
TEST_F(EntryTest, FileSizeLimitFailsTheSaveWithoutKillingTheProgram)
{
    const QString program = InstallCopy("limited");
    const QByteArray note(4000, 'n');
    WriteAll(scratch_.file("limited/project.txt"), note);
    auto instance = StartInstance(program, {}, 1000);
    EXPECT_EQ(Quit(), 0);
    ASSERT_TRUE(Ended(*instance));
    EXPECT_EQ(instance->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance->exitCode(), 0);
    EXPECT_EQ(ReadAll(scratch_.file("limited/project.txt")), note);
    EXPECT_TRUE(ReadAll(scratch_.file("limited/quillet.INI")).startsWith("[Form]\r\n"));
}

// "change" with a folder that is not there writes the settings and ends; it
// never makes up a note file.
TEST_F(EntryTest, ChangeWithAMissingFolderWritesNoNote)
{
    const QString program = InstallCopy("nofolder");
    WriteAll(scratch_.file("nofolder/quillet.INI"),
             QStringLiteral("[Option]\r\nWallPath=%1/\r\n").arg(scratch_.file("gone")).toUtf8());
    auto run = Start(program, {QStringLiteral("change")});
    ASSERT_TRUE(run->waitForFinished(30000)) << "the automation waited for something";
    EXPECT_EQ(run->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(scratch_.file("nofolder/project.txt")));
    EXPECT_TRUE(ReadAll(scratch_.file("nofolder/quillet.INI")).contains("[Form]\r\nTop=100\r\n"));
}

// Asked in a terminal, perhaps with no display at all: the answer comes
// without a window, which would fail there for want of a display.
TEST_F(EntryTest, HelpAndVersionAnswerWithoutAWindow)
{
    const QString program = InstallCopy("terminal");
    const QString render = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");
    const QString version = QLatin1String(QuilletVersion);
    const QString usage = QStringLiteral("usage: quillet [change | /quit | --help | --version]");
    const QString renderUsage = QStringLiteral(
        "usage: quillet-render [--settings FILE] [--note FILE] [--picture FILE] [--output FILE] "
        "[--date YYYY-MM-DD] [--screen WIDTHxHEIGHT[@SCALE]]... [--apply | --follow]");
    const struct {
        QString program;
        QStringList arguments;
        QString firstLine;
    } cases[] = {
        {program, {"--version"}, "quillet " + version},
        {program, {"--help"}, usage},
        {program, {"-h"}, usage},
        {program, {"--help", "/quit"}, usage},
        {program, {"--version", "change"}, "quillet " + version},
        {render, {"--version"}, "quillet-render " + version},
        {render, {"--help"}, renderUsage},
        {render, {"-h"}, renderUsage},
        {render, {"--note", scratch_.file("none.txt"), "--screen=1x1", "--help"}, renderUsage},
    };
    QProcessEnvironment environment = Environment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    for (const auto& c : cases) {
        SCOPED_TRACE((c.program + " " + c.arguments.join(' ')).toStdString());
        const ProgramRun run = RunProgram(c.program, c.arguments, environment, 10000);
        EXPECT_EQ(run.exitCode, 0);
        const QString output = QString::fromLocal8Bit(run.out);
        EXPECT_EQ(output.section(QLatin1Char('\n'), 0, 0), c.firstLine) << output.toStdString();
        EXPECT_EQ(run.err, QByteArray());
    }
    EXPECT_EQ(QDir(scratch_.file("terminal")).entryList(QDir::Files), QStringList{"quillet"});
}

// An option quillet does not know opens the window all the same (a
// launcher or a script passing an extra argument still gets it), with one
// line on standard error naming what was ignored. A value given to --help
// or --version is refused with the usage. The positional words keep their
// rule: only the first argument counts, so what follows it is never taken
// for an option.
TEST_F(EntryTest, UnknownOptionsAreNamedAndTheWindowOpens)
{
    const QString program = InstallCopy("typo");
    const struct {
        QStringList arguments;
        QString said;
    } opening[] = {
        {{"--bogus"}, "quillet: ignoring unknown option --bogus\n"},
        {{"-x"}, "quillet: ignoring unknown option -x\n"},
        {{"--bogus", "-x=1", "/quit"}, "quillet: ignoring unknown options --bogus -x=1\n"},
        {{"/QUIT", "--bogus"}, ""},
    };
    captureErrors_ = true;
    for (const auto& c : opening) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        auto window = StartInstance(program, c.arguments);
        ASSERT_EQ(window->state(), QProcess::Running) << "no window";
        EXPECT_EQ(Quit(), 0);
        ASSERT_TRUE(Ended(*window));
        EXPECT_EQ(window->exitCode(), 0);
        EXPECT_EQ(window->readAllStandardOutput(), QByteArray());
        // Qt may have its own say on the platform; quillet says one line.
        const QStringList lines = QString::fromLocal8Bit(window->readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .filter(QRegularExpression(QStringLiteral("^quillet")));
        EXPECT_EQ(lines, c.said.isEmpty() ? QStringList() : QStringList{c.said.trimmed()});
    }
    EXPECT_TRUE(QFile::exists(scratch_.file("typo/project.txt"))) << "the window saved its note";

    for (const QStringList& arguments : {QStringList{"--help=yes"}, QStringList{"--version=2"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        auto run = Start(program, arguments);
        ASSERT_TRUE(run->waitForFinished(15000)) << "it waited for something";
        EXPECT_EQ(run->exitCode(), 2);
        EXPECT_EQ(run->readAllStandardOutput(), QByteArray());
        const QString said = QString::fromLocal8Bit(run->readAllStandardError());
        EXPECT_TRUE(said.startsWith(QStringLiteral("quillet: "))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("\nusage: quillet ["))) << said.toStdString();
    }

    // "/quit" first: whatever follows is not looked at.
    auto window = StartInstance(program);
    auto quit = Start(program, {QStringLiteral("/quit"), QStringLiteral("--bogus")});
    ASSERT_TRUE(quit->waitForFinished(15000));
    EXPECT_EQ(quit->exitCode(), 0);
    EXPECT_TRUE(Ended(*window));
}

// Qt's own options reach Qt: a session manager restarts the program with
// -session, and -platform picks the display platform.
TEST_F(EntryTest, QtsOwnOptionsStartTheWindow)
{
    const QString program = InstallCopy("qt");
    const struct {
        QStringList arguments;
        const char* platform;  // in the environment
    } cases[] = {
        // Only the option makes the platform one that starts here.
        {{"-platform", "offscreen"}, "xcb"},
        {{"--platform", "offscreen", "-reverse"}, "xcb"},
        {{"-session", "10d4c2e7a1b5_1765900000"}, "offscreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        extraEnvironment_.insert("QT_QPA_PLATFORM", c.platform);
        auto instance = StartInstance(program, c.arguments);
        EXPECT_EQ(instance->state(), QProcess::Running);
        EXPECT_EQ(Quit(), 0);
        EXPECT_TRUE(Ended(*instance));
        EXPECT_EQ(instance->exitCode(), 0);
    }
}

}  // namespace
