// SPDX-License-Identifier: MIT
// The file errors say what could not be done and then why.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "support/TestFiles.h"
#include "util/FileErrors.h"

namespace {

// Checks the texts CannotOpenFile and CannotCreateFile return: a message with the path and, where
// a reason can be found, a line break and the reason. The first test asks both about a table of
// paths set up in a scratch folder. The second mounts a tiny tmpfs and asks about the same target
// again as the space runs out.
TEST(FileErrors, TheMessageComesFirstAndTheSystemsReasonAfterIt)
{
    ScratchDir dir;
    const QString file = dir.file(QStringLiteral("note.txt"));
    WriteAll(file, "words");
    const QString folder = dir.file(QStringLiteral("folder"));
    QDir().mkdir(folder);
    // Opening a pipe to read normally blocks until a writer comes, so looking for the reason that
    // way would hang here.
    const QString pipe = dir.file(QStringLiteral("pipe"));
    ::mkfifo(QFile::encodeName(pipe).constData(), 0600);

    const struct {
        const char* what;
        QString path;
        QString open;    // the reason "Cannot open file" gives
        // Empty for gone.jpg: its folder exists, so only opening it has a reason to fail.
        QString create;  // the reason "Cannot create file" gives
    } cases[] = {
        {"a missing file",
         dir.file(QStringLiteral("gone.jpg")),
         QStringLiteral("No such file or directory"),
         {}},
        {"a missing folder", dir.file(QStringLiteral("gone/holiday.jpg")),
         QStringLiteral("No such file or directory"), QStringLiteral("No such file or directory")},
        {"under a file", file + QStringLiteral("/x.txt"), QStringLiteral("Not a directory"),
         QStringLiteral("Not a directory")},
        {"a folder", folder, QStringLiteral("Is a directory"), QStringLiteral("Is a directory")},
        {"a named pipe", pipe, QStringLiteral("Not a regular file"),
         QStringLiteral("Not a regular file")},
        // Nothing wrong that can be seen: the message alone.
        {"a readable file", file, {}, {}},
    };
    // Without a reason there is no line break either.
    const auto expected = [](const QString& text, const QString& reason) {
        return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CannotOpenFile(c.path),
                  expected(QStringLiteral("Cannot open file ") + c.path, c.open));
        EXPECT_EQ(CannotCreateFile(c.path),
                  expected(QStringLiteral("Cannot create file ") + c.path, c.create));
    }
}

TEST(FileErrors, AFullDiskSaysSo)
{
    ScratchDir dir;
    const QString disk = dir.file(QStringLiteral("disk"));
    QDir().mkdir(disk);
    const QByteArray mountPoint = QFile::encodeName(disk);
    // Mounting needs root, and even root can be denied it, in a container for example; both skip
    // the test.
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small disk cannot be mounted here";
    const QString target = disk + QStringLiteral("/project.txt");
    // Room for a small file, not for a wallpaper.
    EXPECT_EQ(CannotCreateFile(target), QStringLiteral("Cannot create file ") + target);
    // The disk is still empty, but it holds 65,536 bytes at most.
    EXPECT_EQ(CannotCreateFile(target, 2'400'000),
              QStringLiteral("Cannot create file %1\nNo space left on device").arg(target));
    // Filled up.
    QFile fill(disk + QStringLiteral("/fill"));
    ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers, so write alone can succeed with nothing stored; flush brings out the error
    // that ends the loop.
    while (fill.write(block) == block.size() && fill.flush()) {
    }
    // An open file would keep the mount busy and make the umount fail.
    fill.close();
    EXPECT_EQ(CannotCreateFile(target),
              QStringLiteral("Cannot create file %1\nNo space left on device").arg(target));
    ::umount(mountPoint.constData());
}

}  // namespace
