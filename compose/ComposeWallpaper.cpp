#include "compose/ComposeWallpaper.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <limits>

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

// Heights are signed: a negative character height makes the advance from
// line to line the spacing plus the character height.
int LineAdvance(const NoteFont& font, int spacing) { return spacing - font.height; }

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
    void DrawText(int x, int y, const QString& text)
    {
        const int cellHeight = metrics_.ascent() + metrics_.descent();
        // Lines wholly off the canvas cost nothing to skip and can be many.
        if (text.isEmpty() || x >= WallCanvasWidth || y >= WallCanvasHeight || y + cellHeight <= 0)
            return;
        painter_.drawText(QPoint(x, y + metrics_.ascent()), text);
    }

private:
    QPainter painter_;
    QFont font_;
    QFontMetrics metrics_;
};

}  // namespace

int NoteLinesThatFit(const NoteFont& font, int spacing)
{
    // Measured on a picture, as the composition measures on its canvas.
    const QImage canvas(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(ToQFont(font), &canvas);
    const int cellHeight = metrics.ascent() + metrics.descent();
    const int room = DateTop - FirstLineTop - cellHeight;
    if (room < 0) return 0;
    const int advance = LineAdvance(font, spacing);
    if (advance <= 0) return std::numeric_limits<int>::max();
    return room / advance + 1;
}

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
        const int advance = LineAdvance(inputs.font, inputs.spacing);
        int lineY = y;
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
