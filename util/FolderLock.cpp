// SPDX-License-Identifier: MIT
#include "util/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <utility>

#include "util/FileErrors.h"
#include "util/QuilletError.h"

namespace {

constexpr int PollMs = 20;

thread_local FolderLockWait* innermostWait = nullptr;

bool IsOwnPrivateFolder(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// `path`, created for the user alone when missing, if it is a folder of the
// user's that no one else may write to.
bool PrivateFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) return false;
    return IsOwnPrivateFolder(path);
}

// Where the locks live: a folder no one else may write to, holding lock
// files no one else may open, so no one else can hold, replace or remove
// one. The runtime folder when it is the user's own (su and sudo keep
// another user's), else the cache folder.
QString LockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsOwnPrivateFolder(runtime)) {
        const QString folder = QDir(runtime).filePath(QStringLiteral("quillet"));
        if (PrivateFolder(folder)) return folder;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!QDir::isAbsolutePath(cache) || !QDir().mkpath(cache)) return {};
    const QString folder = QDir(cache).filePath(QStringLiteral("quillet"));
    return PrivateFolder(folder) ? folder : QString();
}

// The lock file of an output folder, named after its resolved path, so
// every spelling of one folder shares one lock.
QString LockFileOf(const QString& folder)
{
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isDir()) return {};
    const QString locks = LockFolder();
    if (locks.isEmpty()) return {};
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(resolved), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return QDir(locks).filePath(QStringLiteral("save-%1.lock").arg(QLatin1String(key)));
}

QString StillWriting(const QString& folder)
{
    return QStringLiteral(
               "Another save is still writing the wallpaper in %1; try again when it "
               "is done")
        .arg(folder);
}

}  // namespace

FolderLockWait::FolderLockWait(std::function<void()> whileWaiting)
    : whileWaiting_(std::move(whileWaiting)), outer_(innermostWait)
{
    innermostWait = this;
}

FolderLockWait::~FolderLockWait() { innermostWait = outer_; }

void FolderLockWait::RunWhileWaiting()
{
    if (innermostWait != nullptr && innermostWait->whileWaiting_) innermostWait->whileWaiting_();
}

FolderLock::FolderLock(const QString& folder, int timeoutMs)
{
    const QString lockFile = LockFileOf(folder);
    // Nothing can be written in a folder that cannot be resolved, and the
    // write says so; with no private place for locks, saves go without one
    // rather than not at all.
    if (lockFile.isEmpty()) return;
    fd_ = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                 0600);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        throw QuilletError(CannotCreateFile(lockFile));
    }
    // Polled rather than waited for: a holder that never lets go (a save
    // stuck on a hung network folder) costs a message, not the program.
    const QDeadlineTimer deadline(timeoutMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
            ::close(fd_);
            fd_ = -1;
            throw QuilletError(StillWriting(folder));
        }
        FolderLockWait::RunWhileWaiting();
        QThread::msleep(PollMs);
    }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0) ::close(fd_);
}
