// SPDX-License-Identifier: MIT
// What a screen reader hears: every control has a name and a description,
// and the number fields are named by their labels.

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FormControls.h"
#include "WindowFixture.h"
#include "ui/NoteBox.h"
#include "ui/UpDown.h"

// The table holds controls of both states of the option box, so a control needs its name and
// description even while it is hidden.
TEST_F(WindowTest, EveryControlHasAnAccessibleNameAndDescription)
{
    TForm1& form = MakeWindow();
    struct Named {
        QWidget* widget;
        QString name;
    };
    // The names are plain text as a reader speaks them: "Save & Close" has its single "&" and no
    // shortcut mark.
    const Named controls[] = {
        {control<NoteBox>(form, "Memo1"), QStringLiteral("Note")},
        {control<QLineEdit>(form, "Edit1"), QStringLiteral("Left")},
        {control<QLineEdit>(form, "Edit2"), QStringLiteral("Top")},
        {control<QLineEdit>(form, "Edit3"), QStringLiteral("Space")},
        {control<UpDown>(form, "UpDownX"), QStringLiteral("Left up or down")},
        {control<UpDown>(form, "UpDownY"), QStringLiteral("Top up or down")},
        {control<UpDown>(form, "LineUpDown"), QStringLiteral("Space up or down")},
        {control<QComboBox>(form, "WallStype"), QStringLiteral("Display style")},
        {control<QCheckBox>(form, "OptionCheck"), QStringLiteral("Option")},
        {control<QPushButton>(form, "suiButton1"), QStringLiteral("Close")},
        {control<QPushButton>(form, "ChangeWall"), QStringLiteral("Save & Close")},
        {control<QPushButton>(form, "FontChange"), QStringLiteral("Font")},
        {control<QPushButton>(form, "OpenPcture"), QStringLiteral("Select Wallpaper")},
        {control<QPushButton>(form, "SuggestionButton"), QStringLiteral("Suggestion & Feedback")},
        {control<QPushButton>(form, "RecommendsButton"),
         QStringLiteral("Recommends to the friend")},
        {control<QLineEdit>(form, "WallPath"), QStringLiteral("Wallpaper folder")},
        {control<QPushButton>(form, "SelectWallPath"), QStringLiteral("Select wallpaper folder")},
        {control<QLabel>(form, "Image1"), QStringLiteral("Picture preview")},
        {control<QLabel>(form, "Image2"), QStringLiteral("Note sheet")},
    };
    for (const Named& c : controls) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        // Qt keeps and owns the interface, so it is not deleted here. It can be null, hence the
        // check before it is used.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(c.widget->accessibleName().toStdString(), c.name.toStdString());
        // The widget's property and the interface's answer are separate things: an interface can
        // work out a name of its own, so both are compared.
        EXPECT_EQ(reader->text(QAccessible::Name), c.name);
        EXPECT_FALSE(reader->text(QAccessible::Description).isEmpty());
    }

    // The labels name their fields and take the reader to them.
    for (const auto& [label, field] :
         {std::pair{control<QLabel>(form, "Label2"), control<QLineEdit>(form, "Edit1")},
          std::pair{control<QLabel>(form, "Label1"), control<QLineEdit>(form, "Edit2")},
          std::pair{control<QLabel>(form, "Label3"), control<QLineEdit>(form, "Edit3")}}) {
        // The numbers do not run in parallel: Label2 belongs to Edit1 and Label1 to Edit2.
        EXPECT_EQ(label->buddy(), field);
        // Together with the table above this ties the label's text down: Edit1 is named "Left", so
        // Label2 must read exactly that.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
                  label->text());
        // Asks for the objects that label this field, the way back from the field to its label.
        const auto relations =
            QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
        // Exactly one, and asserted, because first() on an empty list is not allowed.
        ASSERT_EQ(relations.size(), 1);
        EXPECT_EQ(relations.first().first->object(), label);
    }
}

TEST_F(WindowTest, ScreenReaderHearsAFrameNamedByItsTitleAndValuesWhereThereAreValues)
{
    TForm1& form = MakeWindow();
    // Opens the options, so that the number fields and the style list can be shown and belong in
    // the frame's list. setChecked() does not emit clicked(), so the handler is called directly.
    control<QCheckBox>(form, "OptionCheck")->setChecked(true);
    form.OptionCheckClick();

    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("Quillet"));

    // The frame lists what can be shown, never the folder controls.
    QList<QObject*> listed;
    // Walks the children as a reader does. child() and indexOfChild() must agree, or a reader
    // could not tell where it is in the list.
    for (int i = 0; i < frame->childCount(); ++i) {
        QAccessibleInterface* child = frame->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(frame->indexOfChild(child), i);
        // The objects behind the interfaces are collected so that they can be compared with the
        // widgets themselves.
        listed.append(child->object());
    }
    // Left out even though the options are open at this point.
    for (QWidget* never : std::initializer_list<QWidget*>{
             control<QPushButton>(form, "SelectWallPath"), control<QLineEdit>(form, "WallPath")})
        EXPECT_FALSE(listed.contains(never)) << never->objectName().toStdString();
    for (QWidget* shown : std::initializer_list<QWidget*>{
             control<NoteBox>(form, "Memo1"), control<QPushButton>(form, "ChangeWall"),
             control<QComboBox>(form, "WallStype"), control<QLineEdit>(form, "Edit1"),
             control<UpDown>(form, "UpDownX")})
        EXPECT_TRUE(listed.contains(shown)) << shown->objectName().toStdString();

    // The style list: named by what it is, its entry as its value.
    QAccessibleInterface* styles =
        QAccessible::queryAccessibleInterface(control<QComboBox>(form, "WallStype"));
    EXPECT_EQ(styles->role(), QAccessible::ComboBox);
    // The interface was fetched before this change, so the value below has to be read from the
    // list at the time of asking. The name must not follow the entry.
    control<QComboBox>(form, "WallStype")->setCurrentIndex(3);
    EXPECT_EQ(styles->text(QAccessible::Name), QStringLiteral("Display style"));
    EXPECT_EQ(styles->text(QAccessible::Value), QStringLiteral("Full Screen Display"));

    // The spin buttons are spin boxes with the field's number as their value.
    const struct {
        UpDown* spin;
        QLineEdit* field;
        int max;
    } spins[] = {{control<UpDown>(form, "UpDownX"), control<QLineEdit>(form, "Edit1"), 1024},
                 {control<UpDown>(form, "UpDownY"), control<QLineEdit>(form, "Edit2"), 768},
                 {control<UpDown>(form, "LineUpDown"), control<QLineEdit>(form, "Edit3"), 50}};
    // Each spin button must report the range 0 to `max`, the same limits that typed numbers are
    // held to.
    for (const auto& s : spins) {
        SCOPED_TRACE(s.spin->objectName().toStdString());
        QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(s.spin);
        EXPECT_EQ(spin->role(), QAccessible::SpinBox);
        // Null for a control that offers no value, so it is asserted before the range is read.
        QAccessibleValueInterface* value = spin->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), s.max);
        // Compared with the position the window started with, before the next line changes it.
        EXPECT_EQ(value->currentValue().toInt(), s.spin->position());
        // 7 lies within all three ranges. A value set through the reader has to reach the field as
        // if it had been stepped or typed.
        value->setCurrentValue(7);
        EXPECT_EQ(s.field->text(), QStringLiteral("7"));
        EXPECT_EQ(spin->text(QAccessible::Value), QStringLiteral("7"));
    }
}
