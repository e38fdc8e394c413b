// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// "Keep Date Current": the follower (quillet-render --follow) starts with
// every graphical session through an XDG autostart entry, which every
// desktop reads and which needs no systemd. The entry names the program by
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
