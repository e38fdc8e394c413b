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
        EXPECT_EQ(reader->text(QAccessible::Name), c.name);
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

TEST_F(WindowTest, ScreenReaderHearsAFrameNamedByItsTitleAndValuesWhereThereAreValues)
{
    TForm1& form = MakeWindow();
    form.OptionCheck->setChecked(true);
    form.OptionCheckClick();

    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("Quillet"));

    // The frame lists what can be shown, never the folder controls.
    QList<QObject*> listed;
    for (int i = 0; i < frame->childCount(); ++i) {
        QAccessibleInterface* child = frame->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(frame->indexOfChild(child), i);
        listed.append(child->object());
    }
    for (QWidget* never : std::initializer_list<QWidget*>{form.SelectWallPath, form.WallPath})
        EXPECT_FALSE(listed.contains(never)) << never->objectName().toStdString();
    for (QWidget* shown : std::initializer_list<QWidget*>{form.Memo1, form.ChangeWall,
                                                          form.WallStype, form.Edit1, form.UpDownX})
        EXPECT_TRUE(listed.contains(shown)) << shown->objectName().toStdString();

    // The style list: named by what it is, its entry as its value.
    QAccessibleInterface* styles = QAccessible::queryAccessibleInterface(form.WallStype);
    EXPECT_EQ(styles->role(), QAccessible::ComboBox);
    form.WallStype->setCurrentIndex(3);
    EXPECT_EQ(styles->text(QAccessible::Name), QStringLiteral("Display style"));
    EXPECT_EQ(styles->text(QAccessible::Value), QStringLiteral("Full Screen Display"));

    // The spin buttons are spin boxes with the field's number as their value.
    const struct {
        UpDown* spin;
        QLineEdit* field;
        int max;
    } spins[] = {{form.UpDownX, form.Edit1, 1024},
                 {form.UpDownY, form.Edit2, 768},
                 {form.LineUpDown, form.Edit3, 50}};
    for (const auto& s : spins) {
        SCOPED_TRACE(s.spin->objectName().toStdString());
        QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(s.spin);
        EXPECT_EQ(spin->role(), QAccessible::SpinBox);
        QAccessibleValueInterface* value = spin->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), s.max);
        EXPECT_EQ(value->currentValue().toInt(), s.spin->position());
        value->setCurrentValue(7);
        EXPECT_EQ(s.field->text(), QStringLiteral("7"));
        EXPECT_EQ(spin->text(QAccessible::Value), QStringLiteral("7"));
    }
}
