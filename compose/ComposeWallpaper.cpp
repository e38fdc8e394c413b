#include "compose/ComposeWallpaper.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <cstdint>

#include "compose/BmpWriter.h"
#include "compose/LargeBlock.h"
#include "compose/NoteSheet.h"
#include "compose/PictureDraw.h"
#include "compose/PlacePicture.h"
#include "util/AtomicFile.h"
#include "util/QuilletError.h"

namespace {

// Offsets of the text from the note position.
constexpr int TextLeft = 10;
constexpr int DateTop = 163;
constexpr int FirstLineTop = 25;

class NoteOverlay {
public:
    NoteOverlay(QImage& canvas, const NoteFont& font)
        : painter_(&canvas), font_(ToQFont(font)), metrics_(font_, &canvas)
    {
        painter_.setFont(font_);
        painter_.setPen(NoteFontColor(font));
        // Only the glyphs are painted; the cells stay see-through.
        painter_.setBackgroundMode(Qt::TransparentMode);
    }

    void DrawSheet(int x, int y) { painter_.drawImage(x, y, NoteSheet()); }

    // Draws `text` with the top of its character cell at (x, y).
    // A long note in a large font runs far past the canvas, hence the wide y.
    void DrawText(int x, std::int64_t y, const QString& text)
    {
        const int cellHeight = metrics_.ascent() + metrics_.descent();
        // Lines wholly off the canvas cost nothing to skip and can be many.
        if (text.isEmpty() || x >= WallCanvasWidth || y >= WallCanvasHeight || y + cellHeight <= 0)
            return;
        painter_.drawText(QPoint(x, static_cast<int>(y) + metrics_.ascent()), text);
    }

private:
    QPainter painter_;
    QFont font_;
    QFontMetrics metrics_;
};

}  // namespace

QString OutputPathFor(const QString& appPath) { return appPath + QStringLiteral("OutTest.BMP"); }

QString DrawNoteAndWrite(QImage& canvas, const CompositionInputs& inputs)
{
    {
        NoteOverlay overlay(canvas, inputs.font);
        const int x = inputs.noteX;
        const int y = inputs.noteY;
        overlay.DrawSheet(x, y);
        overlay.DrawText(x + TextLeft, y + DateTop,
                         QLocale().toString(inputs.today, QLocale::ShortFormat));
        // Heights are signed: a negative character height makes the advance
        // the spacing plus the character height.
        const std::int64_t advance = std::int64_t{inputs.spacing} - inputs.font.height;
        std::int64_t lineY = y;
        for (const QString& line : inputs.noteLines) {
            overlay.DrawText(x + TextLeft, lineY + FirstLineTop, line);
            lineY += advance;
        }
    }

    const LargeBlock bmp(static_cast<std::size_t>(Bmp24FileSize(canvas.width(), canvas.height())));
    EncodeBmp24Into(canvas, bmp.data());
    if (!WriteFileAtomically(
            inputs.outputPath,
            QByteArray::fromRawData(bmp.data(), static_cast<qsizetype>(bmp.size()))))
        throw QuilletError(QStringLiteral("Cannot create file %1").arg(inputs.outputPath));
    return inputs.outputPath;
}

QString ComposeWallpaper(const CompositionInputs& inputs)
{
    QImage canvas = NewLargeImage(WallCanvasWidth, WallCanvasHeight);
    canvas.fill(Qt::black);
    DrawPictureFile(inputs.picturePath, canvas);
    return DrawNoteAndWrite(canvas, inputs);
}
