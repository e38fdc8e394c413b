// SPDX-License-Identifier: MIT
#include "support/LockHolder.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "app/instance/InstanceLock.h"

// Forks a child that takes the lock, reports one byte through a pipe and then sleeps, so the lock
// stays held by another process. The constructor returns only once the answer is in, the child has
// ended or 20 seconds have passed.
LockHolder::LockHolder(const QString& directory, const QString& name)
{
    int ready[2];
    if (::pipe(ready) != 0) return;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    if (child == 0) {
        ::close(ready[0]);
        // Whatever happens here must not return into the test's own code.
        try {
            const std::optional<InstanceLock> lock = InstanceLock::TryTake(directory, name);
            const char answer = lock ? 1 : 0;
            if (::write(ready[1], &answer, 1) == 1 && lock)
                for (;;) ::pause();
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char answer = 0;
    pollfd wait = {ready[0], POLLIN, 0};
    // If the child ends without answering, the pipe closes and the read returns 0, which counts as
    // not taken.
    const bool taken = ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &answer, 1) == 1 && answer;
    ::close(ready[0]);
    child_ = child;
    if (!taken) release();
}

LockHolder::~LockHolder() { release(); }

void LockHolder::release()
{
    // Makes a second call harmless, and kill with -1 would signal every process it may reach.
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
}
