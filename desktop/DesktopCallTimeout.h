// SPDX-License-Identifier: MIT
#pragma once

// The longest any single call to a desktop may take (a D-Bus call, a request
// on sway's socket, a wait for the X server, a desktop program run to hand
// over the picture): desktops answer in milliseconds, so a slow one is a hung
// one. 5 s, unless a ScopedDesktopCallTimeout sets another bound.
int DesktopCallTimeoutMs();

// Sets the bound while it lives, so that a test of a desktop that never
// answers need not wait the full 5 s.
class ScopedDesktopCallTimeout {
public:
    explicit ScopedDesktopCallTimeout(int timeoutMs);
    ~ScopedDesktopCallTimeout();
    ScopedDesktopCallTimeout(const ScopedDesktopCallTimeout&) = delete;
    ScopedDesktopCallTimeout& operator=(const ScopedDesktopCallTimeout&) = delete;

private:
    int previous_;
};
