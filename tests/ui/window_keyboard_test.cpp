// SPDX-License-Identifier: MIT
// The window from the keyboard: Tab through the controls, focus that shows,
// Escape that closes only what is open.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "WindowFixture.h"
#include "support/TestFiles.h"
#include "ui/NoteBox.h"
#include "ui/NoteKeeper.h"

namespace {

QWidget* Focused() { return QApplication::focusWidget(); }

}  // namespace

TEST_F(WindowTest, TabVisitsTheShownControlsInTheOrderTheyAreSeen)
{
    TForm1& form = MakeWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo1->setPlainText(QStringLiteral("note"));

    // From the note box round to it again: left column top to bottom, the
    // check box and the note, then the bottom row left to right.
    const struct {
        bool options;
        QList<QWidget*> cycle;
    } cases[] = {
        {true,
         {form.ChangeWall, form.suiButton1, form.Edit1, form.Edit2, form.Edit3, form.FontChange,
          form.OpenPcture, form.WallStype, form.OptionCheck, form.Memo1}},
        {false,
         {form.RecommendsButton, form.SuggestionButton, form.ChangeWall, form.suiButton1,
          form.OptionCheck, form.Memo1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options ? "options open" : "options closed");
        form.OptionCheck->setChecked(c.options);
        form.OptionCheckClick();
        form.Memo1->setFocus();
        for (QWidget* next : c.cycle) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
            EXPECT_EQ(Focused(), next)
                << next->objectName().toStdString() << " expected, "
                << (Focused() ? Focused()->objectName().toStdString() : "none");
        }
        // Shift+Tab walks the same way back.
        for (auto it = c.cycle.rbegin() + 1; it != c.cycle.rend(); ++it) {
            QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(Focused(), *it) << (*it)->objectName().toStdString();
        }
    }
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("note"));

    // Ctrl+Tab types a tab where one is wanted.
    form.Memo1->setFocus();
    form.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(form.Memo1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Focused(), form.Memo1);
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("note\t"));
}

TEST_F(WindowTest, EnterPressesTheFocusedButton)
{
    TForm1& form = MakeWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const struct {
        QPushButton* button;
        bool options;
        std::function<int()> effect;  // counts what the press did
    } cases[] = {
        {form.FontChange, true, [this] { return fontDialog->runs; }},
        {form.OpenPcture, true, [this] { return pictureDialog->runs; }},
        // No picture chosen: Save & Close asks for one first.
        {form.ChangeWall, true, [this] { return pictureDialog->runs; }},
        {form.SuggestionButton, false, [this] { return int(log.mailLinks.size()); }},
        {form.RecommendsButton, false, [this] { return int(log.mailLinks.size()); }},
        {form.suiButton1, false, [&form] { return form.isVisible() ? 0 : 1; }},
    };
    for (const auto& c : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            if (!form.isVisible()) break;
            SCOPED_TRACE(c.button->objectName().toStdString() +
                         (key == Qt::Key_Enter ? " keypad" : ""));
            form.OptionCheck->setChecked(c.options);
            form.OptionCheckClick();
            c.button->setFocus();
            ASSERT_TRUE(c.button->hasFocus());
            const int before = c.effect();
            QTest::keyClick(c.button, key);
            EXPECT_EQ(c.effect(), before + 1);
        }
    }
    EXPECT_FALSE(form.isVisible());
}

TEST_F(WindowTest, ShiftF10OpensTheMenuAtTheFocusedControl)
{
    TForm1& form = MakeWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (QWidget* control : std::initializer_list<QWidget*>{form.ChangeWall, form.Memo1}) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.suiPopupMenu1));
        EXPECT_TRUE(form.suiPopupMenu1->geometry().contains(
            control->mapToGlobal(control->rect().center()) + QPoint(1, 1)))
            << "the menu opens where the focus is";
        // In the note box the note's edit actions come first.
        const bool editActions = form.suiPopupMenu1->actions().first() != form.Option1;
        EXPECT_EQ(editActions, control == form.Memo1);
        QTest::keyClick(form.suiPopupMenu1, Qt::Key_Escape);
        EXPECT_FALSE(form.suiPopupMenu1->isVisible());
        QApplication::processEvents();
    }
}

TEST_F(WindowTest, EveryAccessKeyBelongsToOneShownControlAndPressesIt)
{
    TForm1& form = MakeWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (const bool options : {false, true}) {
        SCOPED_TRACE(options ? "options open" : "options closed");
        form.OptionCheck->setChecked(options);
        form.OptionCheckClick();
        QMap<QString, QString> owners;
        for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            if (key.isEmpty()) continue;
            const QString name = key.toString();
            EXPECT_FALSE(owners.contains(name))
                << name.toStdString() << " is both " << owners.value(name).toStdString() << " and "
                << button->objectName().toStdString();
            owners.insert(name, button->objectName());
        }
    }

    // Alt+S is Save & Close's whatever else is shown: it asks for a picture.
    form.OptionCheck->setChecked(false);
    form.OptionCheckClick();
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_S, Qt::AltModifier);
    // An access key presses its button with a short animation.
    EXPECT_TRUE(QTest::qWaitFor([this] { return pictureDialog->runs > 0; }, 2000));
    EXPECT_EQ(pictureDialog->runs, 1);
    EXPECT_TRUE(log.mailLinks.isEmpty());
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

// On the first run the design text is a placeholder: the box's first focus,
// from the keyboard or a click, selects it all so the first keystroke
// replaces it, and nothing is written before the user types. A loaded note,
// even one that reads the same, is never selected.
TEST_F(WindowTest, FirstKeystrokeReplacesTheDesignTextOfAFirstRun)
{
    const struct {
        const char* name;
        bool loaded;
        bool click;
        QString expected;
    } cases[] = {
        {"first run, focus at start", false, false, QStringLiteral("abc")},
        {"first run, a click in the box", false, true, QStringLiteral("abc")},
        {"a loaded note that reads the same", true, false, QStringLiteral("Edit here...abc")},
        {"a loaded note, a click at its end", true, true, QStringLiteral("Edit here...abc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(notePath());
        if (c.loaded) WriteAll(notePath(), "Edit here...");
        TForm1& form = MakeWindow();
        NoteBox* box = form.Memo1;
        if (c.click) form.OptionCheck->setFocus();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        if (c.click) {
            // Past the text's end, where a click puts the cursor at the end.
            QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                              box->viewport()->rect().bottomRight() - QPoint(4, 4));
        }
        ASSERT_EQ(Focused(), box);
        EXPECT_EQ(box->textCursor().hasSelection(), !c.loaded);
        QTest::qWait(2 * NoteKeeper::SaveDelayMs);
        EXPECT_EQ(QFile::exists(notePath()), c.loaded) << "written before anything was typed";

        if (c.loaded) box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("abc"));
        EXPECT_EQ(box->noteText(), c.expected);
        // A second focus leaves what the user typed alone.
        form.OptionCheck->setFocus();
        box->setFocus();
        EXPECT_FALSE(box->textCursor().hasSelection());
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(notePath()), c.expected.toUtf8(),
                                  10 * NoteKeeper::SaveDelayMs);
        window.reset();
    }
}
