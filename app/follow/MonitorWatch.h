// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <memory>

// Tells when the session's monitors may have changed (added, removed,
// resized, rescaled) and when the session's display has gone. Each session
// kind has its own source: RandR and the X resources on X11, output events on
// sway's socket, Qt's screens on any other Wayland desktop.
class MonitorWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void monitorsMayHaveChanged();
    // The display connection is gone: the graphical session has ended.
    void sessionEnded();
};

enum class SessionDisplay {
    None,    // no display to follow
    X11,     // DISPLAY, no Wayland
    Sway,    // SWAYSOCK
    Wayland  // another Wayland compositor: only Qt's own platform can tell
};

SessionDisplay SessionDisplayOf(const QProcessEnvironment& environment);

// The watch for the session; Wayland needs a QGuiApplication on the session's
// platform to exist first. Throws QuilletError when the display cannot be
// reached.
std::unique_ptr<MonitorWatch> WatchMonitors(SessionDisplay display,
                                            const QProcessEnvironment& environment);
