// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether the desktop of the session `environment` shows a wallpaper of
// Quillet's, whose picture is `outputPath` or a copy beside it. The bare
// X11 root and sway keep no wallpaper across a login: after one the root
// has no background pixmap, and sway started after the picture was
// written. Every other desktop keeps the one it was given in its own
// settings, so it shows it.
bool DesktopShowsOutput(const QProcessEnvironment& environment, const QString& outputPath);
