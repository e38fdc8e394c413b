// SPDX-License-Identifier: MIT
#pragma once

// Asks the window manager to show the desktop (every window minimised) with
// the EWMH _NET_SHOWING_DESKTOP request to the root window. Returns false
// when that cannot be asked here: not on X11, or a window manager that does
// not announce the request; the caller then minimises its own window.
bool RequestShowDesktop();

// Leaves the show-desktop mode, so that a window shown again is not kept
// hidden by it: some window managers (openbox) stay in the mode when a
// window of it is mapped or activated.
void LeaveShowDesktop();
