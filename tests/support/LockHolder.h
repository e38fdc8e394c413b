// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <QString>

// An InstanceLock held by a child process of the test's own, as a running
// window or follower holds it, until release() or the end of this object
// kills the child.
class LockHolder {
public:
    LockHolder(const QString& directory, const QString& name);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the child took the lock.
    bool holds() const { return child_ > 0; }
    // Kills the child and waits for its end, which frees the lock.
    void release();

private:
    pid_t child_ = -1;
};
