// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include "desktop/WallpaperTarget.h"

// The command `output * bg PATH MODE #000000` for a picture at `path`. sway
// splits and reads the command, replaces its variables and then expands the
// path like a shell word; the path is escaped so that it comes out of all of
// these as it went in: no file name can add a command or expand to something
// else. Style 3 gives "fill", -1 "stretch". Throws DesktopFailure for a path with a
// line break, which sway's IPC cannot carry.
QByteArray SwayBackgroundCommand(const QString& path, int style);

// Sends the commands over the i3-ipc socket in $SWAYSOCK (RUN_COMMAND) and
// checks every result of the reply. Throws DesktopFailure.
void ApplySwayWallpaper(const WallpaperTarget& target);
