#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <cstring>

#include "app/instance/InstanceDirectory.h"
#include "app/instance/RunningInstances.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

// Runs a listener on a thread of its own, as another instance would: the
// /quit side blocks while it waits for the answer.
class ListenerThread : public QThread {
public:
    ListenerThread(QString directory, QString marker)
        : directory_(std::move(directory)), marker_(std::move(marker))
    {
    }

    void run() override
    {
        QEventLoop loop;
        InstanceListener listener(directory_, [this, &loop] {
            // Stands for the window's close: it writes its files before answering.
            WriteAll(marker_, "saved");
            loop.quit();
            return true;
        });
        listening_ = listener.listen();
        ready_.release();
        if (listening_) loop.exec();
        // Let the answer leave before the listener goes away.
        QThread::msleep(50);
    }

    bool waitListening()
    {
        ready_.acquire();
        return listening_;
    }

private:
    QString directory_;
    QString marker_;
    QSemaphore ready_;
    bool listening_ = false;
};

TEST(InstanceChannel, QuitClosesTheNewestInstanceAfterItSaved)
{
    ScratchDir scratch;
    const QString dir = PrivateDirectory(scratch.file("run"));

    ListenerThread older(dir, scratch.file("older-saved"));
    older.start();
    ASSERT_TRUE(older.waitListening());
    QThread::msleep(5);
    ListenerThread newer(dir, scratch.file("newer-saved"));
    newer.start();
    ASSERT_TRUE(newer.waitListening());

    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    EXPECT_TRUE(newer.wait(5000));
    EXPECT_TRUE(QFile::exists(scratch.file("newer-saved")));
    EXPECT_FALSE(QFile::exists(scratch.file("older-saved")));

    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    EXPECT_TRUE(older.wait(5000));
    EXPECT_TRUE(QFile::exists(scratch.file("older-saved")));

    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::NoInstance);
}

// The socket node an instance leaves behind when it is killed: bound, never
// listened on, nobody behind it.
void LeaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(InstanceChannel, StaleSocketsAreRemovedAndNothingIsFound)
{
    ScratchDir scratch;
    const QString dir = PrivateDirectory(scratch.file("run"));
    const QString stale = QDir(dir).filePath("instance-9999999999999999-1.sock");
    LeaveStaleSocket(stale);
    ASSERT_TRUE(QFileInfo::exists(stale));

    EXPECT_EQ(QuitRunningInstance(dir, 2000), QuitResult::NoInstance);
    EXPECT_FALSE(QFileInfo::exists(stale));
}

TEST(InstanceChannel, GarbageOnTheSocketIsIgnored)
{
    ScratchDir scratch;
    const QString dir = PrivateDirectory(scratch.file("run"));
    ListenerThread instance(dir, scratch.file("saved"));
    instance.start();
    ASSERT_TRUE(instance.waitListening());

    const QString socketPath =
        QDir(dir).entryInfoList({"instance-*.sock"}, QDir::System).value(0).filePath();
    for (const QByteArray& garbage : {QByteArray("hello\n"), QByteArray(4096, 'x'),
                                      QByteArray("QUIT\n"), QByteArray("\0\0\n", 3)}) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(garbage);
        socket.flush();
        socket.waitForDisconnected(1000);
        EXPECT_FALSE(QFile::exists(scratch.file("saved"))) << garbage.left(10).toStdString();
    }

    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    EXPECT_TRUE(instance.wait(5000));
    EXPECT_TRUE(QFile::exists(scratch.file("saved")));
}

TEST(InstanceChannel, DirectoryOthersCanWriteIsRefused)
{
    ScratchDir scratch;
    const QString open = scratch.file("open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    EXPECT_THROW(PrivateDirectory(open), QuilletError);

    const QString link = scratch.file("link");
    const QString mine = PrivateDirectory(scratch.file("mine"));
    ASSERT_TRUE(QFile::link(mine, link));
    EXPECT_THROW(PrivateDirectory(link), QuilletError);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(mine).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
