// SPDX-License-Identifier: MIT
#include "compose/picture/QtPicture.h"

#include <QFile>
#include <QImageReader>
#include <QThread>
#include <cstring>
#include <mutex>

#include "compose/picture/CanvasShrink.h"
#include "compose/picture/PictureError.h"
#include "compose/picture/PictureFile.h"
#include "compose/picture/PlacePicture.h"
#include "util/FileErrors.h"

namespace {

std::mutex mutedMutex;
int mutedCount = 0;
QtMessageHandler handlerBefore = nullptr;
thread_local int mutedOnThisThread = 0;

void DropOnMutedThread(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (mutedOnThisThread > 0) return;
    QtMessageHandler next;
    {
        const std::lock_guard<std::mutex> lock(mutedMutex);
        next = handlerBefore;
    }
    if (next != nullptr) next(type, context, text);
}

// A scaled read holds the drawn size only; beyond this many times the
// canvas (pictures far wider or taller than 4:3) the whole picture is read
// and shrunk instead, which holds the picture but never more than the canvas.
constexpr qint64 ScaledReadMostPixels = qint64{4} * WallCanvasWidth * WallCanvasHeight;

QString NotValid(const QByteArray& format, const QString& reason, const QString& path)
{
    QString text =
        QStringLiteral("%1 image is not valid").arg(QString::fromLatin1(format.toUpper()));
    if (!reason.isEmpty()) text += QStringLiteral(": ") + reason;
    return text + QStringLiteral(" (%1)").arg(path);
}

// The bytes Qt's reader would allocate for the whole decoded picture.
qint64 DecodedBytes(QImageReader& reader, const QSize& size)
{
    const QImage::Format decoded = reader.imageFormat();
    if (decoded == QImage::Format_Invalid) return 0;
    return qint64{size.width()} * size.height() * QImage::toPixelFormat(decoded).bitsPerPixel() / 8;
}

// Copies a picture of the rectangle's own size onto the canvas, clipped.
void CopyInto(const QImage& picture, const PictureRect& rect, const PictureTarget& target)
{
    const QSize canvas = target.size();
    const Span columns = VisibleColumnsOf(rect, canvas);
    for (int y = 0; y < picture.height(); ++y) {
        const int canvasY = rect.top + y;
        if (canvasY < 0 || canvasY >= canvas.height()) continue;
        const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* to = target.rowToDraw(canvasY) + rect.left;
        for (int x = columns.first; x < columns.end; ++x) to[x] = from[x] | 0xFF000000u;
        target.rowDrawn(canvasY);
    }
}

}  // namespace

QtWarningsMuted::QtWarningsMuted()
{
    const std::lock_guard<std::mutex> lock(mutedMutex);
    ++mutedOnThisThread;
    if (mutedCount++ == 0) handlerBefore = qInstallMessageHandler(DropOnMutedThread);
}

QtWarningsMuted::~QtWarningsMuted()
{
    const std::lock_guard<std::mutex> lock(mutedMutex);
    --mutedOnThisThread;
    if (--mutedCount == 0) qInstallMessageHandler(handlerBefore);
}

void DrawQtPicture(const QString& path, const QByteArray& format, const PictureTargets& targets)
{
    const PictureFileDescriptor descriptor(path);
    QFile file;
    if (!file.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw PictureError(CannotOpenFile(path));
    const QtWarningsMuted muted;
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);

    // Pictures with several frames show their first.
    const QSize size = reader.size();
    bool scaled = false;
    PictureRect rect;
    if (size.isValid() && !size.isEmpty()) {
        // Qt refuses pictures beyond its allocation limit (even those it
        // would shrink while decoding); said here, the user learns why.
        const int limitMegabytes = QImageReader::allocationLimit();
        if (limitMegabytes > 0 && DecodedBytes(reader, size) > qint64{limitMegabytes} << 20) {
            const QString reason = QStringLiteral("%1 x %2 pixels need more than %3 MB")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(limitMegabytes);
            throw PictureError(NotValid(format, reason, path));
        }
        // A scaled read suits one canvas only, and only shrinks; several
        // canvases share the whole picture.
        if (targets.size() == 1) {
            rect = TargetRect(targets.front(), size.width(), size.height());
            scaled = rect.width <= size.width() && rect.height <= size.height() &&
                     reader.supportsOption(QImageIOHandler::ScaledSize) &&
                     qint64{rect.width} * rect.height <= ScaledReadMostPixels;
        }
        if (scaled) reader.setScaledSize(QSize(rect.width, rect.height));
    }
    QImage picture = reader.read();
    if (picture.isNull()) throw PictureError(NotValid(format, reader.errorString(), path));
    // Premultiplied pixels are the picture laid on black, with the alpha
    // byte left over, which the canvas ignores.
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    if (!scaled || picture.size() != QSize(rect.width, rect.height)) {
        TargetFills fills(picture.width(), picture.height(), targets);
        for (int y = 0; y < picture.height(); ++y) fills.addRow(picture.constScanLine(y));
        fills.finish();
        return;
    }
    if (IsVisible(rect, targets.front().size())) CopyInto(picture, rect, targets.front());
}

void DrawQtPicture(const QString& path, const QByteArray& format, QImage& canvas)
{
    DrawQtPicture(path, format, {{&canvas, PictureFit::Wallpaper}});
}
