// SPDX-License-Identifier: MIT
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
#include <functional>
#include <ostream>

#include "app/instance/InstanceDirectory.h"
#include "app/instance/RunningInstances.h"
#include "support/OtherUser.h"
#include "support/ScopedEnv.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

// Runs a listener on a thread of its own, as another instance would: the
// asking side blocks while it waits for the answer.
class ListenerThread : public QThread {
public:
    // `interactive`: whether it stands for a window the user works in, which
    // comes to the front when asked.
    // `refusals`: how many requests to close it answers with a window that
    // stays open (a close the user was asked about and turned down).
    ListenerThread(QString directory, QString marker, bool interactive = true, int refusals = 0)
        : directory_(std::move(directory)),
          marker_(std::move(marker)),
          interactive_(interactive),
          refusals_(refusals)
    {
    }

    // The loop and the listener are created here and not in the constructor, so they belong to
    // this thread and their events are handled while the test's thread blocks. The first callback
    // answers a request to close, the second a request to show. The thread ends once a close is
    // accepted, or at once if listening failed.
    void run() override
    {
        QEventLoop loop;
        InstanceListener listener(
            directory_,
            [this, &loop] {
                // With one refusal, the first request gets false and leaves the loop running; the
                // second finds 0, saves and ends it.
                if (refusals_ > 0) {
                    --refusals_;
                    return false;
                }
                // Stands for the window's close: it writes its files before answering.
                WriteAll(marker_, "saved");
                // This only marks the loop to end. The callback still returns true first, so the
                // answer can be given.
                loop.quit();
                return true;
            },
            [this] {
                // A file of its own, so a test can tell being shown from being closed.
                if (interactive_) WriteAll(marker_ + QStringLiteral("-shown"), "shown");
                return interactive_;
            });
        listening_ = listener.listen();
        // Released whether listening worked or not, or waitListening would block forever after a
        // failure. It comes after listening_ is set, so the waiting thread reads the final value.
        ready_.release();
        // Without a listener no request could arrive to end the loop.
        if (listening_) loop.exec();
        // Let the answer leave before the listener goes away.
        QThread::msleep(50);
    }

    // Blocks until run has tried to listen. Call it once after start: the semaphore is released a
    // single time, so a second call would not return.
    bool waitListening()
    {
        ready_.acquire();
        return listening_;
    }

private:
    QString directory_;
    QString marker_;
    bool interactive_;
    // Set before the thread starts, then counted down only by the close callback.
    int refusals_;
    QSemaphore ready_;
    // Written before ready_ is released and read by the test after it is acquired, so it needs no
    // lock.
    bool listening_ = false;
};

TEST(InstanceChannel, QuitClosesTheNewestInstanceAfterItSaved)
{
    ScratchDir scratch;
    const QString dir = PrivateDirectory(scratch.file("run"));

    ListenerThread older(dir, scratch.file("older-saved"));
    older.start();
    ASSERT_TRUE(older.waitListening());
    // Keeps the two starts apart in time, so there is no doubt which instance is the newest.
    QThread::msleep(5);
    ListenerThread newer(dir, scratch.file("newer-saved"));
    newer.start();
    ASSERT_TRUE(newer.waitListening());

    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    // The marker files are looked at after the thread has ended. Only the newer one may exist now,
    // as one request closes one instance.
    EXPECT_TRUE(newer.wait(5000));
    EXPECT_TRUE(QFile::exists(scratch.file("newer-saved")));
    EXPECT_FALSE(QFile::exists(scratch.file("older-saved")));

    // The same request now reaches the older instance, the newest one left.
    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    EXPECT_TRUE(older.wait(5000));
    EXPECT_TRUE(QFile::exists(scratch.file("older-saved")));

    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::NoInstance);
}

// A window that stays open says so: "/quit" is not told it closed, and a
// later request finds the instance still there.
TEST(InstanceChannel, AQuitTheWindowRefusesIsAnsweredSo)
{
    ScratchDir scratch;
    const QString dir = PrivateDirectory(scratch.file("run"));
    ListenerThread instance(dir, scratch.file("saved"), true, 1);
    instance.start();
    ASSERT_TRUE(instance.waitListening());

    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Refused);
    // False means the wait ran out after 100 ms with the thread still running.
    EXPECT_FALSE(instance.wait(100)) << "it ended";
    EXPECT_FALSE(QFile::exists(scratch.file("saved")));

    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    EXPECT_TRUE(instance.wait(5000));
    EXPECT_TRUE(QFile::exists(scratch.file("saved")));
}

