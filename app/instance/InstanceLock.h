// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

// A lock of one user's, named in the per-user instance directory, held by one
// process at a time for as long as the object lives: whatever the timing of
// two starts, only one of them gets it. It goes when its holder ends in any
// way, a crash and kill -9 included, so a dead holder never keeps it.
//
// The window holds WindowLockName for its whole life; another program that
// must never run twice for a user takes a name of its own, and asks IsHeld
// whether the window is open.
class InstanceLock {
public:
    // Takes the lock `name` in `directory` (the instance directory, which no
    // other user can write to); nothing when another holds it. Throws
    // QuilletError when the lock file cannot be opened.
    static std::optional<InstanceLock> TryTake(const QString& directory, const QString& name);

    // Whether some process holds the lock `name` in `directory` now; it is
    // not taken for asking.
    static bool IsHeld(const QString& directory, const QString& name);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // Gives the lock up.
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

// The lock the window of the quillet program holds.
inline const QString WindowLockName = QStringLiteral("window");
