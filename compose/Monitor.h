// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

// One monitor of the desktop, as the window system reports it.
struct Monitor {
    QString name;      // the output's name ("HDMI-1", "HEADLESS-1"); empty when unknown
    QRect geometry;    // where it sits on the desktop and its size, in device pixels
    double scale = 1;  // the desktop's device pixel ratio on it: 1, 1.25, 2 …
};

// A wallpaper composed for one monitor at its own size: written to `path`
// for a desktop that is told file names, or kept as `pixels`, with no file,
// for one that is handed the pixels themselves.
struct MonitorPicture {
    Monitor monitor;
    QString path;
    QImage pixels = {};
};

using Monitors = std::vector<Monitor>;
using MonitorPictures = std::vector<MonitorPicture>;
