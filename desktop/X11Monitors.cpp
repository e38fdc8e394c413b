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
        // A monitor set up by hand (xrandr --setmonitor) has a name of its
        // own, but GTK desktops know it by its first output's name.
        struct NameRequest {
            unsigned int sequence;
            bool output;
        };
        std::vector<NameRequest> nameRequests;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            if (xcb_randr_monitor_info_outputs_length(it.data) > 0)
                nameRequests.push_back(
                    {xcb_randr_get_output_info(x.get(), xcb_randr_monitor_info_outputs(it.data)[0],
                                               XCB_CURRENT_TIME)
                         .sequence,
                     true});
            else
                nameRequests.push_back({xcb_get_atom_name(x.get(), it.data->name).sequence, false});
        }
        QStringList names;
        for (const NameRequest& request : nameRequests) {
            if (request.output) {
                const auto output = x.reply<xcb_randr_get_output_info_reply_t>(request.sequence);
                if (output)
                    names << QString::fromUtf8(
                        reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get())),
                        xcb_randr_get_output_info_name_length(output.get()));
                continue;
            }
            const auto name = x.reply<xcb_get_atom_name_reply_t>(request.sequence);
            if (name)
                names << QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                           xcb_get_atom_name_name_length(name.get()));
        }
        names.removeDuplicates();
        return names;
    } catch (const DesktopFailure&) {
        return {};
    }
}