// The socket node an instance leaves behind when it is killed: bound, never
// listened on, nobody behind it.
void LeaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed first because the copy below leaves out the closing zero. The path has to be shorter
    // than sun_path, which is 108 bytes on Linux.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), native.size());
    // Binding creates the node in the file system, and closing the descriptor does not delete it.
    // As listen is not called, connecting to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(InstanceChannel, StaleSocketsAreRemovedAndNothingIsFound)
{
    ScratchDir scratch;
    const QString dir = PrivateDirectory(scratch.file("run"));
    const QString stale = QDir(dir).filePath("instance-9999999999999999-1.sock");
    LeaveStaleSocket(stale);
    // Shows that the node was there, so its absence below means it was removed.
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

    // A socket is not a regular file, and QDir lists it only with the System filter. If none is
    // found, value(0) gives an empty entry and the connection below fails instead of reading past
    // the list.
    const QString socketPath =
        QDir(dir).entryInfoList({"instance-*.sock"}, QDir::System).value(0).filePath();
    // One case has no line end, and one holds a bare word that looks like a request. The zero
    // bytes need the explicit length, as the text would otherwise end at the first of them.
    for (const QByteArray& garbage : {QByteArray("hello\n"), QByteArray(4096, 'x'),
                                      QByteArray("QUIT\n"), QByteArray("\0\0\n", 3)}) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(garbage);
        socket.flush();
        // The result is not checked: the listener may hang up or let the second pass. What counts
        // is that nothing was saved.
        socket.waitForDisconnected(1000);
        EXPECT_FALSE(QFile::exists(scratch.file("saved"))) << garbage.left(10).toStdString();
    }

    // After all the garbage the listener still has to serve a proper request.
    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    EXPECT_TRUE(instance.wait(5000));
    EXPECT_TRUE(QFile::exists(scratch.file("saved")));
}

TEST(InstanceChannel, DirectoryOthersCanWriteIsRefused)
{
    ScratchDir scratch;
    const QString open = scratch.file("open");
    ASSERT_TRUE(QDir().mkpath(open));
    // Set by chmod because the umask takes bits away from the mode a new folder gets.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    EXPECT_THROW(PrivateDirectory(open), QuilletError);

    const QString link = scratch.file("link");
    const QString mine = PrivateDirectory(scratch.file("mine"));
    // The link leads to a folder that was just accepted, so it is the link itself that is refused.
    ASSERT_TRUE(QFile::link(mine, link));
    EXPECT_THROW(PrivateDirectory(link), QuilletError);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(mine).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(InstanceChannel, ShowReachesTheNewestInstanceTheUserWorksIn)
{
    ScratchDir scratch;
    const QString dir = PrivateDirectory(scratch.file("run"));
    EXPECT_EQ(ShowRunningInstance(dir, 2000), ShowResult::NoInstance);

    ListenerThread working(dir, scratch.file("working"));
    working.start();
    ASSERT_TRUE(working.waitListening());
    QThread::msleep(5);
    // Started later, but busy with its unattended run.
    ListenerThread unattended(dir, scratch.file("unattended"), false);
    unattended.start();
    ASSERT_TRUE(unattended.waitListening());
    // A dead socket beside two live ones must not stop the search, and it must be gone afterwards.
    LeaveStaleSocket(QDir(dir).filePath("instance-9999999999999999-1.sock"));

    // The unattended instance is newer but answers false, so the request has to go on to the older
    // one.
    EXPECT_EQ(ShowRunningInstance(dir, 2000), ShowResult::Shown);
    EXPECT_TRUE(QFile::exists(scratch.file("working-shown")));
    EXPECT_FALSE(QFile::exists(scratch.file("unattended-shown")));
    EXPECT_FALSE(QFile::exists(scratch.file("working"))) << "showing is not closing";
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath("instance-9999999999999999-1.sock")));

    // Unlike showing, closing does not pass over an unattended instance: it goes first as the
    // newest, and the working one follows.
    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    EXPECT_TRUE(unattended.wait(5000));
    EXPECT_EQ(QuitRunningInstance(dir, 5000), QuitResult::Closed);
    EXPECT_TRUE(working.wait(5000));
    EXPECT_EQ(ShowRunningInstance(dir, 2000), ShowResult::NoInstance);
}

