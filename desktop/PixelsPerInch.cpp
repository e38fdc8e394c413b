// SPDX-License-Identifier: MIT
#include "desktop/PixelsPerInch.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "desktop/XcbConnection.h"

// Two sources of a logical resolution: Qt's primary screen in this process, and the resource
// property on a given X server's root window. The first falls back to a positive default, while
// the second returns nullopt for a missing or unusable value and leaves the choice to its caller.
int PixelsPerInch()
{
    constexpr int Fallback = 96;
    // The cast is null both without an application object and with a plain QCoreApplication, so
    // primaryScreen() is asked only of a GUI application.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (screen == nullptr) return Fallback;
    const int ppi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return ppi > 0 ? ppi : Fallback;
}

std::optional<int> XftPixelsPerInch(const QString& display)
{
    XcbConnection x(display);
    // The resources xrdb loaded: one "name:\tvalue" a line on the root window.
    constexpr uint32_t MostWords = 1 << 20;
    const auto reply = x.reply<xcb_get_property_reply_t>(
        xcb_get_property(x.get(), 0, x.screen()->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING,
                         0, MostWords)
            .sequence);
    // A property that is not set comes back with format 0.
    if (!reply || reply->format != 8) return std::nullopt;
    const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
    std::optional<int> dpi;
    // Read as Qt's X11 platform reads it: the last "Xft.dpi:\t" line counts.
    static const QByteArray Name = "Xft.dpi:\t";
    for (const QByteArray& line : resources.split('\n')) {
        if (!line.startsWith(Name)) continue;
        bool isNumber = false;
        const int value = line.mid(Name.size()).toInt(&isNumber);
        // A malformed later line keeps the earlier value: 120 then "abc" gives 120, but 120 then 0
        // gives nullopt.
        if (isNumber) dpi = value;
    }
    if (dpi && *dpi <= 0) return std::nullopt;
    return dpi;
}
