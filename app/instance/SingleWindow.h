// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

#include "app/instance/InstanceLock.h"

// Decides whether a plain start of the window program opens the window: it
// does when it holds the window lock, which it then keeps for the window's
// life. While another process holds it, the start asks the running window to
// come to the front and ends once one did; a window still starting, or one
// closing, is waited for. Returns the lock, or nothing when a running window
// took the start over. Throws QuilletError when the holder neither answers
// nor ends within `timeoutMs`.
std::optional<InstanceLock> TakeWindowOrHandOver(const QString& instanceDirectory,
                                                 int timeoutMs = 30000);