// Where the instance directory ends up when the runtime directory is missing
// or not safe. `prepare` sets up the scratch folder `root` and returns the
// runtime directory to announce (empty for none).
struct InstancePlaceCase {
    const char* what;
    // Such a case is skipped where the test cannot act as a second user.
    bool needsOtherUser;
    std::function<QString(const QString& root)> prepare;
    // True expects the "quillet" folder under XDG_CACHE_HOME instead.
    bool fallsBack;  // else: the runtime directory's "quillet"
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const InstancePlaceCase& c, std::ostream* out) { *out << c.what; }

// A folder everyone may create things in, as /tmp is.
QString SharedFolder(const QString& root)
{
    const QString shared = root + QStringLiteral("/shared");
    // The mode is set in a second step, free of the umask. The leading 1 in 01777 is the sticky
    // bit: everyone may add entries, but users cannot remove those of others.
    QDir().mkpath(shared);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    return shared;
}

// Makes `path` as the other user; its parent has to let them.
bool OtherUserMakes(const QString& path)
{
    // Mode 700 is just what a private folder has, so the owner is the only thing wrong with it.
    return RunAsOtherUser(
        {QStringLiteral("mkdir"), QStringLiteral("-m"), QStringLiteral("700"), path});
}

class InstancePlace : public ::testing::TestWithParam<InstancePlaceCase> {};

TEST_P(InstancePlace, IsOneNoOtherUserControls)
{
    const InstancePlaceCase& c = GetParam();
    if (c.needsOtherUser && !CanActAsOtherUser()) GTEST_SKIP() << "needs root and setpriv";
    ScratchDir scratch;
    // The other user has to reach the folders inside.
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0711), 0);
    const QString runtime = c.prepare(scratch.path());
    const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // Puts the fallback inside the scratch folder, away from the real cache of whoever runs the
    // tests.
    const ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(scratch.file("cache")));

    // Both forms end in a slash, and the runtime path must come without one.
    const QString expected = c.fallsBack ? scratch.file("cache/quillet/") : runtime + "/quillet/";
    EXPECT_EQ(InstanceDirectory(), expected);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(expected).constData(), &info), 0);
    // The folder must already exist on return, belong to this user and be closed to all others.
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstancePlace,
    ::testing::Values(InstancePlaceCase{"own runtime directory", false,
                                        [](const QString& root) {
                                            // Drops the closing slash, which the expected path
                                            // adds again before "quillet".
                                            return PrivateDirectory(root + "/run").chopped(1);
                                        },
                                        false},
                      InstancePlaceCase{"no runtime directory (su, ssh, cron)", false,
                                        [](const QString&) { return QString(); }, true},
                      InstancePlaceCase{"relative runtime directory", false,
                                        [](const QString&) { return QStringLiteral("run"); }, true},
                      InstancePlaceCase{"runtime directory of another user", true,
                                        [](const QString& root) {
                                            // The parent has to be open to everyone, or the other
                                            // user could not make a folder in it.
                                            const QString theirs = SharedFolder(root) + "/run";
                                            EXPECT_TRUE(OtherUserMakes(theirs));
                                            return theirs;
                                        },
                                        true},
                      InstancePlaceCase{"quillet folder another user made in ours", true,
                                        [](const QString& root) {
                                            // Opened to everyone just long enough for the other
                                            // user to make "quillet" inside, then closed again.
                                            // The runtime directory itself is therefore in order,
                                            // and only the folder in it belongs to someone else.
                                            const QString run = root + "/run";
                                            QDir().mkpath(run);
                                            ::chmod(QFile::encodeName(run).constData(), 0777);
                                            EXPECT_TRUE(OtherUserMakes(run + "/quillet"));
                                            ::chmod(QFile::encodeName(run).constData(), 0700);
                                            return run;
                                        },
                                        true}));

TEST(InstanceChannel, NoSafePlaceAtAllIsAnErrorNotAnotherUsersFolder)
{
    if (!CanActAsOtherUser()) GTEST_SKIP() << "needs root and setpriv";
    ScratchDir scratch;
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0711), 0);
    const QString shared = SharedFolder(scratch.path());
    ASSERT_TRUE(OtherUserMakes(shared + "/run"));
    // This folder is ours but open to all, so the other user can take the name "quillet" in it
    // first. With the runtime directory theirs as well, neither place can be used.
    ASSERT_TRUE(QDir().mkpath(shared + "/cache"));
    ::chmod(QFile::encodeName(shared + "/cache").constData(), 0777);
    ASSERT_TRUE(OtherUserMakes(shared + "/cache/quillet"));
    const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(shared + "/run"));
    const ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(shared + "/cache"));

    EXPECT_THROW(InstanceDirectory(), QuilletError);
}

}  // namespace
