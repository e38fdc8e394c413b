// SPDX-License-Identifier: MIT
// The 33-pixel number fields show every value of their ranges whole, with
// the locale's group separator.

#include <QCheckBox>
#include <QLineEdit>

#include "FormControls.h"
#include "WindowFixture.h"
#include "ui/UpDown.h"

namespace {

// The columns of `shot` that hold text: dark pixels inside the field's
// 1-pixel black border.
int InkedColumns(const QImage& shot)
{
    int columns = 0;
    for (int x = 1; x < shot.width() - 1; ++x) {
        for (int y = 1; y < shot.height() - 1; ++y) {
            if (qGray(shot.pixel(x, y)) < 128) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

}  // namespace

TEST_F(WindowTest, NumberFieldsShowEveryValueWhole)
{
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        TForm1& form = MakeWindow();
        control<QCheckBox>(form, "OptionCheck")->setChecked(true);
        form.OptionCheckClick();
        for (const auto& [field, spin] :
             {std::pair{control<QLineEdit>(form, "Edit1"), control<UpDown>(form, "UpDownX")},
              std::pair{control<QLineEdit>(form, "Edit2"), control<UpDown>(form, "UpDownY")},
              std::pair{control<QLineEdit>(form, "Edit3"), control<UpDown>(form, "LineUpDown")}}) {
            ASSERT_EQ(field->width(), 33);
            // The same field with room to spare shows what whole looks like.
            QLineEdit wide;
            wide.setStyleSheet(field->styleSheet());
            wide.setFont(field->font());
            wide.setTextMargins(field->textMargins());
            wide.resize(200, field->height());
            int cut = 0;
            QString firstCut;
            for (int value = spin->minimum(); value <= spin->maximum(); ++value) {
                spin->setPosition(value);
                wide.setText(field->text());
                wide.setCursorPosition(0);
                if (InkedColumns(field->grab().toImage()) != InkedColumns(wide.grab().toImage())) {
                    if (cut++ == 0) firstCut = field->text();
                }
            }
            EXPECT_EQ(cut, 0) << field->objectName().toStdString() << " cuts "
                              << firstCut.toStdString();
        }
        window.reset();
    }
}
