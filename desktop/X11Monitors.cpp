// SPDX-License-Identifier: MIT
#include "desktop/X11Monitors.h"

#include <xcb/randr.h>

#include <vector>

#include "desktop/DesktopFailure.h"
#include "desktop/XcbConnection.h"

// Lists an X display's monitors through RandR and filters out an entry that merely spans the
// others. The query sends every name request while it walks the monitor list and collects the
// replies afterwards, so the server is not waited for once per monitor before the next request
// goes out. Two vectors, matched by index, tie each request to its monitor. A display that fails
// or does not answer ends in an empty list, not an exception.
Monitors WithoutWholeScreen(const Monitors& monitors)
{
    if (monitors.size() < 2) return monitors;
    Monitors kept;
    for (const Monitor& candidate : monitors) {
        bool containsOthers = true;
        for (const Monitor& other : monitors) {
            // Compared by address, so a monitor is not measured against itself, while a mirrored
            // twin clears the flag and both stay. With 3840x1080 at 0 and two 1920x1080 at 0 and
            // 1920, only the first contains the others and is dropped.
            if (&other != &candidate && (candidate.geometry == other.geometry ||
                                         !candidate.geometry.contains(other.geometry)))
                containsOthers = false;
        }
        if (!containsOthers) kept.push_back(candidate);
    }
    return kept;
}

Monitors X11Monitors(const QString& display)
{
    // xcb would take an empty name as a request for the DISPLAY of this process.
    if (display.isEmpty()) return {};
    try {
        XcbConnection x(display);
        // The final 1 asks for active monitors only.
        const auto cookie = xcb_randr_get_monitors(x.get(), x.screen()->root, 1);
        const auto listed = x.reply<xcb_randr_get_monitors_reply_t>(cookie.sequence);
        if (!listed) return {};
        // A monitor set up by hand (xrandr --setmonitor) has a name of its
        // own, but GTK desktops know it by its first output's name.
        struct NameRequest {
            unsigned int sequence;
            // Tells which reply type the sequence number belongs to: output info when true, an
            // atom name when false.
            bool output;
        };
        Monitors monitors;
        std::vector<NameRequest> nameRequests;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(listed.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            Monitor monitor;
            monitor.geometry = QRect(it.data->x, it.data->y, it.data->width, it.data->height);
            // Skipped before either vector grows, which keeps their indexes in step.
            if (monitor.geometry.isEmpty()) continue;
            monitors.push_back(monitor);
            if (xcb_randr_monitor_info_outputs_length(it.data) > 0)
                nameRequests.push_back(
                    {xcb_randr_get_output_info(x.get(), xcb_randr_monitor_info_outputs(it.data)[0],
                                               XCB_CURRENT_TIME)
                         .sequence,
                     true});
            else
                nameRequests.push_back({xcb_get_atom_name(x.get(), it.data->name).sequence, false});
        }
        for (size_t i = 0; i < monitors.size(); ++i) {
            if (nameRequests[i].output) {
                const auto output =
                    x.reply<xcb_randr_get_output_info_reply_t>(nameRequests[i].sequence);
                // If the server refuses the request, the monitor stays in the list with an empty
                // name.
                if (output)
                    monitors[i].name = QString::fromUtf8(
                        reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get())),
                        xcb_randr_get_output_info_name_length(output.get()));
                continue;
            }
            const auto name = x.reply<xcb_get_atom_name_reply_t>(nameRequests[i].sequence);
            if (name)
                monitors[i].name = QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                                     xcb_get_atom_name_name_length(name.get()));
        }
        return WithoutWholeScreen(monitors);
    } catch (const DesktopFailure&) {
        return {};
    }
}

QStringList X11MonitorNames(const QString& display)
{
    QStringList names;
    for (const Monitor& monitor : X11Monitors(display)) {
        if (!monitor.name.isEmpty()) names << monitor.name;
    }
    // Monitors can share a name, for instance when two of them list the same first output.
    names.removeDuplicates();
    return names;
}
