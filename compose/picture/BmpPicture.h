// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

#include "compose/picture/CanvasShrink.h"

// Reads the file as a Windows bitmap, whatever its content, and draws it into
// its place on the canvas (Format_RGB32), shrunk to fit. Layouts other than
// plain 24- and 32-bit rows go through Qt's bitmap reader, which needs the
// application object, on its thread. Throws QuilletError: "Cannot open file
// %s", "Bitmap image is not valid" followed by the path.
void DrawBmpFile(const QString& path, QImage& canvas);

// The same for several canvases at once, the file read once.
void DrawBmpFile(const QString& path, const PictureTargets& targets);
