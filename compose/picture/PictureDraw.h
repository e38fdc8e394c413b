// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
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
};
struct PictureCanvases {
    QImage wallpaper;            // null when not asked for
    std::vector<QImage> covers;  // in the order of CanvasSizes::covers
};

// Fresh black canvases of those sizes (Format_RGB32).
PictureCanvases NewPictureCanvases(const CanvasSizes& sizes);

// The targets that draw onto those canvases.
PictureTargets TargetsOf(PictureCanvases& canvases);

// Draws the picture file onto fresh black canvases of those sizes in one decode.
PictureCanvases DrawnPictureCanvases(const QString& path, const CanvasSizes& sizes);

// Draws the picture file onto a fresh black canvas on a second thread, so
// that start-up work (the application object, fonts, the note) can run while
// the picture is decoded. Needs no application object: only JPEG pictures and
// plain bitmaps, read without any Qt object, get that head start; every other
// picture needs Qt's image readers and is drawn by take() on the caller's
// thread, once the application object exists.
class PictureDrawing {
public:
    explicit PictureDrawing(const QString& path, CanvasSizes sizes = {});
    ~PictureDrawing();  // waits for the drawing; an error not taken is dropped
    PictureDrawing(const PictureDrawing&) = delete;
    PictureDrawing& operator=(const PictureDrawing&) = delete;

    // Waits for the drawing and returns the canvas (1024 x 768,
    // Format_RGB32, the picture drawn on black), or throws its error as
    // DrawPictureFile would. Call at most once, after the application object
    // exists, on its thread.
    QImage take();
    // The same for every canvas asked for.
    PictureCanvases takeAll();
    // The canvases it draws.
    const CanvasSizes& sizes() const;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};
