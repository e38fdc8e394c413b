// SPDX-License-Identifier: MIT
#include "desktop/ShowDesktop.h"

#include <QGuiApplication>
#include <cstdint>

#include "desktop/DesktopFailure.h"
#include "desktop/XcbConnection.h"

namespace {

// Whether the window manager lists `atom` in the root window's _NET_SUPPORTED.
bool Supported(XcbConnection& x, xcb_atom_t atom)
{
    const xcb_window_t root = x.screen()->root;
    // Reads from the start of the property and at most 4096 32-bit units, so an atom listed after
    // the first 4096 would not be seen.
    const auto reply = x.reply<xcb_get_property_reply_t>(
        xcb_get_property(x.get(), 0, root, x.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096)
            .sequence);
    // A null reply means the server answered with an error; a property that is not set comes back
    // with format 0. Both count as not supported.
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 40 bytes hold 10 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == atom) return true;
    return false;
}

}  // namespace

namespace {

// Asks the window manager to enter (1) or leave (0) the show-desktop mode.
bool SendShowingDesktop(std::uint32_t showing)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return false;
    try {
        XcbConnection x(qEnvironmentVariable("DISPLAY"));
        const xcb_window_t root = x.screen()->root;
        const xcb_atom_t atom = x.atom("_NET_SHOWING_DESKTOP");
        if (!Supported(x, atom)) return false;

        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = root;
        event.type = atom;
        event.data.data32[0] = showing;
        // Sent to the root window with the two substructure masks, the event reaches the client
        // that selected them there, which is the window manager.
        xcb_send_event(x.get(), 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        // The event has no reply of its own. This round trip makes the server handle it before the
        // connection closes, and turns a refusal into the exception caught below.
        x.sync();
        return true;
    } catch (const DesktopFailure&) {
        // The window manager cannot be asked; the caller does without.
        return false;
    }
}

}  // namespace

bool RequestShowDesktop() { return SendShowingDesktop(1); }

void LeaveShowDesktop() { SendShowingDesktop(0); }
