// SPDX-License-Identifier: MIT
// The window from the keyboard: Tab through the controls, focus that shows,
// Escape that closes only what is open.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "ui/NoteBox.h"

namespace {

QWidget* Focused() { return QApplication::focusWidget(); }

}  // namespace

TEST_F(WindowTest, TabLeavesTheNoteBoxAndVisitsTheControlsInListOrder)
{
    TForm1& form = MakeWindow();
    form.OptionCheck->setChecked(true);
    form.OptionCheckClick();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo1->setPlainText(QStringLiteral("note"));
    form.Memo1->setFocus();

    // The shown controls that take focus, in the list's order after the note box.
    const QList<QWidget*> after{form.OpenPcture, form.ChangeWall, form.WallStype,   form.Edit1,
                                form.Edit2,      form.Edit3,      form.OptionCheck, form.suiButton1,
                                form.FontChange, form.Memo1};
    for (QWidget* next : after) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), next) << next->objectName().toStdString() << " expected, "
                                   << (Focused() ? Focused()->objectName().toStdString() : "none");
    }
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("note"));

    // Shift+Tab goes back; Ctrl+Tab types a tab where one is wanted.
    QTest::keyClick(form.Memo1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), form.FontChange);
    form.Memo1->setFocus();
    form.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(form.Memo1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Focused(), form.Memo1);
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("note\t"));
}

TEST_F(WindowTest, EveryFocusableControlShowsWhereFocusIs)
{
    TForm1& form = MakeWindow();
    form.OptionCheck->setChecked(true);
    form.OptionCheckClick();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Both looks: silvery buttons and list, blue fields and check box. The
    // note box shows its caret.
    for (QWidget* control : std::initializer_list<QWidget*>{
             form.suiButton1, form.FontChange, form.OpenPcture, form.ChangeWall, form.WallStype,
             form.Edit1, form.OptionCheck}) {
        SCOPED_TRACE(control->objectName().toStdString());
        form.Memo1->setFocus();
        const QImage unfocused = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const QImage focused = control->grab().toImage();
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                changed += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
        EXPECT_GE(changed, control->width() + control->height())
            << "the focus mark changes too few pixels";
    }
}

TEST_F(WindowTest, EscapeClosesAnOpenMenuAndOtherwiseDoesNothing)
{
    TForm1& form = MakeWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (QWidget* control :
         std::initializer_list<QWidget*>{form.Memo1, form.ChangeWall, form.OptionCheck}) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << control->objectName().toStdString();
    }
    EXPECT_FALSE(QFile::exists(notePath()));

    form.suiPopupMenu1->popup(form.mapToGlobal(QPoint(50, 50)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.suiPopupMenu1));
    QTest::keyClick(form.suiPopupMenu1, Qt::Key_Escape);
    EXPECT_FALSE(form.suiPopupMenu1->isVisible());
    EXPECT_TRUE(form.isVisible());
}
