// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "persist/WallSettings.h"

// Reads the settings file the way the window applies it at start-up: every
// key but "Height", missing ones giving their defaults. `current` supplies the
// state the file is applied onto: style keys that read true add to the note
// font's styles, ones that read false remove nothing. Spin positions are
// taken as signed 16-bit values and held within their ranges; a style index
// outside 0..2 gives -1; the size sets the height at `pixelsPerInch`, and a
// size beyond NoteFontSizeMost points either way reads as the default 9.
// A missing or unreadable file gives every default; nothing is reported.
WallSettings LoadIni(const QString& iniPath, const WallSettings& current, int pixelsPerInch);

// Writes every key in the fixed order, all in one atomic replacement of the
// file; throws QuilletError "Unable to write to %s" when it cannot be written
// (the file is then left as it was).
void SaveIni(const QString& iniPath, const WallSettings& settings);
