// SPDX-License-Identifier: MIT
#include "compose/ScreenPicture.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "compose/ScreenNotePlace.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/note/NoteLayout.h"
#include "compose/note/NoteSheet.h"
#include "compose/note/NoteSheetArt.h"
#include "compose/picture/PlacePicture.h"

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

namespace {

// The note font at a monitor's scale: its pixel size times the scale, rounded.
QFont ScaledNoteFont(const NoteFont& font, int pixelsPerInch, double scale)
{
    QFont scaled = ToQFont(font, pixelsPerInch);
    scaled.setPixelSize(std::clamp(Scaled(scaled.pixelSize(), scale), 1, MostPixelSize));
    return scaled;
}

// Where the note's parts land on a monitor's picture: the sheet's corner,
// and the date and each line of the note that shows, with the top of its
// character cell.
struct ScreenNoteLayout {
    QPoint origin;
    QFont font;
    int ascent = 0;
    int cellHeight = 0;
    int left = 0;
    std::vector<std::pair<std::int64_t, QString>> texts;
};

// What the note covers relative to its corner: the scaled sheet, widened by
// the date and the lines that lie on the sheet where one reaches past it.
// Lines that run off the sheet's foot are the note overflowing and do not
// count.
QRect NoteExtent(const std::vector<std::pair<std::int64_t, QString>>& texts, int left,
                 const QFontMetrics& metrics, int cellHeight, double scale)
{
    const int height = static_cast<int>(std::ceil(NoteSheetHeight * scale));
    QRect extent(0, 0, static_cast<int>(std::ceil(NoteSheetWidth * scale)), height);
    for (const auto& [top, text] : texts)
        if (top >= 0 && top + cellHeight <= height)
            extent |=
                QRect(left, static_cast<int>(top), metrics.horizontalAdvance(text), cellHeight);
    return extent;
}

ScreenNoteLayout LayoutOn(const QSize& canvas, const CompositionInputs& inputs, double scale)
{
    ScreenNoteLayout layout;
    layout.font = ScaledNoteFont(inputs.font, inputs.pixelsPerInch, scale);
    // Measured on a picture, as the painter measures on the canvas.
    const QImage picture(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(layout.font, &picture);
    layout.ascent = metrics.ascent();
    layout.cellHeight = metrics.ascent() + metrics.descent();

    // Each text's top relative to the sheet's corner, empty ones left out.
    std::vector<std::pair<std::int64_t, QString>> texts;
    const auto add = [&](std::int64_t top, const QString& text) {
        if (!text.isEmpty()) texts.emplace_back(top, text);
    };
    add(Scaled(NoteDateTop, scale), NoteDateText(inputs.today));
    const std::int64_t advance = NoteLineAdvance(inputs.font, inputs.spacing);
    std::int64_t lineTop = NoteFirstLineTop;
    for (const QString& line : inputs.noteLines) {
        add(Scaled(lineTop, scale), line);
        lineTop += advance;
    }

    const int textLeft = Scaled(NoteTextLeft, scale);
    layout.origin = NoteCornerInside(canvas, NoteOriginOn(canvas, inputs.noteX, inputs.noteY),
                                     NoteExtent(texts, textLeft, metrics, layout.cellHeight, scale),
                                     Scaled(ScreenNoteMargin, scale));
    layout.left = layout.origin.x() + textLeft;
    // Lines wholly off the picture cost nothing to skip and can be many.
    if (layout.left >= canvas.width()) return layout;
    for (auto& [top, text] : texts) {
        top += layout.origin.y();
        if (top < canvas.height() && top + layout.cellHeight > 0)
            layout.texts.emplace_back(top, std::move(text));
    }
    return layout;
}

}  // namespace

void DrawScreenNote(QImage& canvas, const CompositionInputs& inputs, double scale)
{
    const ScreenNoteLayout layout = LayoutOn(canvas.size(), inputs, scale);
    QPainter painter(&canvas);
    painter.save();
    painter.translate(layout.origin);
    painter.scale(scale, scale);
    PaintNoteSheet(painter);
    painter.restore();

    painter.setFont(layout.font);
    painter.setPen(NoteFontColor(inputs.font));
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const auto& [top, text] : layout.texts)
        painter.drawText(QPoint(layout.left, static_cast<int>(top) + layout.ascent), text);
}

Span ScreenNoteRows(const QSize& canvas, const CompositionInputs& inputs, double scale)
{
    const ScreenNoteLayout layout = LayoutOn(canvas, inputs, scale);
    std::int64_t top = layout.origin.y();
    std::int64_t bottom = top + static_cast<std::int64_t>(std::ceil(NoteSheetHeight * scale));
    for (const auto& [textTop, text] : layout.texts) {
        top = std::min(top, textTop);
        bottom = std::max(bottom, textTop + layout.cellHeight);
    }
    // A cell's height more each way: smoothed edges, and glyphs that reach
    // past their cell (accents stacked above a capital, a swash below).
    const std::int64_t margin = layout.cellHeight + 2;
    const auto onCanvas = [&](std::int64_t row) {
        return static_cast<int>(std::clamp<std::int64_t>(row, 0, canvas.height()));
    };
    return {onCanvas(top - margin), onCanvas(bottom + margin)};
}

QString ScreenPicturePath(const QString& outputPath, int index)
{
    return QFileInfo(outputPath).absolutePath() +
           QStringLiteral("/OutTest-screen%1.png").arg(index);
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
