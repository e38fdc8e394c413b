// SPDX-License-Identifier: MIT
#include "desktop/SaveWallpaper.h"

#include <utility>

#include "compose/ScreenPicture.h"
#include "desktop/MonitorLimits.h"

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
    if (desktop != nullptr) desktop->writeDesktopValues(wallStyleIndex);
    const Monitors monitors = desktop != nullptr && wallStyleIndex == FullScreenDisplay
                                  ? desktop->monitors()
                                  : Monitors{};
    PictureCanvases canvases = picture(CanvasSizesFor(wallStyleIndex, monitors));
    const QString output = DrawNoteAndWrite(canvases.wallpaper, inputs);
    canvases.wallpaper = QImage();
    const MonitorPictures pictures =
        DrawAndWriteScreenPictures(std::move(canvases.covers), monitors, inputs);
    if (desktop != nullptr) desktop->setWallpaper(output, pictures);
    return output;
}
