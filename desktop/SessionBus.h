// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcessEnvironment>

#include "desktop/DesktopCallTimeout.h"

// A private connection to the session bus named by an environment
// (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus), closed again when
// this object goes. Throws DesktopFailure when there is no bus to reach.
class SessionBus {
public:
    explicit SessionBus(const QProcessEnvironment& environment);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Calls and waits at most `timeoutMs`; the answer may be an error
    // message (a timeout is one too).
    QDBusMessage send(const QDBusMessage& message, int timeoutMs = DesktopCallTimeoutMs()) const;

    // The same, throwing DesktopFailure naming `what` on any error.
    QDBusMessage call(const QDBusMessage& message, const QString& what,
                      int timeoutMs = DesktopCallTimeoutMs()) const;

private:
    QString name_;
    QDBusConnection connection_;
};
