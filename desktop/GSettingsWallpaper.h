// SPDX-License-Identifier: MIT
#pragma once

#include "desktop/WallpaperTarget.h"

// Where a GSettings desktop keeps its wallpaper.
struct GSettingsWallpaperKeys {
    const char* schema;      // "org.gnome.desktop.background"
    const char* pictureKey;  // "picture-uri" or "picture-filename"
    bool takesUri;           // a file:// URI rather than a plain path
};

GSettingsWallpaperKeys GnomeWallpaperKeys();
GSettingsWallpaperKeys CinnamonWallpaperKeys();
GSettingsWallpaperKeys MateWallpaperKeys();

// Writes the picture (and "picture-uri-dark" where the schema has it) and the
// picture options through GIO into the user's settings store, then waits for
// the store to have them. Throws DesktopFailure.
void ApplyGSettingsWallpaper(const GSettingsWallpaperKeys& keys, const WallpaperTarget& target);
