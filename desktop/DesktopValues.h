// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Our stand-in for the registry key HKEY_CURRENT_USER\Control Panel\Desktop:
// $XDG_CONFIG_HOME/quillet/desktop.ini (default ~/.config/quillet/).
QString DesktopValuesPath();

// Writes "TileWallPaper" = "0", then "WallPaperStyle" = the style index as
// text. Throws "Failed to create key %s" / "Failed to set data for '%s'".
void WriteDesktopValues(int wallStyleIndex);

// The display style recorded by the last WriteDesktopValues, -1 when none.
int ReadDesktopWallpaperStyle();
