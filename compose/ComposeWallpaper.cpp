// SPDX-License-Identifier: MIT
#include "compose/ComposeWallpaper.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "compose/note/DisplayLines.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/note/NoteLayout.h"
#include "compose/note/NoteSheet.h"
#include "compose/picture/BmpWriter.h"
#include "compose/picture/PlacePicture.h"
#include "util/AtomicFile.h"
#include "util/FileErrors.h"
#include "util/QuilletError.h"

namespace {

class NoteOverlay {
public:
    NoteOverlay(QImage& canvas, const NoteFont& font, int pixelsPerInch)
        : painter_(&canvas), font_(ToQFont(font, pixelsPerInch)), metrics_(font_, &canvas)
    {
        painter_.setFont(font_);
        painter_.setPen(NoteFontColor(font));
        // Only the glyphs are painted; the cells stay see-through.
        painter_.setBackgroundMode(Qt::TransparentMode);
    }

    void DrawSheet(int x, int y) { painter_.drawImage(x, y, NoteSheet()); }

    int CellHeight() const { return metrics_.ascent() + metrics_.descent(); }

    // Draws `text` with the top of its character cell at (x, y).
    // A long note in a large font runs far past the canvas, hence the wide y.
    void DrawText(int x, std::int64_t y, const QString& text)
    {
        // Lines wholly off the canvas cost nothing to skip and can be many.
        if (text.isEmpty() || x >= WallCanvasWidth || y >= WallCanvasHeight ||
            y + CellHeight() <= 0)
            return;
        painter_.drawText(QPoint(x, static_cast<int>(y) + metrics_.ascent()), text);
    }

    // Draws a line of the note from `left`; a right-to-left line ends at the
    // right edge of the note box's text width instead, as the box shows it.
    void DrawNoteLine(int left, std::int64_t y, const QString& line)
    {
        const int shift = line.isRightToLeft()
                              ? std::max(0, NoteBoxTextWidth - metrics_.horizontalAdvance(line))
                              : 0;
        DrawText(left + shift, y, line);
    }

private:
    QPainter painter_;
    QFont font_;
    QFontMetrics metrics_;
};

}  // namespace

CompositionInputs CompositionInputsFrom(const WallSettings& settings, const QStringList& noteLines,
                                        const QDate& today, const QString& outputPath,
                                        int pixelsPerInch)
{
    CompositionInputs inputs;
    inputs.picturePath = settings.picturePath;
    inputs.noteX = settings.noteX;
    inputs.noteY = settings.noteY;
    inputs.spacing = settings.spacing;
    inputs.font = settings.font;
    inputs.pixelsPerInch = pixelsPerInch;
    inputs.noteLines = noteLines;
    inputs.today = today;
    inputs.outputPath = outputPath;
    return inputs;
}

int NoteLinesThatFit(const NoteFont& font, int spacing, int pixelsPerInch)
{
    // Measured on a picture, as the composition measures on its canvas.
    const QImage canvas(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(ToQFont(font, pixelsPerInch), &canvas);
    const int cellHeight = metrics.ascent() + metrics.descent();
    const int room = NoteDateTop - NoteFirstLineTop - cellHeight;
    if (room < 0) return 0;
    const std::int64_t advance = NoteLineAdvance(font, spacing);
    if (advance <= 0) return std::numeric_limits<int>::max();
    return static_cast<int>(room / advance + 1);
}

QString OutputPathFor(const QString& appPath) { return appPath + QStringLiteral("OutTest.BMP"); }

QString DrawNoteAndWrite(QImage& canvas, const CompositionInputs& inputs)
{
    {
        NoteOverlay overlay(canvas, inputs.font, inputs.pixelsPerInch);
        const int x = inputs.noteX;
        const int y = inputs.noteY;
        overlay.DrawSheet(x, y);
        overlay.DrawText(x + NoteTextLeft, y + NoteDateTop, NoteDateText(inputs.today));
        const std::int64_t advance = NoteLineAdvance(inputs.font, inputs.spacing);
        std::int64_t lineY = y;
        for (const QString& line : inputs.noteLines) {
            overlay.DrawNoteLine(x + NoteTextLeft, lineY + NoteFirstLineTop, line);
            lineY += advance;
        }
    }

    if (!WriteFileAtomically(inputs.outputPath,
                             [&canvas](const FileSink& sink) { return WriteBmp24(canvas, sink); }))
        throw QuilletError(
            CannotCreateFile(inputs.outputPath,
                             static_cast<qint64>(Bmp24FileSize(canvas.width(), canvas.height()))));
    return inputs.outputPath;
}
