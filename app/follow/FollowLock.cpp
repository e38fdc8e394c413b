// SPDX-License-Identifier: MIT
#include "app/follow/FollowLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "util/QuilletError.h"

// Opens or creates the lock file and tries once, without waiting, for an exclusive flock. When the
// flock fails, held_ stays false and nothing is thrown; the destructor closes the descriptor,
// which ends the lock.
FollowLock::FollowLock(const QString& path)
{
    // Never through a link another program placed there.
    fd_ = ::open(QFile::encodeName(path).constData(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0)
        throw QuilletError(QStringLiteral("Cannot open file %1: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

FollowLock::~FollowLock() { ::close(fd_); }
