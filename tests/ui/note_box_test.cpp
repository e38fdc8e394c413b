// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "persist/NoteFile.h"
#include "ui/NoteBox.h"

namespace {

// Starts two characters short of the capacity, then pastes, types, replaces and deletes at the end
// of the note. Input is cut to the room left: only the first two of three pasted characters go in,
// and later keys are ignored until something is removed.
TEST(NoteBox, TypingAndPastingStopAtTheNoteCapacity)
{
    NoteBox box;
    box.setPlainText(QString(NoteCapacity - 2, QLatin1Char('a')));
    box.moveCursor(QTextCursor::End);

    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    box.paste();
    EXPECT_EQ(box.toPlainText().size(), NoteCapacity);
    EXPECT_TRUE(box.toPlainText().endsWith(QLatin1String("axy")));

    QTest::keyClick(&box, Qt::Key_B);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.toPlainText().size(), NoteCapacity);

    // Replacing a selection makes room for what replaces it.
    box.moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
    QTest::keyClick(&box, Qt::Key_Q);
    EXPECT_TRUE(box.toPlainText().endsWith(QLatin1String("axq")));

    QTest::keyClick(&box, Qt::Key_Backspace);
    // The line break counts as one character, so it takes the place the backspace freed.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(box.toPlainText().endsWith(QLatin1String("ax\n")));
}

}  // namespace
