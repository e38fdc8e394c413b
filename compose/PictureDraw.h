// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <memory>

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

// Draws the picture file onto a fresh black canvas on a second thread, so
// that start-up work (the application object, fonts, the note) can run while
// the picture is decoded. Needs no application object: only JPEG pictures and
// plain bitmaps, read without any Qt object, get that head start; every other
// picture needs Qt's image readers and is drawn by take() on the caller's
// thread, once the application object exists.
class PictureDrawing {
public:
    explicit PictureDrawing(const QString& path);
    ~PictureDrawing();  // waits for the drawing; an error not taken is dropped
    PictureDrawing(const PictureDrawing&) = delete;
    PictureDrawing& operator=(const PictureDrawing&) = delete;

    // Waits for the drawing and returns the canvas (1024 x 768,
    // Format_RGB32, the picture drawn on black), or throws its error as
    // DrawPictureFile would. Call at most once, after the application object
    // exists, on its thread.
    QImage take();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};
