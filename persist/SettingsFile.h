// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "persist/WallSettings.h"

// Reads the settings file the way the window applies it at start-up: every
// key of SettingsKeys by its rule onto `current`, a missing one giving its
// default (style keys only add to the font's styles `current` has). The
// height then follows the size at `pixelsPerInch`. A missing or unreadable
// file gives every default; nothing is reported.
WallSettings LoadIni(const QString& iniPath, const WallSettings& current, int pixelsPerInch);

// Writes every key in the fixed order, all in one atomic replacement of the
// file; throws QuilletError "Unable to write to %s" when it cannot be written
// (the file is then left as it was).
void SaveIni(const QString& iniPath, const WallSettings& settings);
