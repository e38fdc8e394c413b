// SPDX-License-Identifier: MIT
// The note box shows where the sheet ends: lines below the mark run over the
// date and off the sheet on the wallpaper.

#include <QTest>

#include "WindowFixture.h"
#include "compose/ComposeWallpaper.h"
#include "desktop/PixelsPerInch.h"
#include "ui/NoteBox.h"
#include "ui/UpDown.h"

namespace {

QString Lines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines.append(QStringLiteral("line %1").arg(i));
    return lines.join(QLatin1Char('\n'));
}

bool RowHasColor(const QImage& shot, int y, const QColor& color)
{
    for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y) == color) return true;
    return false;
}

}  // namespace

TEST_F(WindowTest, NoteBoxMarksWhereTheSheetEnds)
{
    TForm1& form = MakeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    NoteBox& box = *form.Memo1;
    form.LineUpDown->setPosition(3);
    const int fit = NoteLinesThatFit(box.noteFont(), 3, PixelsPerInch());
    EXPECT_GE(fit, 8);
    EXPECT_LE(fit, 10);

    // As many lines as the sheet holds: no mark.
    box.setPlainText(Lines(fit));
    EXPECT_FALSE(box.sheetEnd().has_value());

    // One more, scrolled into view: the mark sits on top of that line.
    box.setPlainText(Lines(fit + 3));
    box.moveCursor(QTextCursor::End);
    box.ensureCursorVisible();
    const std::optional<int> end = box.sheetEnd();
    ASSERT_TRUE(end.has_value());
    ASSERT_GE(*end, 0);
    ASSERT_LT(*end, box.viewport()->height());
    const QImage shot = box.viewport()->grab().toImage();
    EXPECT_TRUE(RowHasColor(shot, *end, SheetEndColor));
    EXPECT_FALSE(RowHasColor(shot, *end - 3, SheetEndColor));

    // Wider spacing holds fewer lines: the mark moves up a line or more.
    box.moveCursor(QTextCursor::Start);
    box.ensureCursorVisible();
    const int before = *box.sheetEnd();
    form.LineUpDown->setPosition(50);
    ASSERT_TRUE(box.sheetEnd().has_value());
    EXPECT_LT(*box.sheetEnd(), before);
    EXPECT_LT(NoteLinesThatFit(box.noteFont(), 50, PixelsPerInch()), fit);
}
