#include "compose/NoteFont.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

int PixelsPerInch()
{
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (screen == nullptr)
        return 96;
    const int ppi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return ppi > 0 ? ppi : 96;
}

int HeightForSize(int points, int pixelsPerInch)
{
    // Held within int, so no size can overflow the height.
    const double pixels = static_cast<double>(points) * pixelsPerInch / 72.0;
    return -static_cast<int>(std::lround(std::clamp(pixels, -double{INT_MAX}, double{INT_MAX})));
}

void SetNoteFontSize(NoteFont& font, int points, int pixelsPerInch)
{
    font.size = points;
    font.height = HeightForSize(points, pixelsPerInch);
}

namespace {

// The writing system a character set asks for, where Qt knows one.
QFontDatabase::WritingSystem WritingSystemFor(int charset)
{
    switch (charset) {
    case 128: return QFontDatabase::Japanese;
    case 129: return QFontDatabase::Korean;
    case 134: return QFontDatabase::SimplifiedChinese;
    case 136: return QFontDatabase::TraditionalChinese;
    case 161: return QFontDatabase::Greek;
    case 162: return QFontDatabase::Latin;  // Turkish
    case 177: return QFontDatabase::Hebrew;
    case 178: return QFontDatabase::Arabic;
    case 186: return QFontDatabase::Latin;  // Baltic
    case 204: return QFontDatabase::Cyrillic;
    case 222: return QFontDatabase::Thai;
    case 163: return QFontDatabase::Vietnamese;
    default: return QFontDatabase::Any;
    }
}

// A face that can write the character set's script when the named face
// cannot, so a GB2312 note in a Latin-only face still shows its characters.
QStringList FamiliesFor(const NoteFont& font)
{
    QStringList families{font.name};
    const QFontDatabase::WritingSystem system = WritingSystemFor(font.charset);
    if (system == QFontDatabase::Any || system == QFontDatabase::Latin)
        return families;
    const QList<QFontDatabase::WritingSystem> named = QFontDatabase::writingSystems(font.name);
    if (named.contains(system))
        return families;
    const QStringList candidates = QFontDatabase::families(system);
    if (!candidates.isEmpty())
        families.append(candidates.first());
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

QFont ToQFont(const NoteFont& font)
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
        qfont.setPixelSize(
            std::clamp(-HeightForSize(font.size, PixelsPerInch()), 1, MostPixelSize));
    }
    return qfont;
}

QColor NoteFontColor(const NoteFont& font)
{
    const std::uint32_t c = font.color;
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
