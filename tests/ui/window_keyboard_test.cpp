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

#include "FormControls.h"
#include "WindowFixture.h"
#include "support/TestFiles.h"
#include "ui/NoteBox.h"
#include "ui/NoteKeeper.h"

namespace {

// Drives the window with simulated key presses and checks what a user would notice: where focus
// is, what got pressed, which menu is open and what reached the note file. Most tests make a
// window, activate it and wait for that before sending keys, because focusWidget() gives null
// while no window of the application is active. Effects are read from the run counters of the
// fixture's dialogs and from its log. To switch the options, tests set OptionCheck and then call
// OptionCheckClick themselves, since setChecked() emits no clicked signal.
QWidget* Focused() { return QApplication::focusWidget(); }

}  // namespace

TEST_F(WindowTest, TabVisitsTheShownControlsInTheOrderTheyAreSeen)
{
    TForm1& form = MakeWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A known text, compared after the walks to show that Tab moved the focus and typed nothing.
    control<NoteBox>(form, "Memo1")->setPlainText(QStringLiteral("note"));

    // From the note box round to it again: left column top to bottom, the
    // check box and the note, then the bottom row left to right.
    const struct {
        // Open, the cycle has ten stops; closed, it has six, because the two mail buttons replace
        // the fields, the font and picture buttons and the style list.
        bool options;
        QList<QWidget*> cycle;
    } cases[] = {
        {true,
         {control<QPushButton>(form, "ChangeWall"), control<QPushButton>(form, "suiButton1"),
          control<QLineEdit>(form, "Edit1"), control<QLineEdit>(form, "Edit2"),
          control<QLineEdit>(form, "Edit3"), control<QPushButton>(form, "FontChange"),
          control<QPushButton>(form, "OpenPcture"), control<QComboBox>(form, "WallStype"),
          control<QCheckBox>(form, "OptionCheck"), control<NoteBox>(form, "Memo1")}},
        {false,
         {control<QPushButton>(form, "RecommendsButton"),
          control<QPushButton>(form, "SuggestionButton"), control<QPushButton>(form, "ChangeWall"),
          control<QPushButton>(form, "suiButton1"), control<QCheckBox>(form, "OptionCheck"),
          control<NoteBox>(form, "Memo1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options ? "options open" : "options closed");
        control<QCheckBox>(form, "OptionCheck")->setChecked(c.options);
        form.OptionCheckClick();
        // Both cycles list what follows the note box, so each walk has to start there.
        control<NoteBox>(form, "Memo1")->setFocus();
        for (QWidget* next : c.cycle) {
            // The key goes to whatever really has focus, as a user's would, so one wrong stop
            // shifts the steps after it too.
            QTest::keyClick(Focused(), Qt::Key_Tab);
            EXPECT_EQ(Focused(), next)
                << next->objectName().toStdString() << " expected, "
                << (Focused() ? Focused()->objectName().toStdString() : "none");
        }
        // Shift+Tab walks the same way back.
        for (auto it = c.cycle.rbegin() + 1; it != c.cycle.rend(); ++it) {
            // The forward walk ended on the note box, the last entry, so the way back starts one
            // before it: nine steps for the ten-stop cycle. Qt reports Shift+Tab as Key_Backtab
            // with the Shift modifier.
            QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(Focused(), *it) << (*it)->objectName().toStdString();
        }
    }
    // Each walk sent both a Tab and a Backtab to the note box, and neither may have changed the
    // text.
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->toPlainText(), QStringLiteral("note"));

    // Ctrl+Tab types a tab where one is wanted.
    control<NoteBox>(form, "Memo1")->setFocus();
    // The expected "note\t" needs the cursor behind the text before the tab is typed.
    control<NoteBox>(form, "Memo1")->moveCursor(QTextCursor::End);
    QTest::keyClick(control<NoteBox>(form, "Memo1"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Focused(), control<NoteBox>(form, "Memo1"));
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->toPlainText(), QStringLiteral("note\t"));
}

TEST_F(WindowTest, EnterPressesTheFocusedButton)
{
    TForm1& form = MakeWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const struct {
        QPushButton* button;
        // The state in which the button is shown. A hidden button cannot take focus, so a wrong
        // value here fails at the hasFocus() check.
        bool options;
        std::function<int()> effect;  // counts what the press did
    } cases[] = {
        {control<QPushButton>(form, "FontChange"), true, [this] { return fontDialog->runs; }},
        {control<QPushButton>(form, "OpenPcture"), true, [this] { return pictureDialog->runs; }},
        // No picture chosen: Save & Close asks for one first.
        {control<QPushButton>(form, "ChangeWall"), true, [this] { return pictureDialog->runs; }},
        {control<QPushButton>(form, "SuggestionButton"), false,
         [this] { return int(log.mailLinks.size()); }},
        {control<QPushButton>(form, "RecommendsButton"), false,
         [this] { return int(log.mailLinks.size()); }},
        {control<QPushButton>(form, "suiButton1"), false,
         [&form] { return form.isVisible() ? 0 : 1; }},
    };
    for (const auto& c : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Return on suiButton1 hides the window, so its keypad turn is skipped. That row has
            // to stay last, as rows after it would be skipped as well.
            if (!form.isVisible()) break;
            SCOPED_TRACE(c.button->objectName().toStdString() +
                         (key == Qt::Key_Enter ? " keypad" : ""));
            control<QCheckBox>(form, "OptionCheck")->setChecked(c.options);
            form.OptionCheckClick();
            c.button->setFocus();
            ASSERT_TRUE(c.button->hasFocus());
            // Compared as a difference because rows share counters: OpenPcture and ChangeWall both
            // raise pictureDialog->runs, and both mail buttons add to mailLinks.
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
    for (QWidget* widget : std::initializer_list<QWidget*>{control<QPushButton>(form, "ChangeWall"),
                                                           control<NoteBox>(form, "Memo1")}) {
        SCOPED_TRACE(widget->objectName().toStdString());
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
        // keyClick() delivers the key synchronously, so the handler has to return with the menu
        // still open. A blocking exec() would hold the test in the line above.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control<QMenu>(form, "suiPopupMenu1")));
        // Asks only that the menu covers a point next to the control's centre, not that its corner
        // sits there, which leaves room for a menu moved to fit the screen.
        EXPECT_TRUE(control<QMenu>(form, "suiPopupMenu1")
                        ->geometry()
                        .contains(widget->mapToGlobal(widget->rect().center()) + QPoint(1, 1)))
            << "the menu opens where the focus is";
        // In the note box the note's edit actions come first.
        const bool editActions = control<QMenu>(form, "suiPopupMenu1")->actions().first() !=
                                 control<QAction>(form, "Option1");
        // Option1 is the first of the window's own items, so another action in front means that
        // edit actions were added. That must be so for the note box and not for the button.
        EXPECT_EQ(editActions, widget == control<NoteBox>(form, "Memo1"));
        QTest::keyClick(control<QMenu>(form, "suiPopupMenu1"), Qt::Key_Escape);
        EXPECT_FALSE(control<QMenu>(form, "suiPopupMenu1")->isVisible());
        // Lets work queued by the closing menu run before the next control opens it again.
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
        control<QCheckBox>(form, "OptionCheck")->setChecked(options);
        form.OptionCheckClick();
        // A new map for each state: two buttons may share a key as long as they are not shown at
        // the same time.
        QMap<QString, QString> owners;
        for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            // mnemonic() reads the letter after a single ampersand and takes a double one as text,
            // so "&Save&&Close" gives Alt+S.
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            // Captions without an access key would otherwise all clash under the same empty name.
            if (key.isEmpty()) continue;
            const QString name = key.toString();
            EXPECT_FALSE(owners.contains(name))
                << name.toStdString() << " is both " << owners.value(name).toStdString() << " and "
                << button->objectName().toStdString();
            owners.insert(name, button->objectName());
        }
    }

    // Alt+S is Save & Close's whatever else is shown: it asks for a picture.
    control<QCheckBox>(form, "OptionCheck")->setChecked(false);
    // With the options closed the mail buttons are shown, among them one whose caption also begins
    // with S.
    form.OptionCheckClick();
    control<NoteBox>(form, "Memo1")->setFocus();
    QTest::keyClick(control<NoteBox>(form, "Memo1"), Qt::Key_S, Qt::AltModifier);
    // An access key presses its button with a short animation.
    EXPECT_TRUE(QTest::qWaitFor([this] { return pictureDialog->runs > 0; }, 2000));
    // The wait ends at the first run; this makes sure that one key press did not ask twice.
    EXPECT_EQ(pictureDialog->runs, 1);
    // Shows that Alt+S did not press SuggestionButton, which is on screen at this moment.
    EXPECT_TRUE(log.mailLinks.isEmpty());
}

TEST_F(WindowTest, EveryFocusableControlShowsWhereFocusIs)
{
    TForm1& form = MakeWindow();
    // The options have to be open first, or the font button, the fields and the style list could
    // not take focus.
    control<QCheckBox>(form, "OptionCheck")->setChecked(true);
    form.OptionCheckClick();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Both looks: silvery buttons and list, blue fields and check box. The
    // note box shows its caret.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             control<QPushButton>(form, "suiButton1"), control<QPushButton>(form, "FontChange"),
             control<QPushButton>(form, "OpenPcture"), control<QPushButton>(form, "ChangeWall"),
             control<QComboBox>(form, "WallStype"), control<QLineEdit>(form, "Edit1"),
             control<QCheckBox>(form, "OptionCheck")}) {
        SCOPED_TRACE(widget->objectName().toStdString());
        control<NoteBox>(form, "Memo1")->setFocus();
        const QImage unfocused = widget->grab().toImage();
        // The reason matters: Qt styles may draw the focus mark only when focus came from the
        // keyboard.
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget->hasFocus());
        const QImage focused = widget->grab().toImage();
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                changed += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
        // About half of a one-pixel frame is enough. For FontChange, 48 by 24, the limit is 72
        // pixels, while a full frame around it has 140.
        EXPECT_GE(changed, widget->width() + widget->height())
            << "the focus mark changes too few pixels";
    }
}

