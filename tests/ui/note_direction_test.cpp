// SPDX-License-Identifier: MIT
// Right-to-left paragraphs stand against the right edge of the note, in the
// box and on the wallpaper alike.

#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "FormControls.h"
#include "WindowFixture.h"
#include "compose/note/DisplayLines.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/note/NoteLayout.h"
#include "compose/note/NoteSheet.h"
#include "desktop/PixelsPerInch.h"
#include "ui/NoteBox.h"
#include "ui/UpDown.h"

namespace {

// The columns, relative to `left`, that hold ink in rows [top, top + height):
// pixels clearly darker than `paper` gives for them.
struct Ink {
    // Both stay -1 when no column holds ink, which the test checks before comparing edges.
    int first = -1;
    int last = -1;
};

// Scans the columns from left to right and leaves each at its first dark pixel, so the first hit
// fixes one edge and the latest hit the other. The callback gets image coordinates, not ones
// relative to the left edge.
template <typename Paper>
Ink InkIn(const QImage& image, int left, int width, int top, int height, Paper paper)
{
    Ink ink;
    for (int x = left; x < left + width; ++x) {
        for (int y = top; y < top + height; ++y) {
            // Grey runs from 0 to 255, so on white paper a pixel counts as ink only below 175;
            // fainter smoothing at glyph edges is passed over.
            if (qGray(image.pixel(x, y)) >= qGray(paper(x, y)) - 80) continue;
            if (ink.first < 0) ink.first = x - left;
            ink.last = x - left;
            break;
        }
    }
    return ink;
}

}  // namespace

TEST_F(WindowTest, RightToLeftParagraphsStandRightInTheBoxAndOnTheWallpaperAlike)
{
    const QString picture = dir.file(QStringLiteral("white.jpg"));
    QImage white(1024, 768, QImage::Format_RGB32);
    white.fill(Qt::white);
    WriteJpeg(picture, white);
    const QPoint note(100, 100);
    WriteSettings(QStringLiteral("[Option]\nWallPic=%1\nUpDownX=%2\nUpDownY=%3\n"
                                 "[Font]\nName=DejaVu Sans\nSize=9\nHeight=-12\n")
                      .arg(picture)
                      .arg(note.x())
                      .arg(note.y()));
    const struct {
        const char* text;
        bool rightToLeft;
    } paragraphs[] = {
        {"שלום עולם", true},
        {"Buy milk", false},
        {"مرحبا بالعالم", true},
        {"Call 555 today", false},
        // A paragraph is as its first strong character.
        {"2024 תודה", true},
    };
    QStringList text;
    for (const auto& p : paragraphs) text.append(QString::fromUtf8(p.text));

    TForm1& form = MakeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    NoteBox& box = *control<NoteBox>(form, "Memo1");
    box.setPlainText(text.join(QLatin1Char('\n')));
    // The wallpaper rows below are worked out from the paragraph's index, so a wrapped paragraph
    // would shift every row after it.
    ASSERT_EQ(box.displayLines(), text) << "each paragraph is one line";
    const QImage shown = box.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb yellow = box.palette().color(QPalette::Base).rgb();
    std::vector<Ink> inBox;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // The cursor rectangle is in viewport coordinates, the same as the grabbed image.
        const QRect line = box.cursorRect(QTextCursor(block));
        inBox.push_back(InkIn(shown, 2, NoteBoxTextWidth, line.top(), line.height(),
                              [yellow](int, int) { return yellow; }));
    }

    const int spacing = control<UpDown>(form, "LineUpDown")->position();
    control<QPushButton>(form, "ChangeWall")->click();
    ASSERT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
    const QImage wallpaper = QImage(outputPath()).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(wallpaper.isNull());
    // The sheet without text serves as the paper, so its own dark pixels are not taken for ink.
    const QImage sheet = NoteSheet().convertToFormat(QImage::Format_RGB32);
    const NoteFont font = box.noteFont();
    const QFontMetrics metrics(ToQFont(font, PixelsPerInch()));
    const auto advance = NoteLineAdvance(font, spacing);

    for (std::size_t i = 0; i < std::size(paragraphs); ++i) {
        SCOPED_TRACE(paragraphs[i].text);
        // The product is cut to a whole pixel once, not line by line: an advance of 15.5 would put
        // index 3 at 46 pixels, not 45.
        const int top = note.y() + NoteFirstLineTop + int(i * advance);
        const Ink onWall = InkIn(wallpaper, note.x() + NoteTextLeft, NoteBoxTextWidth, top,
                                 metrics.ascent() + metrics.descent(), [&](int x, int y) {
                                     // Takes the note's corner off again: wallpaper pixel (110,
                                     // 130) is sheet pixel (10, 30).
                                     return sheet.pixel(x - note.x(), y - note.y());
                                 });
        // A blank row's -1 would otherwise pass the left-edge check below.
        ASSERT_GE(onWall.first, 0) << "nothing drawn";
        ASSERT_GE(inBox[i].first, 0) << "nothing shown";
        if (paragraphs[i].rightToLeft) {
            // Ink must reach the last four columns and also leave the left side free, so a line
            // filling the whole width would not pass as right-aligned.
            EXPECT_GE(onWall.last, NoteBoxTextWidth - 4);
            EXPECT_GT(onWall.first, 10);
        } else {
            EXPECT_LE(onWall.first, 3);
            EXPECT_LT(onWall.last, NoteBoxTextWidth - 10);
        }
        // The box shows the line where the wallpaper draws it.
        EXPECT_NEAR(inBox[i].first, onWall.first, 1);
        EXPECT_NEAR(inBox[i].last, onWall.last, 1);
    }
}
