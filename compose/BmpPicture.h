#pragma once

#include <QImage>
#include <QString>

// Reads the file as a Windows bitmap, whatever its content, and draws it into
// its place on the canvas (Format_RGB32), shrunk to fit. Throws QuilletError:
// "Cannot open file %s", "Bitmap image is not valid".
void DrawBmpFile(const QString& path, QImage& canvas);
