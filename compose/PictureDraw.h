#pragma once

#include <QImage>
#include <QString>
#include <memory>

// Decodes the picture file by the extension rule (".bmp" in any letter case:
// Windows bitmap; anything else: JPEG at full size), places it with
// PlacePicture and draws it stretched into its rectangle on `canvas`
// (1024 x 768, QImage::Format_RGB32), clipped to the canvas.
// JPEG pictures are streamed row by row through an area-averaging shrink, so
// the whole decoded picture is never held in memory.
// Throws QuilletError: "Cannot open file %s", "Bitmap image is not valid",
// "JPEG error #%d".
void DrawPictureFile(const QString& path, QImage& canvas);

// Draws the picture file onto a fresh black canvas on a second thread, so
// that start-up work (the application object, fonts, the note) can run while
// the picture is decoded. Needs no application object.
class PictureDrawing {
public:
    explicit PictureDrawing(const QString& path);
    ~PictureDrawing();  // waits for the drawing; an error not taken is dropped
    PictureDrawing(const PictureDrawing&) = delete;
    PictureDrawing& operator=(const PictureDrawing&) = delete;

    // Waits for the drawing and returns the canvas (1024 x 768,
    // Format_RGB32, the picture drawn on black), or throws its error as
    // DrawPictureFile would. Call at most once.
    QImage Take();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};
