// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "compose/ComposeWallpaper.h"
#include "compose/Monitor.h"

// What saving asks of the desktop: recording the display style and showing
// the composed picture. The window does both itself; quillet-render hands
// them to its quillet-apply helper.
class DesktopSteps {
public:
    virtual ~DesktopSteps() = default;
    // Records the display style as the desktop values ("TileWallPaper", "WallPaperStyle").
    virtual void writeDesktopValues(int wallStyleIndex) = 0;
    // The desktop's monitors, for the pictures composed per monitor; empty
    // when the window system cannot tell.
    virtual Monitors monitors() { return {}; }
    // Makes the composed picture the desktop wallpaper; where pictures were
    // composed per monitor, each monitor is given its own.
    virtual void setWallpaper(const QString& path, const MonitorPictures& pictures) = 0;
};

// The canvas with the picture drawn on it: drawn there and then
// (DrawnPicture), or taken from a drawing that started earlier.
using PictureCanvas = std::function<QImage()>;

// The wallpaper half of "Save & Close", in its order: the desktop values,
// the composition (picture, note, output file), the wallpaper. Without
// `desktop` it only composes. Returns the output path. An error ends it at
// the failing step: the steps after it do not run.
QString SaveWallpaper(const CompositionInputs& inputs, int wallStyleIndex, DesktopSteps* desktop,
                      const PictureCanvas& picture);
