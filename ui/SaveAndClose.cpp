// SPDX-License-Identifier: MIT
#include "ui/SaveAndClose.h"

#include "compose/ComposeWallpaper.h"
#include "compose/picture/PictureDraw.h"
#include "desktop/PixelsPerInch.h"
#include "desktop/SaveWallpaper.h"
#include "ui/PictureAdvice.h"
#include "ui/SaveWait.h"
#include "ui/WindowServices.h"
#include "util/QuilletError.h"

// Builds one composition from the inputs, saves the wallpaper from it and then runs the follower's
// set-up. A failed save leaves by exception, a picture's error with advice added, so the set-up
// runs only after a save that returned.
std::optional<QString> RunSaveAndClose(const SaveAndCloseInputs& inputs, WindowServices& services,
                                       const std::function<void()>& setUpFollower)
{
    const CompositionInputs composition =
        CompositionInputsFrom(inputs.settings, inputs.noteLines, inputs.today,
                              OutputPathFor(inputs.appPath), PixelsPerInch());
    WithPictureAdvice([&] {
        // Scoped to the save alone, so a busy cursor is restored before the set-up runs.
        const SaveWait paintedWhileWaiting;
        SaveWallpaper(composition, inputs.settings.styleIndex, &services.desktop(),
                      [&composition](const CanvasSizes& sizes) {
                          return DrawnPictureCanvases(composition.picturePath, sizes);
                      });
    });
    if (inputs.unattended) return std::nullopt;
    return CaughtError(setUpFollower);
}
