// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include "desktop/WallpaperTarget.h"

// The command `output * bg PATH MODE #000000` for a picture at `path`. sway
// unquotes the path argument and then expands it like a shell word, so the
// path is escaped for both steps: no file name can add a command or expand
// to something else. Style 3 gives "fill", -1 "stretch". Throws DesktopFailure for a
// path with a line break, which sway's IPC cannot carry.
QByteArray SwayBackgroundCommand(const QString& path, int style);

// What sway is told: with pictures composed per monitor, one
// `output NAME bg PATH fill #000000` for each named monitor, joined by "; "
// (the name quoted like the path); otherwise the one command above.
QByteArray SwayBackgroundCommands(const WallpaperTarget& target);

// Sends the commands over the i3-ipc socket in $SWAYSOCK (RUN_COMMAND) and
// checks every result of the reply. Throws DesktopFailure.
void ApplySwayWallpaper(const WallpaperTarget& target);
