// SPDX-License-Identifier: MIT
#pragma once

// A real GNOME Shell on mutter's headless backend with one virtual monitor,
// private to one test: its own session bus, settings store (dconf in a
// scratch XDG_CONFIG_HOME) and runtime folder. Everything it started is
// ended with it.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class GnomeSession {
public:
    // What is missing to run GNOME Shell here ("gnome-shell is not installed
    // (package gnome-shell)"), empty when nothing is.
    static QString MissingPiece();

    // One virtual monitor per size, side by side from the left in that order.
    explicit GnomeSession(const QList<QSize>& monitors);
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    // Whether the shell runs and answers on its bus.
    bool started() const { return started_; }
    // What the shell and its bus printed, for a failure message.
    QString log() const;

    // What the monitors show now, all of them side by side, through the
    // shell's own screenshot service; null when it cannot be taken.
    QImage screenshot();

    // Leaves the overview the shell opens on, where the background shows
    // only shrunk and dimmed behind the workspaces; whether it is left.
    bool leaveOverview();

    // The session a program of the user's sees: its bus, its Wayland socket,
    // its settings store, GNOME as the desktop, no X display.
    QProcessEnvironment clientEnvironment() const;

    // `gsettings get SCHEMA KEY` in the session, its output trimmed.
    QString setting(const QString& schema, const QString& key) const;

private:
    bool start(const QList<QSize>& monitors);
    QProcessEnvironment sessionEnvironment() const;
    bool overviewActive() const;
    void stopEverythingStarted();

    QTemporaryDir folder_;
    QProcess bus_;
    QProcess shell_;
    QString busAddress_;
    QString connectionName_;
    bool started_ = false;
    int shots_ = 0;
};
