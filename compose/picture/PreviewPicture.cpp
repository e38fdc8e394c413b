// SPDX-License-Identifier: MIT
#include "compose/picture/PreviewPicture.h"

#include <QFile>
#include <QImageReader>

#include "compose/picture/PictureDraw.h"
#include "compose/picture/PictureError.h"
#include "compose/picture/PictureFile.h"
#include "compose/picture/PlacePicture.h"
#include "compose/picture/QtPicture.h"

namespace {

// Qt's reader shrinks while it decodes, which a preview of a large photo
// needs to open quickly; a null picture when it cannot read the file.
QImage ReadScaled(const QString& path, const QByteArray& format, const QSize& box)
{
    const PictureFileDescriptor descriptor(path);
    QFile file;
    if (!file.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return QImage();
    const QtWarningsMuted muted;
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (reader.canRead()) reader.setScaledSize(box);
    return reader.read();
}

}  // namespace

QImage LoadPreviewPicture(const QString& path, const QSize& box)
{
    const PictureKind kind = PictureKindOf(path);
    if (kind.reader == PictureReader::Unknown)
        throw PictureError(
            QStringLiteral("Unknown picture file extension (.%1)").arg(ExtensionOf(path)));
    const QImage image = ReadScaled(path, QtFormatOf(kind), box);
    if (!image.isNull()) return image;

    // Qt's reader gave up where the wallpaper's decoder may not (a JPEG cut
    // short, which libjpeg draws as far as it goes): the preview then shows
    // the wallpaper's picture, or fails with the wallpaper's error.
    QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    DrawPictureFile(path, canvas);
    return canvas.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
