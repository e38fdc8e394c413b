// SPDX-License-Identifier: MIT
#include "app/instance/InstanceLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <utility>

#include "util/QuilletError.h"

namespace {

QString LockPath(const QString& directory, const QString& name)
{
    return QDir(directory).filePath(name + QStringLiteral(".lock"));
}

// The lock file stays when its holder ends: removing it would let a start
// that opened the old file and one that created a new one both hold "the"
// lock.
int OpenLockFile(const QString& directory, const QString& name)
{
    const QString path = LockPath(directory, name);
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw QuilletError(QStringLiteral("Cannot open file %1").arg(path));
    return fd;
}

// Locks that belong to the open file, not to the process: a second open in
// the same process conflicts as another process's would, and closing some
// other descriptor of the same file does not drop it.
struct flock WholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::TryTake(const QString& directory, const QString& name)
{
    const int fd = OpenLockFile(directory, name);
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return InstanceLock(fd);
}

bool InstanceLock::IsHeld(const QString& directory, const QString& name)
{
    const int fd = OpenLockFile(directory, name);
    struct flock lock = WholeFile(F_WRLCK);
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0;
    ::close(fd);
    return asked && lock.l_type != F_UNLCK;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0) ::close(fd_);
}
