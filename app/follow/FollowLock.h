// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// One follower per user: an exclusive lock on a file in the per-user
// instance directory, held until the process ends (the kernel lets go of it
// even when the process is killed). The programs it starts do not inherit it.
class FollowLock {
public:
    // Tries to take the lock at `path`; held() says whether it was had.
    // Throws QuilletError when the file cannot be opened.
    explicit FollowLock(const QString& path);
    ~FollowLock();
    FollowLock(const FollowLock&) = delete;
    FollowLock& operator=(const FollowLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};
