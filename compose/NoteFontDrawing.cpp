#include "compose/NoteFontDrawing.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

#include "compose/CharacterSets.h"

namespace {

// A face that can write the character set's script when the named face
// cannot, so a GB2312 note in a Latin-only face still shows its characters.
QStringList FamiliesFor(const NoteFont& font)
{
    QStringList families{font.name};
    const QFontDatabase::WritingSystem system = WritingSystemFor(font.charset);
    if (system == QFontDatabase::Any || system == QFontDatabase::Latin) return families;
    const QList<QFontDatabase::WritingSystem> named = QFontDatabase::writingSystems(font.name);
    if (named.contains(system)) return families;
    const QStringList candidates = QFontDatabase::families(system);
    if (!candidates.isEmpty()) families.append(candidates.first());
    return families;
}

int CellHeight(const QFont& font)
{
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

}  // namespace

QFont ToQFont(const NoteFont& font, int pixelsPerInch)
{
    QFont qfont;
    qfont.setFamilies(FamiliesFor(font));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);

    if (font.height < 0) {
        qfont.setPixelSize(-font.height);
    } else if (font.height > 0) {
        // A positive height is the whole cell: find the character size whose
        // ascent plus descent comes closest without exceeding it.
        int pixels = std::max(1, font.height * 3 / 4);
        qfont.setPixelSize(pixels);
        while (pixels > 1 && CellHeight(qfont) > font.height) qfont.setPixelSize(--pixels);
        while (true) {
            QFont larger = qfont;
            larger.setPixelSize(pixels + 1);
            if (CellHeight(larger) > font.height) break;
            qfont = larger;
            ++pixels;
        }
    } else {
        qfont.setPixelSize(std::max(1, -HeightForSize(font.size, pixelsPerInch)));
    }
    return qfont;
}

QColor ColorFromBgr(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t BgrFromColor(const QColor& color)
{
    return static_cast<std::uint32_t>(color.red()) |
           (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}
