// SPDX-License-Identifier: MIT
// What a screen reader hears: every control has a name and a description,
// and the number fields are named by their labels.

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "WindowFixture.h"
#include "ui/NoteBox.h"
#include "ui/UpDown.h"

TEST_F(WindowTest, EveryControlHasAnAccessibleNameAndDescription)
{
    TForm1& form = MakeWindow();
    struct Named {
        QWidget* control;
        QString name;
    };
    const Named controls[] = {
        {form.Memo1, QStringLiteral("Note")},
        {form.Edit1, QStringLiteral("Left")},
        {form.Edit2, QStringLiteral("Top")},
        {form.Edit3, QStringLiteral("Space")},
        {form.UpDownX, QStringLiteral("Left up or down")},
        {form.UpDownY, QStringLiteral("Top up or down")},
        {form.LineUpDown, QStringLiteral("Space up or down")},
        {form.WallStype, QStringLiteral("Display style")},
        {form.OptionCheck, QStringLiteral("Option")},
        {form.suiButton1, QStringLiteral("Close")},
        {form.ChangeWall, QStringLiteral("Save & Close")},
        {form.FontChange, QStringLiteral("Font")},
        {form.OpenPcture, QStringLiteral("Select Wallpaper")},
        {form.SuggestionButton, QStringLiteral("Suggestion & Feedback")},
        {form.RecommendsButton, QStringLiteral("Recommends to the friend")},
        {form.WallPath, QStringLiteral("Wallpaper folder")},
        {form.SelectWallPath, QStringLiteral("Select wallpaper folder")},
        {form.Image1, QStringLiteral("Picture preview")},
        {form.Image2, QStringLiteral("Note sheet")},
    };
    for (const Named& c : controls) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(c.control->accessibleName().toStdString(), c.name.toStdString());
        // A list reads out its chosen entry as its name.
        if (c.control != form.WallStype) {
            EXPECT_EQ(reader->text(QAccessible::Name), c.name);
        }
        EXPECT_FALSE(reader->text(QAccessible::Description).isEmpty());
    }

    // The labels name their fields and take the reader to them.
    for (const auto& [label, field] :
         {std::pair{form.Label2, form.Edit1}, std::pair{form.Label1, form.Edit2},
          std::pair{form.Label3, form.Edit3}}) {
        EXPECT_EQ(label->buddy(), field);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
                  label->text());
        const auto relations =
            QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
        ASSERT_EQ(relations.size(), 1);
        EXPECT_EQ(relations.first().first->object(), label);
    }
}
