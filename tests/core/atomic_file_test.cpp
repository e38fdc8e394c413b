// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <functional>
#include <ostream>
#include <stdexcept>

#include "support/FileSizeLimit.h"
#include "support/OtherUser.h"
#include "support/TestFiles.h"
#include "util/AtomicFile.h"

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

mode_t TypeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(Native(path).constData(), &info) != 0) return 0;
    return info.st_mode & S_IFMT;
}

QStringList EntriesOf(const QString& dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t PermissionsOf(const QString& path)
{
    struct stat info {};
    if (::lstat(Native(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// Something already at the target that is not a plain file of its own.
struct PlantedCase {
    const char* what;
    mode_t type;
    // Makes it at `target`; `dir` is the scratch folder for anything it needs.
    // Returns false when this machine does not allow it (a device without root).
    std::function<bool(const QString& target, const QString& dir)> plant;
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.what; }

class PlantedTarget : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedTarget, IsRefusedAndLeftAlone)
{
    const PlantedCase& c = GetParam();
    const ScratchDir dir;
    const QString target = dir.file(QStringLiteral("OutTest.BMP"));
    if (!c.plant(target, dir.path())) GTEST_SKIP() << "cannot make one here";
    const QStringList before =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

    EXPECT_FALSE(WriteFileAtomically(target, QByteArray(4096, 'w')));

    EXPECT_EQ(TypeOf(target), c.type);
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              before)
        << "nothing is left beside it";
    if (c.type == S_IFLNK) {
        EXPECT_EQ(ReadAll(dir.file(QStringLiteral("victim"))), QByteArray("keep"));
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing"))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    NotARegularFile, PlantedTarget,
    ::testing::Values(
        PlantedCase{"named pipe", S_IFIFO,
                    [](const QString& target, const QString&) {
                        return ::mkfifo(Native(target).constData(), 0600) == 0;
                    }},
        PlantedCase{"character device", S_IFCHR,
                    [](const QString& target, const QString&) {
                        // The numbers of the null device.
                        return ::mknod(Native(target).constData(), S_IFCHR | 0666, makedev(1, 3)) ==
                               0;
                    }},
        PlantedCase{"directory", S_IFDIR,
                    [](const QString& target, const QString&) { return QDir().mkdir(target); }},
        PlantedCase{"link to a file", S_IFLNK,
                    [](const QString& target, const QString& dir) {
                        WriteAll(dir + QStringLiteral("/victim"), "keep");
                        return QFile::link(dir + QStringLiteral("/victim"), target);
                    }},
        PlantedCase{"link to nothing yet", S_IFLNK, [](const QString& target, const QString& dir) {
                        WriteAll(dir + QStringLiteral("/victim"), "keep");
                        return QFile::link(dir + QStringLiteral("/missing"), target);
                    }}));

TEST(AtomicFile, ReplacesARegularFileAndKeepsItsPermissions)
{
    const ScratchDir dir;
    const QString target = dir.file(QStringLiteral("project.txt"));
    WriteAll(target, "old");
    ASSERT_EQ(::chmod(Native(target).constData(), 0640), 0);

    ASSERT_TRUE(WriteFileAtomically(target, "new"));

    EXPECT_EQ(ReadAll(target), QByteArray("new"));
    EXPECT_EQ(TypeOf(target), static_cast<mode_t>(S_IFREG));
    EXPECT_EQ(PermissionsOf(target), 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"project.txt"});
}

TEST(AtomicFile, NewFileGetsTheUsualPermissions)
{
    const ScratchDir dir;
    const QString target = dir.file(QStringLiteral("quillet.INI"));
    const mode_t mask = ::umask(022);

    const bool written = WriteFileAtomically(target, "[Form]\r\n");

    ::umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ReadAll(target), QByteArray("[Form]\r\n"));
    EXPECT_EQ(PermissionsOf(target), 0644u);
}

// The user's own words: readable by the user alone when new, tightened when
// others may read them, otherwise kept as the user set them.
TEST(AtomicFile, PrivateFilesAreTheUsersAlone)
{
    const struct {
        const char* what;
        mode_t before;  // 0: no file yet
        mode_t after;
    } cases[] = {
        {"new file", 0, 0600},
        {"readable by everyone", 0644, 0600},
        {"readable by the group", 0640, 0600},
        {"executable by everyone", 0755, 0700},
        {"the user's alone", 0600, 0600},
        {"writable by the group only", 0620, 0620},
    };
    const mode_t mask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir;
        const QString target = dir.file(QStringLiteral("project.txt"));
        if (c.before != 0) {
            WriteAll(target, "old");
            ASSERT_EQ(::chmod(Native(target).constData(), c.before), 0);
        }
        EXPECT_TRUE(WriteFileAtomically(target, "new", FileUse::Private));
        EXPECT_EQ(ReadAll(target), QByteArray("new"));
        EXPECT_EQ(PermissionsOf(target), c.after);
    }
    ::umask(mask);
}

// A note or settings file kept elsewhere (a dotfiles repository) through a
// link the user made is written through it: the file it leads to is
// replaced, beside itself, and the link stays. Links anyone else could have
// made or redirected are refused, the file behind them left alone.
struct LinkCase {
    const char* what;
    // Makes the link at `link` to `target`, in `dir`; false when this
    // machine cannot make it (another user's files need root).
    std::function<bool(const QString& link, const QString& target, const QString& dir)> make;
    bool followed;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.what; }

class PrivateLink : public ::testing::TestWithParam<LinkCase> {};

bool GiveToNobody(const QString& path)
{
    const passwd* nobody = ::getpwnam("nobody");
    return CanActAsOtherUser() && nobody != nullptr &&
           ::lchown(Native(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

TEST_P(PrivateLink, IsFollowedOnlyWhenTheUserMadeIt)
{
    const LinkCase& c = GetParam();
    const ScratchDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("dotfiles")));
    ASSERT_TRUE(QDir().mkpath(dir.file("config")));
    const QString target = dir.file("dotfiles/project.txt");
    WriteAll(target, "old");
    ASSERT_EQ(::chmod(Native(target).constData(), 0600), 0);
    const QString link = dir.file("config/project.txt");
    if (!c.make(link, target, dir.path())) GTEST_SKIP() << "cannot make one here";

    EXPECT_EQ(WriteFileAtomically(link, "new", FileUse::Private), c.followed);

    EXPECT_EQ(TypeOf(link), static_cast<mode_t>(S_IFLNK)) << "the link stays";
    EXPECT_EQ(ReadAll(target), c.followed ? QByteArray("new") : QByteArray("old"));
    EXPECT_EQ(EntriesOf(dir.file("config")), QStringList{"project.txt"});
    EXPECT_EQ(EntriesOf(dir.file("dotfiles")), QStringList{"project.txt"});
    // A file for others to read is never written through a link.
    EXPECT_FALSE(WriteFileAtomically(link, "shared"));
}

INSTANTIATE_TEST_SUITE_P(
    AtomicFile, PrivateLink,
    ::testing::Values(
        LinkCase{"relative link of the user's",
                 [](const QString& link, const QString&, const QString&) {
                     return QFile::link(QStringLiteral("../dotfiles/project.txt"), link);
                 },
                 true},
        LinkCase{"link to a link of the user's",
                 [](const QString& link, const QString& target, const QString& dir) {
                     return QFile::link(target, dir + QStringLiteral("/hop")) &&
                            QFile::link(dir + QStringLiteral("/hop"), link);
                 },
                 true},
        LinkCase{"link in a folder others can write to",
                 [](const QString& link, const QString& target, const QString& dir) {
                     return ::chmod(Native(dir + QStringLiteral("/config")).constData(), 0777) ==
                                0 &&
                            QFile::link(target, link);
                 },
                 false},
        LinkCase{"link to nothing",
                 [](const QString& link, const QString&, const QString& dir) {
                     return QFile::link(dir + QStringLiteral("/dotfiles/missing"), link);
                 },
                 false},
        LinkCase{"link to a folder",
                 [](const QString& link, const QString&, const QString& dir) {
                     return QFile::link(dir + QStringLiteral("/dotfiles"), link);
                 },
                 false},
        LinkCase{"link another user made",
                 [](const QString& link, const QString& target, const QString&) {
                     return QFile::link(target, link) && GiveToNobody(link);
                 },
                 false},
        LinkCase{"link to another user's file",
                 [](const QString& link, const QString& target, const QString&) {
                     return QFile::link(target, link) && GiveToNobody(target);
                 },
                 false}));

// The bytes are on the disk before the rename puts them in place: a crash
// right after the rename never leaves an empty or half file.
TEST(AtomicFile, SyncsTheWrittenFileBeforeTheRename)
{
    const ScratchDir dir;
    const QString target = dir.file(QStringLiteral("project.txt"));
    WriteAll(target, "old");
    QByteArrayList seen;
    {
        const SyncStepForTesting recorded([&](int fd) {
            struct stat info {};
            ::fstat(fd, &info);
            seen << QByteArray::number(static_cast<qint64>(info.st_size)) +
                        " bytes, the file holding " + ReadAll(target);
            return true;
        });
        ASSERT_TRUE(WriteFileAtomically(target, "new"));
        ASSERT_TRUE(WriteFileAtomically(dir.file("quillet.INI"), "[Form]", FileUse::Private));
    }
    EXPECT_EQ(seen,
              (QByteArrayList{"3 bytes, the file holding old", "6 bytes, the file holding new"}));

    // A sync that fails fails the write: the bytes may never land.
    const SyncStepForTesting failing([](int) { return false; });
    EXPECT_FALSE(WriteFileAtomically(target, "newer"));
    EXPECT_EQ(ReadAll(target), QByteArray("new"));
    EXPECT_EQ(EntriesOf(dir.path()), (QStringList{"project.txt", "quillet.INI"}));
}

// A write the file system refuses, here because the file would grow past the
// process's size limit (as on a full disk or an exceeded quota).
struct RefusedWriteCase {
    const char* what;
    rlim_t limit;
    QList<QByteArray> pieces;
};

void PrintTo(const RefusedWriteCase& c, std::ostream* out) { *out << c.what; }

class RefusedWrite : public ::testing::TestWithParam<RefusedWriteCase> {};

TEST_P(RefusedWrite, FailsAndLeavesThePreviousFileAlone)
{
    const RefusedWriteCase& c = GetParam();
    const ScratchDir dir;
    const QString target = dir.file(QStringLiteral("OutTest.BMP"));
    WriteAll(target, "previous");

    bool written = true;
    {
        const ScopedFileSizeLimit limit(c.limit);
        written = c.pieces.size() == 1 ? WriteFileAtomically(target, c.pieces.first())
                                       : WriteFileAtomically(target, [&c](const FileSink& sink) {
                                             for (const QByteArray& piece : c.pieces)
                                                 if (!sink(piece.constData(), piece.size()))
                                                     return false;
                                             return true;
                                         });
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(target), QByteArray("previous"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("OutTest.BMP")});
}

INSTANTIATE_TEST_SUITE_P(
    AtomicFile, RefusedWrite,
    ::testing::Values(RefusedWriteCase{"nothing lands", 0, {"new"}},
                      // The first write lands 4096 bytes, the rest fails.
                      RefusedWriteCase{"part lands", 4096, {QByteArray(10000, 'w')}},
                      RefusedWriteCase{"a later piece fails",
                                       4096,
                                       {QByteArray(3000, 'a'), QByteArray(3000, 'b')}}));

}  // namespace

// Content written in pieces lands whole; a piece that fails leaves the
// previous file as it was and no temporary file behind.
TEST(AtomicFile, PiecesLandWholeOrNotAtAll)
{
    const ScratchDir dir;
    const QString target = dir.file(QStringLiteral("picture.png"));
    WriteAll(target, "previous");
    ASSERT_TRUE(WriteFileAtomically(
        target, [](const FileSink& sink) { return sink("first ", 6) && sink("second", 6); }));
    EXPECT_EQ(ReadAll(target), QByteArray("first second"));

    EXPECT_FALSE(
        WriteFileAtomically(target, [](const FileSink& sink) { return sink("half", 4) && false; }));
    EXPECT_EQ(ReadAll(target), QByteArray("first second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("picture.png")});

    // Work that throws half way (a picture found damaged while its rows are
    // written) leaves nothing behind either.
    EXPECT_THROW(static_cast<void>(WriteFileAtomically(target,
                                                       [](const FileSink& sink) -> bool {
                                                           sink("half", 4);
                                                           throw std::runtime_error("damaged");
                                                       })),
                 std::runtime_error);
    EXPECT_EQ(ReadAll(target), QByteArray("first second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("picture.png")});
}

// Files written side by side, each committed or dropped on its own: a
// dropped one leaves the previous file, and a piece after a failed one
// is refused, so a commit cannot land a file with a hole in it.
TEST(AtomicFile, FilesWrittenSideBySideLandOnlyWhenCommitted)
{
    const ScratchDir dir;
    const QString kept = dir.file(QStringLiteral("screen0.png"));
    const QString dropped = dir.file(QStringLiteral("screen1.png"));
    WriteAll(dropped, "previous");
    {
        AtomicFile first(kept);
        AtomicFile second(dropped);
        ASSERT_TRUE(first.open());
        ASSERT_TRUE(second.open());
        EXPECT_TRUE(first.sink()("one", 3));
        EXPECT_TRUE(second.sink()("two", 3));
        EXPECT_EQ(EntriesOf(dir.path()).size(), 3) << "the previous file and two being written";
        EXPECT_TRUE(first.commit());
    }
    EXPECT_EQ(ReadAll(kept), QByteArray("one"));
    EXPECT_EQ(ReadAll(dropped), QByteArray("previous"));
    EXPECT_EQ(EntriesOf(dir.path()),
              (QStringList{QStringLiteral("screen0.png"), QStringLiteral("screen1.png")}));

    AtomicFile full(dropped);
    ASSERT_TRUE(full.open());
    const ScopedFileSizeLimit limit(2);
    EXPECT_FALSE(full.sink()("three", 5));
    EXPECT_FALSE(full.sink()("", 0)) << "a piece after a failed one";
    EXPECT_FALSE(full.commit());
    EXPECT_EQ(ReadAll(dropped), QByteArray("previous"));
}

// A write killed half way leaves its temporary file; the next write to the
// same file removes it, and nothing else: not a file of the user's that
// merely looks alike, not one another write is still working on, not
// another user's, nothing that is not a regular file.
TEST(AtomicFile, NextWriteRemovesLeftoversOfItsOwnKilledWrites)
{
    const ScratchDir dir;
    const QString target = dir.file(QStringLiteral("project.txt"));
    WriteAll(target, "old");
    const QStringList leftovers = {"project.txt.quillet-17wyyee", "project.txt.quillet-0"};
    for (const QString& name : leftovers) WriteAll(dir.file(name), "half a no");
    const QStringList kept = {
        "project.txt.bak",            // the user's own copy
        "project.txt.quillet-",       // no random tail
        "project.txt.quillet-Ab1",    // not a tail this program makes
        "other.txt.quillet-17wyyee",  // another file's, removed by its own next write
        "project.txt.quillet-busy",   // a write in progress holds it
    };
    for (const QString& name : kept) WriteAll(dir.file(name), "keep");
    ASSERT_TRUE(QDir().mkdir(dir.file("project.txt.quillet-dir")));
    WriteAll(dir.file("victim"), "keep");
    ASSERT_TRUE(QFile::link(dir.file("victim"), dir.file("project.txt.quillet-link")));
    const passwd* nobody = ::getpwnam("nobody");
    const bool otherUser = CanActAsOtherUser() && nobody != nullptr;
    if (otherUser) {
        WriteAll(dir.file("project.txt.quillet-nobody"), "theirs");
        ASSERT_EQ(::chown(Native(dir.file("project.txt.quillet-nobody")).constData(),
                          nobody->pw_uid, nobody->pw_gid),
                  0);
    }
    const int busy = ::open(Native(dir.file("project.txt.quillet-busy")).constData(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    ::close(busy);

    QStringList expected = kept + QStringList{"project.txt", "project.txt.quillet-dir",
                                              "project.txt.quillet-link", "victim"};
    if (otherUser) expected.append("project.txt.quillet-nobody");
    expected.sort();
    EXPECT_EQ(EntriesOf(dir.path()), expected);
    EXPECT_EQ(ReadAll(target), QByteArray("new"));
    EXPECT_EQ(ReadAll(dir.file("victim")), QByteArray("keep"));
}

// A termination signal that comes while the file is being written removes
// the temporary file, leaves the previous file whole, and ends the process
// as the signal does.
TEST(AtomicFile, TerminationSignalDuringAWriteRemovesTheTemporaryFile)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const ScratchDir dir;
        const QString target = dir.file(QStringLiteral("OutTest-screen0.png"));
        WriteAll(target, "previous");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // Started from a shell that ignores the signal (a background job,
            // nohup), the child would inherit that and never end.
            ::signal(signal, SIG_DFL);
            const bool written = WriteFileAtomically(target, [&ready](const FileSink& sink) {
                const bool half = sink("half", 4);
                const char byte = 1;
                if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
                for (;;) ::pause();
                return half;
            });
            ::_exit(written ? 0 : 1);
        }
        ::close(ready[1]);
        pollfd wait = {ready[0], POLLIN, 0};
        const bool writing = ::poll(&wait, 1, 20000) == 1;
        ::close(ready[0]);
        EXPECT_TRUE(writing) << "the write never started";
        if (writing) {
            EXPECT_EQ(EntriesOf(dir.path()).size(), 2) << "a temporary file is written";
        }

        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(EntriesOf(dir.path()), QStringList{"OutTest-screen0.png"});
        EXPECT_EQ(ReadAll(target), QByteArray("previous"));
    }
}
