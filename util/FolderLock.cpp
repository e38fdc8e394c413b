// SPDX-License-Identifier: MIT
#include "util/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <utility>

#include "util/QuilletError.h"

namespace {

constexpr int PollMs = 20;

thread_local FolderLockWait* innermostWait = nullptr;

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
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Polled rather than waited for: a holder that never lets go (another
    // user's process can lock a folder it may read) costs a message, not
    // the program.
    const QDeadlineTimer deadline(timeoutMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
            ::close(fd_);
            fd_ = -1;
            throw QuilletError(
                QStringLiteral("Another save is still writing the wallpaper in %1; try again "
                               "when it is done")
                    .arg(folder));
        }
        FolderLockWait::RunWhileWaiting();
        QThread::msleep(PollMs);
    }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0) ::close(fd_);
}
