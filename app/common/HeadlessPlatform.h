// SPDX-License-Identifier: MIT
#pragma once

// Timers, ssh sessions and scripts have no display: there the offscreen
// platform draws the same text without one. Call before the application
// object is made; a platform chosen by the user is left alone.
void UseOffscreenWithoutDisplay();
