// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "persist/WallSettings.h"

class WindowServices;

// What "Save & Close" takes from the window: the working state its controls
// hold, the note box's display lines, and where the program lives.
struct SaveAndCloseInputs {
    WallSettings settings;
    QStringList noteLines;
    QDate today;
    QString appPath;  // where the output picture goes
    // The folder automation's run: a script's act, not the user's yes to
    // the follower.
    bool unattended = false;
};

// "Save & Close" up to the window's close, with no window: the wallpaper
// composed from the inputs and set on the desktop, then, unless the run is
// unattended, `setUpFollower` ("Keep Date Current" after a save). Throws when
// the wallpaper was not set, in words that tell the user what to do next;
// the window then stays open. Once the wallpaper is set, a failure to set up
// the follower does not stop the close: it is returned for the window to show.
std::optional<QString> RunSaveAndClose(const SaveAndCloseInputs& inputs, WindowServices& services,
                                       const std::function<void()>& setUpFollower);
