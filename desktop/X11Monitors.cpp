// SPDX-License-Identifier: MIT
#include "desktop/X11Monitors.h"

#include <xcb/randr.h>

#include <vector>

#include "desktop/WallpaperTarget.h"
#include "desktop/XcbConnection.h"

QStringList X11MonitorNames(const QString& display)
{
    if (display.isEmpty()) return {};
    try {
        XcbConnection x(display);
        const auto cookie = xcb_randr_get_monitors(x.get(), x.screen()->root, 1);
        const auto monitors = x.reply<xcb_randr_get_monitors_reply_t>(cookie.sequence);
        if (!monitors) return {};
        std::vector<unsigned int> nameRequests;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it))
            nameRequests.push_back(xcb_get_atom_name(x.get(), it.data->name).sequence);
        QStringList names;
        for (const unsigned int request : nameRequests) {
            const auto name = x.reply<xcb_get_atom_name_reply_t>(request);
            if (name)
                names << QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                           xcb_get_atom_name_name_length(name.get()));
        }
        return names;
    } catch (const DesktopFailure&) {
        return {};
    }
}
