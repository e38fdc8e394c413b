#include "ui/PreviewPicture.h"

#include <QFileInfo>
#include <QImageReader>

#include "compose/PictureDraw.h"
#include "compose/PlacePicture.h"
#include "util/QuilletError.h"

namespace {

// The reader format that belongs to a lower-case extension, empty when unknown.
QByteArray FormatFor(const QString& extension)
{
    if (extension == QLatin1String("bmp")) return "BMP";
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") ||
        extension == QLatin1String("jpe") || extension == QLatin1String("jfif"))
        return "JPEG";
    if (extension == QLatin1String("ico")) return "ICO";
    return {};
}

// The extension as the error names it: the text after the file name's last dot.
QString Extension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

}  // namespace

QImage LoadPreviewPicture(const QString& path, const QSize& box)
{
    const QString extension = Extension(path);
    const QByteArray format = FormatFor(extension.toLower());
    if (format.isEmpty())
        throw QuilletError(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));

    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(false);
    if (reader.canRead()) reader.setScaledSize(box);
    QImage image = reader.read();
    if (!image.isNull()) return image;

    if (format != "ICO") {
        // The composition's decoder names the fault the way the wallpaper
        // command would ("JPEG error #%d", "Bitmap image is not valid", ...).
        QImage scratch(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
        DrawPictureFile(path, scratch);
    }
    throw QuilletError(reader.errorString());
}
