// SPDX-License-Identifier: MIT
#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <memory>

// Replies and errors from xcb are malloc()ed.
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

// One connection to the X server named by a DISPLAY value, with every wait
// for the server bounded by DesktopCallTimeoutMs(). Throws DesktopFailure.
class XcbConnection {
public:
    explicit XcbConnection(const QString& display);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }

    // The reply to request `sequence`; nullptr when the server answered with
    // an error. Throws when the server does not answer in time.
    template <typename Reply>
    XcbPtr<Reply> reply(unsigned int sequence)
    {
        return XcbPtr<Reply>(static_cast<Reply*>(waitForReply(sequence)));
    }

    xcb_atom_t atom(const char* name);

    // A round trip: afterwards the server has handled every earlier request.
    // Throws when one of them failed, except a request numbered `tolerated`.
    void sync(unsigned int tolerated = 0);

private:
    void* waitForReply(unsigned int sequence);

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
};
