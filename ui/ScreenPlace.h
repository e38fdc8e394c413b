// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

class QWidget;
struct xcb_connection_t;

// Whether the window system is X11, and the application's connection to it
// (null elsewhere).
bool OnX11();
xcb_connection_t* X11Connection();

// Where the top-level `window` stands on the screen. On X11 the server is
// asked: under a window manager that reparents a frameless window into a
// frame of its own (openbox), Qt may hold the window's place inside that
// frame, (0, 0), until the window is first moved.
QPoint ScreenPlace(const QWidget& window);
