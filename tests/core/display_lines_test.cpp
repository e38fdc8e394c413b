// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "compose/note/DisplayLines.h"

namespace {

// The size is set in pixels, so it does not depend on the screen's resolution.
QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

struct HardBreakCase {
    const char* note;
    QStringList lines;
};

TEST(DisplayLines, SplitsAtHardBreaksAndDropsOnlyTheEmptyLastLine)
{
    // A break ends a line rather than starting one: "one\n\n" gives "one" and one empty line, and
    // "\n" a single empty line. "\r\n" counts as one break, so "a\r\nb\rc\nd" gives four lines.
    const HardBreakCase cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\n\n", {"one", ""}},
        {"\n", {""}},
        {"one\n\ntwo", {"one", "", "two"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"ends\r\n", {"ends"}},
    };
    for (const HardBreakCase& c : cases)
        EXPECT_EQ(DisplayLines(QString::fromUtf8(c.note), TestFont(), NoteBoxTextWidth), c.lines)
            << "note: " << c.note;
}

// Each wrapped line fits the width, and joined together the lines give the
// paragraph back, so nothing is lost or doubled at a wrap.
void ExpectWrappedWithin(const QString& paragraph, const QStringList& lines, int width)
{
    const QFontMetrics metrics(TestFont());
    // A failure here leaves only this helper; the calling test carries on.
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), paragraph);
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')));
        // The blank kept at a wrap may hang over the edge, so it is trimmed before measuring.
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), width) << line.toStdString();
    }
}

TEST(DisplayLines, WrapsALongParagraphAtWordBoundaries)
{
    const QString paragraph = QStringLiteral(
        "Buy milk and bread on the way home, then call the plumber about the kitchen tap before "
        "Friday");
    const QStringList lines = DisplayLines(paragraph, TestFont(), NoteBoxTextWidth);
    ExpectWrappedWithin(paragraph, lines, NoteBoxTextWidth);
    // Breaks fall between words: every line but the last ends with its blank.
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(QLatin1Char(' '))) << lines[i].toStdString();
}

TEST(DisplayLines, BreaksAWordWiderThanTheBoxAnywhere)
{
    // With no blank in it, the word offers no boundary to wrap at.
    const QString word(60, QLatin1Char('w'));
    ExpectWrappedWithin(word, DisplayLines(word, TestFont(), NoteBoxTextWidth), NoteBoxTextWidth);
}

TEST(DisplayLines, CutsALineAfter4096Characters)
{
    // The width is far too large to force a wrap, so only the length limit cuts. The remaining
    // 5000 - 4096 = 904 characters are dropped, not moved to a line of their own, which is why two
    // lines are expected.
    const QString longLine = QString(5000, QLatin1Char('x'));
    const QStringList lines =
        DisplayLines(longLine + QStringLiteral("\nnext"), TestFont(), 1'000'000);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], longLine.left(MaxDisplayLineLength));
    EXPECT_EQ(lines[1], QStringLiteral("next"));
}

}  // namespace
