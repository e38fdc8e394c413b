#pragma once

#include <QImage>
#include <QString>

// Decodes the picture file by the extension rule (".bmp" in any letter case:
// Windows bitmap; anything else: JPEG at full size), places it with
// PlacePicture and draws it stretched into its rectangle on `canvas`
// (1024 x 768, QImage::Format_RGB32), clipped to the canvas.
// JPEG pictures are streamed row by row through an area-averaging shrink, so
// the whole decoded picture is never held in memory.
// Throws QuilletError: "Cannot open file %s", "Bitmap image is not valid",
// "JPEG error #%d".
void DrawPictureFile(const QString& path, QImage& canvas);
