// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// "Keep Date Current": the follower (quillet-render --follow) starts with
// every graphical session through an XDG autostart entry, which needs no
// systemd; the desktops that run no such entries are told the line to add
// (FollowerAutostartHint). The entry names the program by
// its full path and as TryExec, so a program removed later is not started.
// A user who turned it off is remembered, so a later Save & Close does not
// turn it on again.
class FollowerAutostart {
public:
    // The user's own: under $XDG_CONFIG_HOME (default ~/.config).
    FollowerAutostart();
    // Under another configuration folder, for tests.
    explicit FollowerAutostart(const QString& configHome);

    // autostart/quillet-follow.desktop in the configuration folder.
    QString entryPath() const { return entryPath_; }

    bool on() const;
    // Whether the user turned it off (and has not turned it on since).
    bool refused() const;

    // Writes the entry starting `renderProgram` (a full path). Throws
    // QuilletError "Cannot create file …" when it cannot be written.
    void turnOn(const QString& renderProgram) const;
    // Removes the entry and remembers the choice. Throws QuilletError when
    // the entry cannot be removed.
    void turnOff() const;

private:
    QString entryPath_;
    QString refusalPath_;
};

// The entry's text for `renderProgram`.
QByteArray FollowerAutostartEntry(const QString& renderProgram);

// Why the follower at `renderProgram` must not be set up or run, as the
// updater's rule has it (IsTrustedProgram): someone else could have put it
// there. Empty when it may.
QString FollowerDistrust(const QString& renderProgram);
// Throws QuilletError with FollowerDistrust's text when it is not empty.
void RequireTrustedFollower(const QString& renderProgram);

// What to add where the desktop of the session `environment` runs no XDG
// autostart entries: the line for sway's config, or for openbox's autostart
// script when openbox runs without python3-xdg, which it runs the entries
// with (`xdgAutostartRunner`). Empty where the entry does its job.
QString FollowerAutostartHint(const QProcessEnvironment& environment, const QString& renderProgram);
QString FollowerAutostartHint(const QProcessEnvironment& environment, const QString& renderProgram,
                              bool xdgAutostartRunner);
