// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

#include "compose/picture/CanvasShrink.h"

// Decodes the picture file with the reader PictureKindOf decides (".bmp" in
// any letter case: Windows bitmap; JPEG content: JPEG at full size; another
// format Qt's image readers know: that reader; anything else: the JPEG
// decoder, which names the fault), places it with PlacePicture and draws it
// stretched into its rectangle on `canvas` (1024 x 768,
// QImage::Format_RGB32), clipped to the canvas.
// JPEG pictures and plain bitmaps are streamed row by row through an
// area-averaging shrink, so the whole decoded picture is never held in memory.
// Needs the application object, on its thread, unless the picture is a JPEG
// or a plain bitmap.
// Throws QuilletError: "Cannot open file %s", "Bitmap image is not valid",
// "JPEG error #%d", "%FORMAT image is not valid", each but the first followed
// by what helps and the path.
void DrawPictureFile(const QString& path, QImage& canvas);

// The same onto several canvases at once: the file is decoded once and each
// target gets the picture at its own size and placement.
void DrawPictureFile(const QString& path, const PictureTargets& targets);

// The canvases one decode of a picture fills.
struct CanvasSizes {
    bool wallpaper = true;      // the 1024 x 768 wallpaper canvas, placement rules
    std::vector<QSize> covers;  // canvases the picture covers (one per monitor)
    // Canvases the picture covers that are only handed their rows, never
    // held (monitors' pictures encoded as they are drawn).
    std::vector<CanvasRows*> coveredRows = {};
};
struct PictureCanvases {
    QImage wallpaper;            // null when not asked for
    std::vector<QImage> covers;  // in the order of CanvasSizes::covers
};

// Draws the picture file onto fresh black canvases of those sizes in one
// decode, and onto the canvases given by rows; or, where the picture layers
// of the same picture on canvases of the same sizes are kept
// (PictureLayerCache.h), copies them instead of decoding.
PictureCanvases DrawnPictureCanvases(const QString& path, const CanvasSizes& sizes);
