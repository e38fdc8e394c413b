// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "compose/ComposeWallpaper.h"
#include "compose/Monitor.h"
#include "compose/picture/PictureDraw.h"

// What saving asks of the desktop: recording the display style and showing
// the composed picture. SessionDesktop does them on the running desktop;
// tests record them instead.
class DesktopSteps {
public:
    virtual ~DesktopSteps() = default;
    // Records the display style as the desktop values ("TileWallPaper", "WallPaperStyle").
    virtual void writeDesktopValues(int wallStyleIndex) = 0;
    // The desktop's monitors, for the pictures composed per monitor; empty
    // when the window system cannot tell.
    virtual Monitors monitors() { return {}; }
    // Whether the desktop is handed the pictures composed per monitor as
    // pixels (MonitorPicture::pixels) rather than as files: none is then
    // encoded or written for it.
    virtual bool takesMonitorPixels() { return false; }
    // Makes the composed picture the desktop wallpaper; where pictures were
    // composed per monitor, each monitor is given its own.
    virtual void setWallpaper(const QString& path, MonitorPictures pictures) = 0;
};

// The canvases of the given sizes with the picture drawn on them in one
// decode, the canvases given by rows included (DrawnPictureCanvases).
using PictureCanvas = std::function<PictureCanvases(const CanvasSizes& sizes)>;

// The canvas sizes a save draws: the wallpaper, and for "Full Screen
// Display" one canvas per monitor at its pixel size. Throws as
// CheckMonitorLimits for monitors beyond what a save composes for.
CanvasSizes CanvasSizesFor(int wallStyleIndex, const Monitors& monitors);

// The wallpaper half of "Save & Close", in its order: the desktop values,
// the composition (picture, note, output file), for "Full Screen Display"
// with known monitors a picture per monitor (written to a file each as the
// decode draws it, ScreenPictureFile.h, and put in place after the output;
// or kept as pixels for a desktop that takes them, ScreenPicture.h), the
// wallpaper. Without `desktop` it only composes the output. Saves to the
// same output folder, in this process or another, take turns. Returns the
// output path. An error ends it at the failing step: the steps after it do
// not run.
QString SaveWallpaper(const CompositionInputs& inputs, int wallStyleIndex, DesktopSteps* desktop,
                      const PictureCanvas& picture);
