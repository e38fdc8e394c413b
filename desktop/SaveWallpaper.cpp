// SPDX-License-Identifier: MIT
#include "desktop/SaveWallpaper.h"

#include <QFileInfo>
#include <utility>

#include "compose/ScreenPicture.h"
#include "compose/ScreenPictureFile.h"
#include "desktop/MonitorLimits.h"
#include "util/FolderLock.h"

CanvasSizes CanvasSizesFor(int wallStyleIndex, const Monitors& monitors)
{
    CanvasSizes sizes;
    if (wallStyleIndex != FullScreenDisplay) return sizes;
    CheckMonitorLimits(monitors);
    for (const Monitor& monitor : monitors) sizes.covers.push_back(monitor.geometry.size());
    return sizes;
}

QString SaveWallpaper(const CompositionInputs& inputs, int wallStyleIndex, DesktopSteps* desktop,
                      const PictureCanvas& picture)
{
    // One save at a time per output folder: a save removes the wallpaper
    // copies it did not make, and another one's may be what the desktop was
    // just told to show.
    const FolderLock oneAtATime(QFileInfo(inputs.outputPath).absolutePath());
    if (desktop != nullptr) desktop->writeDesktopValues(wallStyleIndex);
    const Monitors monitors = desktop != nullptr && wallStyleIndex == FullScreenDisplay
                                  ? desktop->monitors()
                                  : Monitors{};
    const CanvasSizes sizes = CanvasSizesFor(wallStyleIndex, monitors);
    QString output;
    MonitorPictures pictures;
    if (desktop != nullptr && desktop->takesMonitorPixels()) {
        // The canvases are moved along, never copied: each one is let go as
        // soon as the desktop has drawn from it.
        PictureCanvases canvases = picture(sizes);
        output = DrawNoteAndWrite(canvases.wallpaper, inputs);
        canvases.wallpaper = QImage();
        pictures = DrawScreenPictures(std::move(canvases.covers), monitors, inputs);
    } else {
        // Monitors' pictures go to their files as they are drawn, given by
        // rows instead of canvases; the wallpaper is written first, they are
        // put in place after it.
        pictures =
            WriteScreenPicturesAsDrawn(monitors, inputs, [&](const std::vector<CanvasRows*>& rows) {
                PictureCanvases canvases = picture(CanvasSizes{sizes.wallpaper, {}, rows});
                output = DrawNoteAndWrite(canvases.wallpaper, inputs);
            });
    }
    if (desktop != nullptr) desktop->setWallpaper(output, std::move(pictures));
    return output;
}
