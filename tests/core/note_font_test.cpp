// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <climits>

#include "compose/note/NoteFontDrawing.h"

namespace {

int CellHeight(const QFont& font)
{
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

NoteFont WithHeight(int height)
{
    NoteFont font;
    font.name = QStringLiteral("DejaVu Sans");
    font.height = height;
    return font;
}

// A positive height is the cell: the largest character size whose ascent
// plus descent fits in it.
TEST(ToQFont, PositiveHeightTakesTheLargestCharacterSizeWhoseCellFits)
{
    for (const int height : {7, 12, 14, 20, 33, 100, 517}) {
        SCOPED_TRACE(height);
        const QFont font = ToQFont(WithHeight(height), 96);
        const int pixels = font.pixelSize();
        EXPECT_LE(CellHeight(font), height);
        QFont larger = font;
        larger.setPixelSize(pixels + 1);
        EXPECT_GT(CellHeight(larger), height);
    }
    // No size fits a cell of one pixel: the smallest is taken.
    EXPECT_EQ(ToQFont(WithHeight(1), 96).pixelSize(), 1);
}

TEST(ToQFont, HeightsBeyondAnyWallpaperAreHeldAndFinish)
{
    for (const int height : {40000, INT_MAX, -40000, INT_MIN + 1, INT_MIN}) {
        SCOPED_TRACE(height);
        const int pixels = ToQFont(WithHeight(height), 96).pixelSize();
        EXPECT_GE(pixels, 1);
        EXPECT_LE(pixels, 16384);
    }
    EXPECT_EQ(HeightForSize(INT_MAX, 96), -INT_MAX);
    EXPECT_EQ(HeightForSize(INT_MIN, 96), INT_MAX);
}

// A character set whose script the named face cannot write adds a face that
// can; otherwise the named face stands alone.
TEST(ToQFont, CharacterSetAddsAFaceForItsScript)
{
    NoteFont font = WithHeight(-12);
    font.charset = 0;
    EXPECT_EQ(ToQFont(font, 96).families(), QStringList{font.name});
    font.charset = 204;  // Cyrillic, which the face writes
    EXPECT_EQ(ToQFont(font, 96).families(), QStringList{font.name});

    font.charset = 134;  // GB2312
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    if (chinese.isEmpty()) GTEST_SKIP() << "no face for Chinese is installed";
    ASSERT_FALSE(
        QFontDatabase::writingSystems(font.name).contains(QFontDatabase::SimplifiedChinese));
    EXPECT_EQ(ToQFont(font, 96).families(), (QStringList{font.name, chinese.first()}));
}

}  // namespace
