/*
 * Decodes the whole bitmap into memory, brings it to four bytes per pixel, then feeds its rows
 * from top to bottom to a shrink that writes into the caller's canvas.
 */
#include "compose/BmpPicture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "compose/CanvasShrink.h"
#include "compose/PlacePicture.h"
#include "util/QuilletError.h"

void DrawBmpFile(const QString& path, QImage& canvas)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw QuilletError(QStringLiteral("Cannot open file %1").arg(path));

    QImageReader reader(&file, QByteArrayLiteral("bmp"));
    // With both detections off, a file holding another image format fails in read() instead of
    // being decoded by its content.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage picture = reader.read();
    if (picture.isNull()) throw QuilletError(QStringLiteral("Bitmap image is not valid"));
    file.close();

    // An alpha channel is ignored, as the desktop's own bitmap drawing does:
    // ARGB32 rows are read as they are, other layouts become RGB32.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);

    const PictureRect rect = PlacePicture(picture.width(), picture.height());
    // Tested only after decoding, so a damaged file throws even when its place is off the canvas.
    if (!IsVisible(rect, canvas)) return;
    const auto shrink = MakeCanvasShrink(picture.width(), picture.height(), rect, canvas);
    for (int y = 0; y < picture.height(); ++y) shrink->AddRow(picture.constScanLine(y));
}
