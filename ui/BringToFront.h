// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Puts `window` before the user: restored when minimised, raised above the
// other windows and given the keyboard focus.
void BringToFront(QWidget& window);
