// SPDX-License-Identifier: MIT
#include "app/follow/X11MonitorWatch.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <cstdlib>

#include "desktop/DesktopFailure.h"
#include "desktop/XcbConnection.h"
#include "util/QuilletError.h"

// Follows the monitors of an X11 display through events on its root window. Construction connects,
// selects the events and then puts a notifier on the connection's descriptor; each wake empties
// the event queue and raises at most one signal, either for a change or for the session's end.
X11MonitorWatch::X11MonitorWatch(const QString& display)
{
    try {
        select(display);
    } catch (const DesktopFailure& failure) {
        throw QuilletError(failure.cause());
    }
    notifier_ =
        new QSocketNotifier(xcb_get_file_descriptor(x_->get()), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11MonitorWatch::readEvents);
}

void X11MonitorWatch::select(const QString& display)
{
    x_ = std::make_unique<XcbConnection>(display);
    xcb_connection_t* c = x_->get();
    // The reply belongs to the connection's cache and must not be freed.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr == nullptr || !randr->present)
        throw QuilletError(QStringLiteral("the X server %1 has no RandR").arg(display));
    randrFirstEvent_ = randr->first_event;
    resourceManager_ = x_->atom("RESOURCE_MANAGER");
    const xcb_window_t root = x_->screen()->root;
    xcb_randr_select_input(c, root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
    // A monitor set by hand (xrandr --setmonitor) only reconfigures the root.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
    x_->sync();
}

// Deleted before x_ goes; left to QObject as a child, it would outlive the connection whose
// descriptor it watches.
X11MonitorWatch::~X11MonitorWatch() { delete notifier_; }

void X11MonitorWatch::readEvents()
{
    xcb_connection_t* c = x_->get();
    bool changed = false;
    // Read until nothing is left: xcb may have queued several events from one read, and those no
    // longer make the descriptor readable.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        // The top bit only marks events sent by another client.
        const unsigned int type = event->response_type & 0x7f;
        if (type == randrFirstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
            type == randrFirstEvent_ + XCB_RANDR_NOTIFY || type == XCB_CONFIGURE_NOTIFY)
            changed = true;
        else if (type == XCB_PROPERTY_NOTIFY &&
                 reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == resourceManager_)
            changed = true;
        std::free(event);
    }
    // The poll gives null for a broken connection as well as for an empty queue. The notifier is
    // turned off because a closed descriptor stays readable and would fire without end.
    if (xcb_connection_has_error(c)) {
        notifier_->setEnabled(false);
        Q_EMIT sessionEnded();
        return;
    }
    if (changed) Q_EMIT monitorsMayHaveChanged();
}
