// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

#include "compose/picture/CanvasShrink.h"

// How the JPEG reaches the shrink. Both decode every pixel at full size.
enum class JpegRoute {
    Fastest,  // the planes when they are all at least the drawn size, else pixels
    // Whole pixels, each chroma sample repeated over the pixels it covers:
    // what the planes route averages, for comparing the two.
    PixelsRepeatedChroma,
};

// Decodes the JPEG file row by row into its place on the canvas
// (Format_RGB32), shrunk to fit. Throws QuilletError: "Cannot open file %s",
// "JPEG error #%d" followed by libjpeg's message and the path.
void DrawJpegFile(const QString& path, QImage& canvas, JpegRoute route = JpegRoute::Fastest);

// The same for several canvases at once: the file is decoded once and every
// target gets the picture at its own size.
void DrawJpegFile(const QString& path, const PictureTargets& targets,
                  JpegRoute route = JpegRoute::Fastest);
