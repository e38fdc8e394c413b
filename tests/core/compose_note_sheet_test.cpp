// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFile>

#include "compose/note/NoteSheet.h"

namespace {

// The built-in sheet reads the same through its own decoder as through Qt's
// bitmap reader, and has the size the window and the wallpaper rely on.
TEST(NoteSheet, MatchesTheBitmapAsQtReadsIt)
{
    const QImage sheet = NoteSheet();
    ASSERT_EQ(sheet.size(), QSize(NoteSheetWidth, NoteSheetHeight));
    EXPECT_EQ(sheet.format(), QImage::Format_RGB32);
    const QImage viaQt = QImage(QStringLiteral(":/quillet/NoteSheet.bmp"), "BMP")
                             .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(sheet, viaQt);
}

}  // namespace
