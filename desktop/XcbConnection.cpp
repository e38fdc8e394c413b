// SPDX-License-Identifier: MIT
#include "desktop/XcbConnection.h"

#include <poll.h>
#include <xcb/xcbext.h>

#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "desktop/DesktopCallTimeout.h"
#include "desktop/DesktopFailure.h"

namespace {

// xcb_connect() waits for the server's greeting without a time limit, so it
// runs on a thread of its own. A server that never answers costs that thread
// and its socket, which is better than a hung program.
xcb_connection_t* ConnectWithin(const QByteArray& display, int* screenNumber)
{
    // Shared by the waiting caller and the connecting thread; the mutex guards every field. Only
    // one of `done` and `abandoned` gets set, and that decides who owns the connection.
    struct Attempt {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        xcb_connection_t* connection = nullptr;
        int screen = 0;
    };
    // Shared ownership, because the thread may outlive this call after a timeout, and the caller
    // may still read the result after the thread has ended.
    const auto attempt = std::make_shared<Attempt>();
    // The display name is captured by value, so its bytes remain valid even when the caller has
    // given up and returned.
    std::thread([attempt, display] {
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(display.constData(), &screen);
        // Locked only after xcb_connect() has returned; holding the mutex during it would keep the
        // caller from timing out.
        const std::lock_guard<std::mutex> lock(attempt->mutex);
        if (attempt->abandoned) {
            xcb_disconnect(connection);
            return;
        }
        attempt->connection = connection;
        attempt->screen = screen;
        attempt->done = true;
        attempt->finished.notify_one();
    }).detach();

    std::unique_lock<std::mutex> lock(attempt->mutex);
    // The predicate covers a thread that finished before the wait began, as well as spurious
    // wake-ups.
    if (!attempt->finished.wait_for(lock, std::chrono::milliseconds(DesktopCallTimeoutMs()),
                                    [&attempt] { return attempt->done; })) {
        // Set with the mutex held again, so the thread either sees it and disconnects, or had
        // already set `done` in time.
        attempt->abandoned = true;
        return nullptr;
    }
    *screenNumber = attempt->screen;
    return attempt->connection;
}

}  // namespace

XcbConnection::XcbConnection(const QString& display)
{
    int screenNumber = 0;
    connection_ = ConnectWithin(display.toLocal8Bit(), &screenNumber);
    // Null means only the timeout: xcb_connect() reports failure through a connection object in an
    // error state, which still has to be released.
    if (!connection_)
        throw DesktopFailure(QStringLiteral("the X display %1 did not answer").arg(display));
    if (xcb_connection_has_error(connection_)) {
        // The destructor does not run when a constructor throws, so each failure from here on
        // disconnects by itself.
        xcb_disconnect(connection_);
        throw DesktopFailure(QStringLiteral("the X display %1 cannot be reached").arg(display));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps to the screen named in the display: ":0.1" gives number 1 and so one step. Running out
    // of screens leaves `rem` at 0.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection_);
        throw DesktopFailure(
            QStringLiteral("the X display %1 has no screen %2").arg(display).arg(screenNumber));
    }
    // Points into the setup data owned by the connection, so it is valid only as long as this
    // object.
    screen_ = screens.data;
}

XcbConnection::~XcbConnection() { xcb_disconnect(connection_); }

void* XcbConnection::waitForReply(unsigned int sequence)
{
    // Polling does not send buffered requests; without the flush the wait could run out on a
    // request the server never got.
    xcb_flush(connection_);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Returns non-zero for a reply, an error and a broken connection alike. An error leaves
        // `reply` null, which callers get as the answer; a broken connection is told apart below.
        if (xcb_poll_for_reply(connection_, sequence, &reply, &error)) {
            std::free(error);
            if (xcb_connection_has_error(connection_))
                throw DesktopFailure(QStringLiteral("the X server closed the connection"));
            return reply;
        }
        // Worked out anew each turn, since events or other replies can wake the poll early; the
        // limit covers the whole wait, not one turn.
        const qint64 left = DesktopCallTimeoutMs() - clock.elapsed();
        if (left <= 0) throw DesktopFailure(QStringLiteral("the X server did not answer"));
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
    }
}

xcb_atom_t XcbConnection::atom(const char* name)
{
    // The 0 has the server create an atom it does not know yet, so an unused name gives a valid
    // atom rather than none.
    const auto cookie =
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const auto answer = reply<xcb_intern_atom_reply_t>(cookie.sequence);
    if (!answer)
        throw DesktopFailure(
            QStringLiteral("the X server refused the atom %1").arg(QLatin1String(name)));
    return answer->atom;
}

void XcbConnection::sync(unsigned int tolerated)
{
    // Any request with a reply would do; the server handles a connection's requests in order, so
    // this answer comes after all earlier ones.
    const auto cookie = xcb_get_input_focus(connection_);
    reply<xcb_get_input_focus_reply_t>(cookie.sequence);
    // Requests without a reply report their errors as events.
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        // Type 0 marks an error. Other events are dropped here, so this connection cannot also be
        // used to listen for them.
        if (event->response_type != 0) continue;
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event.get());
        // Compared in 16 bits, as the error's `sequence` holds only the low part of the number:
        // request 65541 is reported as 5.
        if (tolerated != 0 && error->sequence == (tolerated & 0xffff)) continue;
        throw DesktopFailure(QStringLiteral("the X server refused request %1 (error %2)")
                                 .arg(error->major_code)
                                 .arg(error->error_code));
    }
}
