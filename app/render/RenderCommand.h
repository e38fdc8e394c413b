// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "app/render/RenderOptions.h"
#include "compose/ComposeWallpaper.h"
#include "persist/WallSettings.h"

// Composes the wallpaper from Quillet's settings and note, each of which the
// options may replace: settings "quillet.INI", note "project.txt" (the note
// box's design text when that file does not exist), the picture named in the
// settings, output "OutTest.BMP", all in Quillet's program directory
// (GetAppPath). The note is wrapped exactly as the note box wraps it.
// With --apply it first records the settings' display style in the desktop
// values and afterwards sets the output as the desktop wallpaper.
//
// The constructor reads the settings and needs no application object;
// finish() needs the QGuiApplication (fonts, the screen's pixels per inch).
// Both throw QuilletError with the text to show.
class RenderJob {
public:
    explicit RenderJob(const RenderOptions& options);

    // Returns the path written.
    QString finish();

private:
    QString appPath();

    RenderOptions options_;
    QString appPath_;
    WallSettings settings_;
};
