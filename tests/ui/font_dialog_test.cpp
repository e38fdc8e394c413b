// SPDX-License-Identifier: MIT
// The real font dialog, answered the way a user answers it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QTimer>
#include <optional>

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

}  // namespace
