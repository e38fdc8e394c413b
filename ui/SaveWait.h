// SPDX-License-Identifier: MIT
#pragma once

#include "util/FolderLock.h"

// While one lives, a save on the window's thread that waits for another
// save to leave the output folder keeps the window painted and shows a busy
// cursor. Clicks, keys, other starts' requests and termination signals wait
// until the save is over, so nothing runs in the middle of it.
class SaveWait {
public:
    SaveWait();
    ~SaveWait();
    SaveWait(const SaveWait&) = delete;
    SaveWait& operator=(const SaveWait&) = delete;

private:
    bool busy_ = false;
    FolderLockWait wait_;
};
