// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "desktop/FollowerAutostart.h"
#include "desktop/SaveWallpaper.h"

class QWidget;

// Everything the window asks of the system around it: the desktop, the mail
// client, other programs and message boxes. Tests put a recorder in its place
// so no command touches the real desktop or waits in a modal box.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    // The desktop steps of "Save & Close".
    virtual DesktopSteps& desktop() = 0;
    // Minimises every window so the wallpaper shows.
    virtual void showDesktop(QWidget* window) = 0;
    // Hands a "mailto:" link, exactly as given, to the user's mail client,
    // and calls `failed` later if none could open it (no mail program set
    // up, no opener installed).
    virtual void openMailLink(const QString& link, std::function<void()> failed) = 0;
    // Starts a program detached; nothing is reported when it does not start.
    virtual void startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory) = 0;
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // The plain error box.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // The error box of a close whose save failed: true when the user chose
    // to close without saving, false to keep the window open.
    virtual bool askCloseWithoutSaving(QWidget* parent, const QString& text) = 0;
    // Ends the message loop.
    virtual void endProgram() = 0;
    // Where "Keep Date Current" keeps the follower's autostart entry.
    virtual FollowerAutostart followerAutostart() = 0;
};

// The real desktop, mail client, process start and message boxes.
std::unique_ptr<WindowServices> MakeSystemServices();
