// SPDX-License-Identifier: MIT
#pragma once

// A private desktop session for running a real desktop program: its own
// home and XDG folders, its own X server (Xvfb) and its own session bus, so
// sessions side by side never see each other. Everything started in it is
// ended with it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "../desktop/DesktopPeers.h"
#include "support/VirtualDisplay.h"

class DesktopSession {
public:
    explicit DesktopSession(QSize screen = QSize(1280, 960));
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Empty when the session is up, else what did not start.
    QString failure() const { return failure_; }

    // HOME, XDG_*, DISPLAY and DBUS_SESSION_BUS_ADDRESS of the session, and
    // whatever insert() added.
    QProcessEnvironment environment() const { return environment_; }
    void insert(const QString& name, const QString& value);

    QString display() const { return display_ ? display_->display() : QString(); }
    QString busAddress() const { return busAddress_; }
    QString home() const { return folder_.path() + QStringLiteral("/home"); }
    QString configHome() const { return folder_.path() + QStringLiteral("/config"); }

    // Names a RandR monitor (xrandr --setmonitor) on `output` ("none" for a
    // monitor with no output).
    bool setMonitor(const QString& name, const QRect& area, const QString& output);

    // Starts `program` in the session; its output goes to the session's log.
    QProcess& start(const QString& program, const QStringList& arguments);
    // Runs `program` in the session to its end.
    ProgramRun run(const QString& program, const QStringList& arguments,
                   int timeoutMs = 20000) const;

    // Whether a window of type _NET_WM_WINDOW_TYPE_DESKTOP covering the
    // whole screen is mapped within `timeoutMs`: the desktop program is
    // drawing. `nudge`, when given, runs between the looks: some desktops
    // size their window only on a change of their settings.
    bool waitForDesktopWindow(int timeoutMs, const std::function<void()>& nudge = {}) const;

    // Whether `name` is owned on the session bus within `timeoutMs`.
    bool waitForBusName(const QString& name, int timeoutMs) const;

    // What the programs started here wrote, for failure messages.
    QString log() const;

    // The processes whose environment carries this session's runtime folder
    // or bus address, this test excepted.
    std::vector<int> processes() const;

private:
    void endEverything();

    QTemporaryDir folder_;
    std::unique_ptr<VirtualDisplay> display_;
    QProcessEnvironment environment_;
    QString runtime_;
    QString busAddress_;
    QProcess bus_;
    std::vector<std::unique_ptr<QProcess>> programs_;
    QString failure_;
};
