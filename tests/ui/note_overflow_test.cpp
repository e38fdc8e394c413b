// SPDX-License-Identifier: MIT
// The note box shows where the sheet ends: lines below the mark run over the
// date and off the sheet on the wallpaper.

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "FormControls.h"
#include "WindowFixture.h"
#include "compose/ComposeWallpaper.h"
#include "desktop/PixelsPerInch.h"
#include "persist/NoteFont.h"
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
    NoteBox& box = *control<NoteBox>(form, "Memo1");
    control<UpDown>(form, "LineUpDown")->setPosition(3);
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
    control<UpDown>(form, "LineUpDown")->setPosition(50);
    ASSERT_TRUE(box.sheetEnd().has_value());
    EXPECT_LT(*box.sheetEnd(), before);
    EXPECT_LT(NoteLinesThatFit(box.noteFont(), 50, PixelsPerInch()), fit);
}

TEST_F(WindowTest, NoteTallerThanTheBoxGetsAScrollBarThatKeepsTheWrap)
{
    const struct {
        const char* what;
        int size;
        int lines;
        bool scrolls;
    } cases[] = {
        {"a short note", 9, 3, false},
        {"a note that fits", 9, 4, false},
        {"a 40-line note", 9, 40, true},
        {"a few lines at 18 point", 18, 5, true},
    };
    TForm1& form = MakeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    NoteBox& box = *control<NoteBox>(form, "Memo1");
    QScrollBar* bar = box.sideScrollBar();
    ASSERT_NE(bar, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoteFont font = box.noteFont();
        font.name = QStringLiteral("DejaVu Sans");
        SetNoteFontSize(font, c.size, PixelsPerInch());
        box.setNoteFont(font);
        box.setPlainText(Lines(c.lines) + QStringLiteral(" and a tail long enough to wrap"));
        box.moveCursor(QTextCursor::Start);
        QApplication::processEvents();
        EXPECT_EQ(bar->isVisible(), c.scrolls);
        // The wrap is the wallpaper's, scroll bar or not.
        EXPECT_EQ(box.shownLines(), box.displayLines());
        EXPECT_EQ(box.viewport()->width(), box.width());
        if (!c.scrolls) continue;

        // Beside the box, not over the note or off the sheet's row.
        EXPECT_FALSE(bar->geometry().intersects(box.geometry()));
        EXPECT_EQ(bar->geometry().top(), box.geometry().top());
        EXPECT_EQ(form.childAt(bar->geometry().center()), bar);

        // Dragging it to the end shows the last line, and the box's own
        // scrolling (the wheel, the caret) moves it back.
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
        EXPECT_TRUE(box.cursorForPosition(QPoint(4, box.viewport()->height() - 4))
                        .block()
                        .text()
                        .endsWith(QLatin1String("wrap")));
        box.moveCursor(QTextCursor::Start);
        box.ensureCursorVisible();
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), 0);
    }
    // The mark where the sheet ends is still drawn over a scrolled note.
    box.setPlainText(Lines(40));
    EXPECT_TRUE(box.sheetEnd().has_value());
}
