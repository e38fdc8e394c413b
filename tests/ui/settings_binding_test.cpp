// SPDX-License-Identifier: MIT
// The settings keys bound to the window's controls by name.

#include <QComboBox>
#include <QLineEdit>

#include "FormControls.h"
#include "WindowFixture.h"
#include "persist/SettingsFileKeys.h"
#include "ui/NoteBox.h"
#include "ui/UpDown.h"

namespace {

// A key the binding finds no control for is one the window keeps itself.
TEST_F(WindowTest, EveryKeyIsAControlOrTheWindowsOwn)
{
    TForm1& form = MakeWindow({}, false);
    // Keys with no control of their own. Those of the section "Font" are let through by their
    // section, so they need no entry here.
    const QStringList windowsOwn{QStringLiteral("Top"), QStringLiteral("Left"),
                                 QStringLiteral("InitMax"), QStringLiteral("WallPic")};
    QStringList bound;
    for (const SettingsKey& key : SettingsKeys) {
        const QString name = QLatin1String(key.key);
        // Only direct children count: a widget of that name nested inside another control does not
        // make the key bound.
        if (form.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly) != nullptr)
            bound.append(name);
        else
            EXPECT_TRUE(windowsOwn.contains(name) || QLatin1String(key.section) == "Font")
                << key.section << "/" << key.key << " is neither a control nor the window's own";
    }
    // The comparison includes the order, which is that of SettingsKeys. A new key that has a
    // control must be added here at its place.
    EXPECT_EQ(bound, (QStringList{QStringLiteral("UpDownX"), QStringLiteral("UpDownY"),
                                  QStringLiteral("LineUpDown"), QStringLiteral("WallStype"),
                                  QStringLiteral("WallPath")}));
}

TEST_F(WindowTest, SettingsGoIntoTheControlsNamedAfterTheirKeysAndComeBack)
{
    TForm1& form = MakeWindow({}, false);
    WallSettings s;
    // Above 999, so that the field's text "1,000" and the position 1000 differ and both can be
    // checked.
    s.noteX = 1000;
    s.noteY = 7;
    s.spacing = 42;
    s.styleIndex = StretchDisplay;
    s.font.name = QStringLiteral("DejaVu Serif");
    s.font.bold = true;
    s.picturePath = dir.file(QStringLiteral("sea.jpg"));
    s.wallFolder = dir.path() + QLatin1Char('/');
    form.ApplySettings(s);

    EXPECT_EQ(control<UpDown>(form, "UpDownX")->position(), 1000);
    EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), QStringLiteral("1,000"));
    EXPECT_EQ(control<UpDown>(form, "UpDownY")->position(), 7);
    EXPECT_EQ(control<UpDown>(form, "LineUpDown")->position(), 42);
    EXPECT_EQ(control<QComboBox>(form, "WallStype")->currentText(),
              QStringLiteral("Stretch Display"));
    EXPECT_EQ(control<QLineEdit>(form, "WallPath")->text(), s.wallFolder);
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->noteFont(), s.font);
    EXPECT_EQ(form.picturePath(), s.picturePath);

    // What the user changes in the controls is what is read back.
    control<QLineEdit>(form, "Edit2")->setText(QStringLiteral("768"));
    // Two steps down from the 42 applied above give the 40 read back below.
    control<UpDown>(form, "LineUpDown")->stepBy(-2);
    control<QComboBox>(form, "WallStype")->setCurrentIndex(TileDisplay);
    control<QLineEdit>(form, "WallPath")->setText(QStringLiteral("/pictures/"));
    const WallSettings read = form.ReadSettings();
    // Not touched since it was applied: shown as "1,000", it must still be read as the number
    // 1000.
    EXPECT_EQ(read.noteX, 1000);
    EXPECT_EQ(read.noteY, 768);
    EXPECT_EQ(read.spacing, 40);
    EXPECT_EQ(read.styleIndex, TileDisplay);
    EXPECT_EQ(read.wallFolder, QStringLiteral("/pictures/"));
    // The font and the picture path were not changed in any control, so they must come back as
    // they went in.
    EXPECT_EQ(read.font, s.font);
    EXPECT_EQ(read.picturePath, s.picturePath);

    // A style the list does not have selects none.
    for (const int style : {NoDisplayStyle, FullScreenDisplay + 1, 100}) {
        // The value for no style, the first number past the last style, and one far beyond.
        s.styleIndex = style;
        form.ApplySettings(s);
        EXPECT_EQ(control<QComboBox>(form, "WallStype")->currentIndex(), -1) << style;
        // The number itself is not kept: 100 selects nothing, index -1, and is read back as
        // NoDisplayStyle.
        EXPECT_EQ(form.ReadSettings().styleIndex, NoDisplayStyle) << style;
    }
}

}  // namespace
