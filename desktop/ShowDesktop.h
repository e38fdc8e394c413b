// SPDX-License-Identifier: MIT
#pragma once

// Asks the window manager to show the desktop (every window minimised) with
// the EWMH _NET_SHOWING_DESKTOP request to the root window. Returns false
// when that cannot be asked here: not on X11, or a window manager that does
// not announce the request; the caller then minimises its own window.
bool RequestShowDesktop();
