// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>

#include "compose/Monitor.h"

// What a desktop backend is asked to show.
struct WallpaperTarget {
    QString imagePath;  // absolute path of the picture handed over
    int style = -1;     // 0 centre, 1 tile, 2 stretch, 3 fill, -1 keep the desktop's own
    QProcessEnvironment environment;  // the session whose desktop is told
    // Each monitor's own picture, when they were composed per monitor: its
    // file (absolute path) for a desktop told file names, `imagePath` then
    // being the largest monitor's, for a desktop that shows one picture
    // everywhere and for monitors not listed here; its pixels for the bare
    // X11 root.
    MonitorPictures pictures = {};
};
