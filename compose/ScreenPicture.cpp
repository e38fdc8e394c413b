// SPDX-License-Identifier: MIT
#include "compose/ScreenPicture.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <future>
#include <utility>

#include "compose/note/NoteFontDrawing.h"
#include "compose/note/NoteLayout.h"
#include "compose/note/NoteSheetArt.h"
#include "compose/picture/FastPng.h"
#include "compose/picture/PlacePicture.h"
#include "util/AtomicFile.h"
#include "util/FileErrors.h"
#include "util/QuilletError.h"

namespace {

// The largest character a font engine is asked for, as ToQFont caps it.
constexpr int MostPixelSize = 16384;

int Scaled(std::int64_t length, double scale)
{
    return static_cast<int>(std::lround(static_cast<double>(length) * scale));
}

}  // namespace

QPoint NoteOriginOn(const QSize& picture, int noteX, int noteY)
{
    return {static_cast<int>(std::int64_t{noteX} * picture.width() / WallCanvasWidth),
            static_cast<int>(std::int64_t{noteY} * picture.height() / WallCanvasHeight)};
}

QFont ScaledNoteFont(const NoteFont& font, int pixelsPerInch, double scale)
{
    QFont scaled = ToQFont(font, pixelsPerInch);
    scaled.setPixelSize(std::clamp(Scaled(scaled.pixelSize(), scale), 1, MostPixelSize));
    return scaled;
}

void DrawScreenNote(QImage& canvas, const CompositionInputs& inputs, double scale)
{
    const QPoint origin = NoteOriginOn(canvas.size(), inputs.noteX, inputs.noteY);
    QPainter painter(&canvas);
    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    PaintNoteSheet(painter);
    painter.restore();

    const QFont font = ScaledNoteFont(inputs.font, inputs.pixelsPerInch, scale);
    const QFontMetrics metrics(font, &canvas);
    const int cellHeight = metrics.ascent() + metrics.descent();
    painter.setFont(font);
    painter.setPen(NoteFontColor(inputs.font));
    painter.setBackgroundMode(Qt::TransparentMode);
    const int left = origin.x() + Scaled(NoteTextLeft, scale);
    // Lines wholly off the picture cost nothing to skip and can be many.
    const auto drawText = [&](std::int64_t top, const QString& text) {
        if (text.isEmpty() || left >= canvas.width() || top >= canvas.height() ||
            top + cellHeight <= 0)
            return;
        painter.drawText(QPoint(left, static_cast<int>(top) + metrics.ascent()), text);
    };
    drawText(origin.y() + Scaled(NoteDateTop, scale), NoteDateText(inputs.today));
    const std::int64_t advance = NoteLineAdvance(inputs.font, inputs.spacing);
    std::int64_t lineTop = NoteFirstLineTop;
    for (const QString& line : inputs.noteLines) {
        drawText(origin.y() + Scaled(lineTop, scale), line);
        lineTop += advance;
    }
}

QString ScreenPicturePath(const QString& outputPath, int index)
{
    return QFileInfo(outputPath).absolutePath() +
           QStringLiteral("/OutTest-screen%1.png").arg(index);
}

void WriteScreenPicture(const QImage& picture, const QString& path)
{
    if (!WriteFileAtomically(
            path, [&picture](const FileSink& sink) { return WriteFastPng(picture, sink); }))
        throw QuilletError(CannotCreateFile(path));
}

MonitorPictures DrawAndWriteScreenPictures(std::vector<QImage> canvases, const Monitors& monitors,
                                           const CompositionInputs& inputs)
{
    MonitorPictures pictures;
    std::future<void> writing;
    for (std::size_t i = 0; i < monitors.size() && i < canvases.size(); ++i) {
        DrawScreenNote(canvases[i], inputs, monitors[i].scale);
        // One picture encodes at a time: the previous one is waited for (its
        // error raised) before this one starts, and its canvas then freed.
        if (writing.valid()) writing.get();
        const QString path = ScreenPicturePath(inputs.outputPath, static_cast<int>(i));
        writing = std::async(std::launch::async, [picture = std::exchange(canvases[i], QImage()),
                                                  path] { WriteScreenPicture(picture, path); });
        pictures.push_back({monitors[i], path});
    }
    if (writing.valid()) writing.get();
    return pictures;
}

MonitorPictures DrawScreenPictures(std::vector<QImage> canvases, const Monitors& monitors,
                                   const CompositionInputs& inputs)
{
    MonitorPictures pictures;
    for (std::size_t i = 0; i < monitors.size() && i < canvases.size(); ++i) {
        DrawScreenNote(canvases[i], inputs, monitors[i].scale);
        pictures.push_back({monitors[i], QString(), std::move(canvases[i])});
    }
    return pictures;
}
