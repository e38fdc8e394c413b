// SPDX-License-Identifier: MIT
#include "ui/ScreenPlace.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

// Finds a window's place by asking the X server, with Qt's own position as the fallback off X11,
// for a window without a handle or hidden, and when the request fails.
bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_connection_t* X11Connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

QPoint ScreenPlace(const QWidget& window)
{
    xcb_connection_t* connection = OnX11() ? X11Connection() : nullptr;
    if (connection == nullptr || window.windowHandle() == nullptr || !window.isVisible())
        return window.pos();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The window's own corner (0, 0), translated to root coordinates, is its place. The caller
    // must free an xcb reply, hence the deleter.
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> reply(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, screen->root, 0, 0), nullptr),
        &free);
    if (!reply) return window.pos();
    return {reply->dst_x, reply->dst_y};
}
