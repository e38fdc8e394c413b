// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Loads a picture for showing in a preview box of `box` pixels, stretched to
// fill it. The reader is the one the wallpaper uses (PictureKindOf), so a
// picture the preview shows is one the wallpaper draws, and a picture the
// wallpaper refuses fails here with the same error.
// Throws QuilletError: "Unknown picture file extension (.%s)" for content no
// reader knows under a name that is neither a bitmap's nor a JPEG's, and
// otherwise the wallpaper's own errors (see DrawPictureFile).
// Needs the application object, on its thread.
QImage LoadPreviewPicture(const QString& path, const QSize& box);
