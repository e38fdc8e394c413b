// The real quillet program, offscreen: "/quit" closing running instances and
// an unattended "change" run.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <functional>
#include <memory>

#include "QuilletBuild.h"
#include "support/TestFiles.h"

namespace {

bool WaitFor(const std::function<bool()>& ready, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > milliseconds) return false;
        QThread::msleep(25);
    }
    return true;
}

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
        QProcessEnvironment environment;
        environment.insert("HOME", scratch_.path());
        environment.insert("PATH", qEnvironmentVariable("PATH"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", scratch_.file("run"));
        environment.insert("XDG_CONFIG_HOME", scratch_.file("config"));
        // GNOME's settings in a file of the scratch folder: the wallpaper
        // step then succeeds without any desktop running.
        environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
        environment.insert("GSETTINGS_BACKEND", "keyfile");
        return environment;
    }

    std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    QStringList Sockets() const
    {
        return QDir(scratch_.file("run/quillet"))
            .entryList({QStringLiteral("instance-*.sock")}, QDir::System);
    }

    // Starts an instance and waits until it listens.
    std::unique_ptr<QProcess> StartInstance(const QString& program,
                                            const QStringList& arguments = {})
    {
        const int before = Sockets().size();
        auto process = Start(program, arguments);
        EXPECT_TRUE(WaitFor([&] { return Sockets().size() > before; }, 15000));
        return process;
    }

    int Quit()
    {
        auto quit = Start(QStringLiteral(QUILLET_BINARY_DIR "/quillet"), {QStringLiteral("/quit")});
        EXPECT_TRUE(quit->waitForFinished(15000));
        return quit->exitCode();
    }

    static bool Ended(QProcess& process, int milliseconds = 10000)
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(milliseconds);
    }

    ScratchDir scratch_;
};

TEST_F(EntryTest, QuitClosesTheNewestInstanceAfterItSavedItsFiles)
{
    const QString first = InstallCopy("first");
    const QString second = InstallCopy("second");
    auto older = StartInstance(first);
    QThread::msleep(20);
    auto newer = StartInstance(second);

    EXPECT_EQ(Quit(), 0);
    ASSERT_TRUE(Ended(*newer));
    EXPECT_EQ(newer->exitCode(), 0);
    EXPECT_EQ(ReadAll(scratch_.file("second/project.txt")), "Edit here...");
    EXPECT_TRUE(ReadAll(scratch_.file("second/quillet.INI")).startsWith("[Form]\r\nTop=100\r\n"));
    EXPECT_EQ(older->state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(scratch_.file("first/project.txt")));

    EXPECT_EQ(Quit(), 0);
    ASSERT_TRUE(Ended(*older));
    EXPECT_TRUE(QFile::exists(scratch_.file("first/project.txt")));
    EXPECT_TRUE(QFile::exists(scratch_.file("first/quillet.INI")));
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
}

// Asked in a terminal, perhaps with no display at all: the answer comes
// without a window, which would fail there for want of a display.
TEST_F(EntryTest, HelpAndVersionAnswerWithoutAWindow)
{
    const QString program = InstallCopy("terminal");
    const QString render = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");
    const QString version = QLatin1String(QuilletVersion);
    const struct {
        QString program;
        QString argument;
        QString firstLine;
    } cases[] = {
        {program, "--version", "quillet " + version},
        {program, "--help", "usage: quillet [change | /quit | --help | --version]"},
        {program, "-h", "usage: quillet [change | /quit | --help | --version]"},
        {render, "--version", "quillet-render " + version},
    };
    QProcessEnvironment environment = Environment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    for (const auto& c : cases) {
        SCOPED_TRACE((c.program + " " + c.argument).toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(c.program, {c.argument});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        EXPECT_EQ(output.section(QLatin1Char('\n'), 0, 0), c.firstLine) << output.toStdString();
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
    }
    EXPECT_EQ(QDir(scratch_.file("terminal")).entryList(QDir::Files), QStringList{"quillet"});
}

}  // namespace
