// SPDX-License-Identifier: MIT
#include "compose/note/NoteFontDrawing.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

#include "compose/note/CharacterSets.h"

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

// Beyond this many pixels a character is larger than any wallpaper can show,
// and a font engine asked for it only spends time and memory.
constexpr int MostPixelSize = 16384;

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
        qfont.setPixelSize(font.height < -MostPixelSize ? MostPixelSize : -font.height);
    } else if (font.height > 0) {
        // A positive height is the whole cell: the largest character size
        // whose ascent plus descent does not exceed it (1 when none fits),
        // found by halving the range, as the cell grows with the size.
        int fits = 1;
        int tooLarge = std::min(font.height, MostPixelSize) + 1;
        while (tooLarge - fits > 1) {
            const int pixels = fits + (tooLarge - fits) / 2;
            qfont.setPixelSize(pixels);
            if (CellHeight(qfont) <= font.height)
                fits = pixels;
            else
                tooLarge = pixels;
        }
        qfont.setPixelSize(fits);
    } else {
        qfont.setPixelSize(std::clamp(-HeightForSize(font.size, pixelsPerInch), 1, MostPixelSize));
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
