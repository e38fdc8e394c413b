// SPDX-License-Identifier: MIT
#include "desktop/DesktopCallTimeout.h"

#include <atomic>

namespace {

// Keeps one process-wide bound in milliseconds, atomic for use across threads; nested scopes must
// end in reverse order to restore it.
std::atomic<int> currentTimeoutMs{5000};

}  // namespace

int DesktopCallTimeoutMs() { return currentTimeoutMs.load(); }

ScopedDesktopCallTimeout::ScopedDesktopCallTimeout(int timeoutMs)
    : previous_(currentTimeoutMs.exchange(timeoutMs))
{
}

ScopedDesktopCallTimeout::~ScopedDesktopCallTimeout() { currentTimeoutMs.store(previous_); }
