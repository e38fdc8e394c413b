// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// When the connection to the display server breaks (the X server or the
// Wayland compositor died, the session was killed), Qt ends the program on
// the spot, with no quit request and no closed window. While one lives,
// `lastSave` runs first, once: Qt's warning about the broken connection and
// an exit() that comes while the window is still open both call it.
class DisplayLoss {
public:
    explicit DisplayLoss(std::function<void()> lastSave);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
};