TEST_F(WindowTest, EscapeClosesAnOpenMenuAndOtherwiseDoesNothing)
{
    TForm1& form = MakeWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (QWidget* widget : std::initializer_list<QWidget*>{
             control<NoteBox>(form, "Memo1"), control<QPushButton>(form, "ChangeWall"),
             control<QCheckBox>(form, "OptionCheck")}) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << widget->objectName().toStdString();
    }
    // Escape must not have saved the note on its way either.
    EXPECT_FALSE(QFile::exists(notePath()));

    // popup() returns at once, unlike exec(), so the test can go on to send the key.
    control<QMenu>(form, "suiPopupMenu1")->popup(form.mapToGlobal(QPoint(50, 50)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control<QMenu>(form, "suiPopupMenu1")));
    QTest::keyClick(control<QMenu>(form, "suiPopupMenu1"), Qt::Key_Escape);
    EXPECT_FALSE(control<QMenu>(form, "suiPopupMenu1")->isVisible());
    // The menu uses up the Escape; the window behind it stays.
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
        // Each case starts without the note file, as the one before leaves its text there.
        QFile::remove(notePath());
        // The file has to exist before the window is made, or the window would count as a first
        // run.
        if (c.loaded) WriteAll(notePath(), "Edit here...");
        TForm1& form = MakeWindow();
        NoteBox* box = control<NoteBox>(form, "Memo1");
        // Moves the focus off the box before the window is active, so that the click gives the box
        // its first focus and not the activation.
        if (c.click) control<QCheckBox>(form, "OptionCheck")->setFocus();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        if (c.click) {
            // Past the text's end, where a click puts the cursor at the end.
            QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                              box->viewport()->rect().bottomRight() - QPoint(4, 4));
        }
        ASSERT_EQ(Focused(), box);
        EXPECT_EQ(box->textCursor().hasSelection(), !c.loaded);
        // Twice the save delay, long enough for a save started by mere focus to have written the
        // file.
        QTest::qWait(2 * NoteKeeper::SaveDelayMs);
        EXPECT_EQ(QFile::exists(notePath()), c.loaded) << "written before anything was typed";

        // Without a click the cursor need not be at the end, where "abc" has to go to give "Edit
        // here...abc".
        if (c.loaded) box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, QStringLiteral("abc"));
        EXPECT_EQ(box->noteText(), c.expected);
        // A second focus leaves what the user typed alone.
        control<QCheckBox>(form, "OptionCheck")->setFocus();
        box->setFocus();
        EXPECT_FALSE(box->textCursor().hasSelection());
        // Saving is delayed, so the file is polled for up to ten delays instead of being read
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(notePath()), c.expected.toUtf8(),
                                  10 * NoteKeeper::SaveDelayMs);
        // Destroys this window before the next case removes the file and makes its own, so two
        // windows never share one note file.
        window.reset();
    }
}
