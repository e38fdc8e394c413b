// SPDX-License-Identifier: MIT
#pragma once

// A real sway compositor on wlroots' headless backend, private to one test:
// its own runtime folder and configuration, software rendering, no input
// devices. sway refuses to run as root, so under root it runs as the other
// user ("nobody"); its swaybg then runs as that user too and can only show
// pictures that user may read. Everything it started is ended with it.

#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class SwaySession {
public:
    // What is missing to run sway here ("sway is not installed (package
    // sway)"), empty when nothing is.
    static QString MissingPiece();

    // Starts sway with one output, HEADLESS-1, of `size`; started() says
    // whether it answers.
    explicit SwaySession(QSize size);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool started() const { return !socket_.isEmpty(); }
    // What sway printed, for a failure message.
    QString log() const;

    // Runs one sway command over its IPC socket; the error text when it
    // failed, empty when it succeeded.
    QString command(const QString& command) const;
    // sway's outputs as `swaymsg -t get_outputs` lists them.
    QJsonArray outputs() const;
    // Adds a headless output of `size` right of the others; its name, empty
    // when sway did not make it.
    QString addOutput(QSize size);

    // What one output shows now (grim), null when it cannot be taken.
    QImage screenshot(const QString& output) const;
    // The picture file swaybg was started with for each output it draws, by
    // output name ("*" for the outputs sway names no picture for).
    QMap<QString, QString> backgroundFiles() const;

    // A program of the user's session sees this: sway's IPC socket, the
    // Wayland socket, no X display, and runtime and settings folders of its
    // own.
    QProcessEnvironment clientEnvironment() const;

private:
    void stopEverythingStarted();

    QTemporaryDir folder_;
    QString runtime_;        // sway's XDG_RUNTIME_DIR
    QString clientRuntime_;  // the clients' XDG_RUNTIME_DIR
    QString clientConfig_;   // the clients' XDG_CONFIG_HOME
    QProcess sway_;
    QString socket_;
    QString wayland_;
};
