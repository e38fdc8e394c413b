// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

// An exclusive lock on a folder, held for as long as the object lives: the
// processes that take it for the same folder go one at a time. A holder
// that ends in any way, killed included, frees it. The lock is a file of
// the user's alone (mode 0600) in $XDG_RUNTIME_DIR/quillet/, or
// $XDG_CACHE_HOME/quillet/ when the runtime folder is not the user's own,
// named after the folder's resolved path: another user can neither hold it
// nor remove it, the folder itself is never locked.
class FolderLock {
public:
    // Waits for the lock on `folder`, at most `timeoutMs`; throws QuilletError
    // when it is still held then, "Cannot create file %s" when the lock file
    // cannot be opened. A folder that cannot be resolved (missing, not a
    // folder) is not locked: nothing can be written there either, and the
    // write says so.
    explicit FolderLock(const QString& folder, int timeoutMs = 120000);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// While one lives, a FolderLock that has to wait on this thread calls
// `whileWaiting` between its tries: a window keeps itself painted with it.
class FolderLockWait {
public:
    explicit FolderLockWait(std::function<void()> whileWaiting);
    ~FolderLockWait();
    FolderLockWait(const FolderLockWait&) = delete;
    FolderLockWait& operator=(const FolderLockWait&) = delete;

    // What the innermost one on this thread asks; nothing when there is none.
    static void RunWhileWaiting();

private:
    std::function<void()> whileWaiting_;
    FolderLockWait* outer_;
};
