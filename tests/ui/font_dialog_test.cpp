// SPDX-License-Identifier: MIT
// The real font dialog, answered the way a user answers it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>

#include "compose/note/NoteFontDrawing.h"
#include "desktop/PixelsPerInch.h"
#include "ui/FontDialog.h"

namespace {

struct Answer {
    QString shownWritingSystem;  // what the dialog showed when it opened
};

// Opens the dialog preset with `font`; picks `writingSystem` in it when
// given, as a user does, then confirms.
Answer ConfirmWith(FontDialog& dialog, const NoteFont& font,
                   std::optional<QFontDatabase::WritingSystem> writingSystem)
{
    Answer answer;
    const auto answerBox = [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* systems = box->findChild<QComboBox*>();
        ASSERT_NE(systems, nullptr);
        answer.shownWritingSystem = systems->currentText();
        if (writingSystem) {
            const int index = systems->findText(QFontDatabase::writingSystemName(*writingSystem));
            ASSERT_GE(index, 0);
            systems->setCurrentIndex(index);
            Q_EMIT systems->activated(index);
        }
        box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
    QTimer::singleShot(0, [&] {
        answerBox();
        // A box the answer did not close is cancelled, so the test never hangs.
        if (QWidget* left = QApplication::activeModalWidget()) left->close();
    });
    dialog.setFont(font);
    EXPECT_TRUE(dialog.execute(nullptr));
    return answer;
}

TEST(FontDialog, TheWritingSystemChosenSetsTheCharacterSet)
{
    const struct {
        int preset;
        const char* shown;
        std::optional<QFontDatabase::WritingSystem> chosen;
        int charset;
    } cases[] = {
        {1, "Any", QFontDatabase::Greek, 161},
        {1, "Any", QFontDatabase::SimplifiedChinese, 134},
        {134, "Simplified Chinese", QFontDatabase::Cyrillic, 204},
        {134, "Simplified Chinese", QFontDatabase::Latin, 0},
        {0, "Latin", QFontDatabase::Any, 1},
        // Left as shown, the character set stays, also one that only
        // shares its writing system with others.
        {134, "Simplified Chinese", std::nullopt, 134},
        {238, "Latin", std::nullopt, 238},
        {1, "Any", std::nullopt, 1},
    };
    const std::unique_ptr<FontDialog> dialog = MakeSystemFontDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.preset) + " " + c.shown);
        NoteFont font;
        font.name = QStringLiteral("DejaVu Sans");
        font.charset = c.preset;
        const Answer answer = ConfirmWith(*dialog, font, c.chosen);
        EXPECT_EQ(answer.shownWritingSystem, QString::fromLatin1(c.shown));
        EXPECT_EQ(dialog->font().charset, c.charset);
    }
}

// Opens the dialog preset with `font`, notes the font it shows, lets `change`
// act on it (nothing when null), then confirms.
QFont ShownThenConfirmed(FontDialog& dialog, const NoteFont& font,
                         const std::function<void(QFontDialog&)>& change)
{
    QFont shown;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        auto* fonts = box != nullptr ? box->findChild<QFontDialog*>() : nullptr;
        if (fonts != nullptr) {
            shown = fonts->currentFont();
            if (change) change(*fonts);
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
        if (QWidget* left = QApplication::activeModalWidget()) left->close();
    });
    dialog.setFont(font);
    EXPECT_TRUE(dialog.execute(nullptr));
    return shown;
}

TEST(FontDialog, OpensOnTheFontTheNoteBoxShowsAndKeepsItWhenConfirmedUnchanged)
{
    const auto styled = [](const char* name, int size, bool bold, bool italic, int charset) {
        NoteFont font;
        font.name = QString::fromUtf8(name);
        font.size = size;
        font.height = -size * 96 / 72;
        font.bold = bold;
        font.italic = italic;
        font.charset = charset;
        return font;
    };
    // Faces a Linux desktop rarely has, and one it has.
    const NoteFont presets[] = {
        styled("Tahoma", 9, false, false, 1),       styled("Tahoma", 18, true, false, 0),
        styled("宋体", 12, false, false, 134),      styled("No Such Face", 10, true, true, 1),
        styled("DejaVu Sans", 11, false, false, 0),
    };
    const std::unique_ptr<FontDialog> dialog = MakeSystemFontDialog();
    for (const NoteFont& preset : presets) {
        SCOPED_TRACE(preset.name.toStdString() + " " + std::to_string(preset.size));
        const QFontInfo drawn(ToQFont(preset, PixelsPerInch()));
        const QFont shown = ShownThenConfirmed(*dialog, preset, nullptr);
        EXPECT_EQ(shown.family().toStdString(), drawn.family().toStdString());
        EXPECT_EQ(shown.bold(), preset.bold);
        EXPECT_EQ(shown.italic(), preset.italic);
        EXPECT_EQ(shown.pointSize(), preset.size);
        EXPECT_TRUE(dialog->font() == preset) << dialog->font().name.toStdString();
    }

    // A change the user makes is taken, in the face the dialog showed.
    const NoteFont tahoma = presets[0];
    const QFont shown = ShownThenConfirmed(*dialog, tahoma, [](QFontDialog& fonts) {
        QFont larger = fonts.currentFont();
        larger.setPointSize(14);
        fonts.setCurrentFont(larger);
    });
    EXPECT_EQ(dialog->font().name, shown.family());
    EXPECT_EQ(dialog->font().size, 14);
    EXPECT_FALSE(dialog->font().bold);
    EXPECT_FALSE(dialog->font().italic);
}

}  // namespace
