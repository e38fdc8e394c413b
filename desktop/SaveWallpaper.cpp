// SPDX-License-Identifier: MIT
#include "desktop/SaveWallpaper.h"

QString SaveWallpaper(const CompositionInputs& inputs, int wallStyleIndex, DesktopSteps* desktop,
                      const PictureCanvas& picture)
{
    if (desktop != nullptr) desktop->writeDesktopValues(wallStyleIndex);
    QImage canvas = picture();
    const QString output = DrawNoteAndWrite(canvas, inputs);
    if (desktop != nullptr) desktop->setWallpaper(output, {});
    return output;
}
