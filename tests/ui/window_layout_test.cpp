// SPDX-License-Identifier: MIT
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegion>
#include <QScopeGuard>
#include <QStyleOptionComboBox>
#include <iterator>

#include "FormControls.h"
#include "WindowFixture.h"
#include "compose/note/NoteSheet.h"
#include "ui/Looks.h"
#include "ui/NoteBox.h"
#include "ui/UpDown.h"

namespace {

// Checks how the window looks: place, caption and stacking of its controls, its shape, the popup
// menu, and whether text fits and can be read. The Controls table describes the design;
// ShownWith() turns a row's Shown value into the visibility expected for a state of the options,
// and TextOf() reads a caption whatever the control's type. Options rows show only while the
// options are open, OptionsHidden rows only while they are closed. Tests that set OptionCheck with
// setChecked() must then call OptionCheckClick, because setChecked() emits no clicked signal;
// click() does.
enum class Shown { Always, Options, OptionsHidden, Never };

// One row per control, found by its object name. A name with no matching child stops the test.
struct ControlCase {
    const char* name;
    // In the form's coordinates, which holds because each control must be a direct child of the
    // form.
    QRect place;
    // A null string, written {}, skips the text check, while "" is compared. So WallPath must be
    // empty, but nothing is asked of the text of UpDownX.
    QString text;  // caption or design text; empty where the control has none
    Shown shown;
};

// Captions are the raw strings with their ampersands: "&Save&&Close" appears as Save&Close with S
// as its access key. The two Never rows must still exist at their place, though no state shows
// them.
const ControlCase Controls[] = {
    {"suiSkinForm1", {0, 0, 543, 470}, {}, Shown::Always},
    {"Image1", {88, 128, 361, 281}, {}, Shown::Options},
    {"Label1", {197, 197, 23, 14}, "Top", Shown::Options},
    {"Label2", {197, 173, 25, 14}, "Left", Shown::Options},
    {"Label3", {186, 220, 36, 14}, "Space", Shown::Options},
    {"Label5", {20, 19, 114, 12}, "Brimble on Desktop", Shown::Always},
    {"Image2", {280, 168, 151, 179}, {}, Shown::Always},
    {"UpDownX", {258, 171, 15, 19}, {}, Shown::Options},
    {"UpDownY", {258, 195, 15, 19}, {}, Shown::Options},
    {"LineUpDown", {258, 219, 15, 19}, {}, Shown::Options},
    {"suiButton1", {360, 352, 72, 24}, "&Close", Shown::Always},
    {"FontChange", {224, 248, 48, 24}, "Font", Shown::Options},
    {"Memo1", {288, 197, 137, 116}, "Edit here...", Shown::Always},
    {"OpenPcture", {160, 280, 113, 24}, "Select Wallpaper", Shown::Options},
    {"ChangeWall", {280, 352, 73, 24}, "&Save&&Close", Shown::Always},
    {"WallStype", {160, 312, 113, 22}, {}, Shown::Options},
    {"Edit1", {225, 171, 33, 19}, "800", Shown::Options},
    {"Edit2", {225, 195, 33, 19}, "100", Shown::Options},
    {"Edit3", {225, 219, 33, 19}, "0", Shown::Options},
    {"SelectWallPath", {320, 440, 80, 17}, "选择壁纸目录", Shown::Never},
    {"WallPath", {56, 440, 257, 19}, "", Shown::Never},
    {"OptionCheck", {286, 148, 58, 20}, "Option", Shown::Always},
    {"SuggestionButton", {112, 352, 137, 24}, "Suggestion && &Feedback", Shown::OptionsHidden},
    {"RecommendsButton", {112, 320, 137, 24}, "&Recommends to the friend", Shown::OptionsHidden},
};

// Push buttons and check boxes both go through QAbstractButton. A type not listed, such as UpDown
// or QComboBox, gives a null string, so its row in the table needs {} as text.
QString TextOf(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (const auto* m = qobject_cast<const NoteBox*>(w)) return m->toPlainText();
    return {};
}

// For SuggestionButton, an OptionsHidden row, this gives true with the options closed and false
// with them open.
bool ShownWith(Shown shown, bool optionsOpen)
{
    switch (shown) {
        case Shown::Always:
            return true;
        case Shown::Options:
            return optionsOpen;
        case Shown::OptionsHidden:
            return !optionsOpen;
        case Shown::Never:
            return false;
    }
    // Reached only by a value that is no enumerator. As the switch has no default, a compiler can
    // warn when a new Shown value is not handled.
    return false;
}

}  // namespace

TEST_F(WindowTest, DesignControlsHaveTheirPlaceTextAndVisibility)
{
    TForm1& form = MakeWindow({}, false);
    EXPECT_EQ(form.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillet"));
    // className() gives this name only if the class has its own Q_OBJECT macro; without it the
    // base class's name would come back.
    EXPECT_STREQ(form.metaObject()->className(), "TForm1");
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.size(), QSize(543, 470));
    EXPECT_EQ(form.toolTip(), QStringLiteral("Right click here for menu..."));

    // Both states run over the whole table, so a control that moves or changes its caption when
    // the options open is noticed too.
    for (const bool optionsOpen : {false, true}) {
        control<QCheckBox>(form, "OptionCheck")->setChecked(optionsOpen);
        form.OptionCheckClick();
        for (const ControlCase& c : Controls) {
            SCOPED_TRACE(std::string(c.name) + (optionsOpen ? " options open" : " options closed"));
            auto* w = form.findChild<QWidget*>(QLatin1String(c.name));
            // Stops the test here, because the checks below use the pointer.
            ASSERT_NE(w, nullptr);
            // geometry() is relative to the parent, so the places in the table mean something only
            // if the parent is the form itself.
            EXPECT_EQ(w->parentWidget(), &form);
            EXPECT_EQ(w->geometry(), c.place);
            // isVisibleTo() tells whether the control would show if the form did, so the answer
            // does not depend on the form being on screen.
            EXPECT_EQ(w->isVisibleTo(&form), ShownWith(c.shown, optionsOpen));
            if (!c.text.isNull()) {
                EXPECT_EQ(TextOf(w), c.text);
            }
        }
    }

    EXPECT_EQ(control<QPushButton>(form, "suiButton1")->toolTip(),
              QStringLiteral("Close with no save"));
    EXPECT_EQ(control<QPushButton>(form, "ChangeWall")->toolTip(),
              QStringLiteral("Save the note -> Update desktop wallpaper -> Close"));
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->toolTip(), QStringLiteral("Edit note in here ..."));
    const QStringList styles{QStringLiteral("Center Display"), QStringLiteral("Tile Display"),
                             QStringLiteral("Stretch Display"),
                             QStringLiteral("Full Screen Display")};
    // Stops on a wrong count, since the loop below compares exactly four names, and in this order.
    ASSERT_EQ(control<QComboBox>(form, "WallStype")->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(control<QComboBox>(form, "WallStype")->itemText(i), styles[i]);
    EXPECT_FALSE(control<QComboBox>(form, "WallStype")->isEditable());
    // Both sides go to RGB32 first, so that only the colours are compared and not the pixel format
    // or alpha.
    EXPECT_EQ(
        control<QLabel>(form, "Image2")->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
        NoteSheet().convertToFormat(QImage::Format_RGB32));
    // 114 is the width of Label5 in the table; a wider text would be cut off.
    EXPECT_LE(QFontMetrics(control<QLabel>(form, "Label5")->font())
                  .horizontalAdvance(control<QLabel>(form, "Label5")->text()),
              114);
    EXPECT_TRUE(control<QLabel>(form, "Label5")->font().underline());
    EXPECT_EQ(control<QLabel>(form, "Label5")->palette().color(QPalette::WindowText),
              QColor(Qt::white));
    EXPECT_TRUE(control<QLabel>(form, "Label1")->font().bold());
}

TEST_F(WindowTest, ControlsAboveEveryPictureAndLabelInListOrder)
{
    TForm1& form = MakeWindow({}, false);
    const QObjectList& order = form.children();  // bottom to top
    // Position in the child list, where a later child is drawn over an earlier one. A widget that
    // is not a direct child gives -1.
    const auto at = [&](QWidget* w) { return order.indexOf(w); };
    const QList<QWidget*> pictures{
        control<QLabel>(form, "suiSkinForm1"), control<QLabel>(form, "Image1"),
        control<QLabel>(form, "Label1"),       control<QLabel>(form, "Label2"),
        control<QLabel>(form, "Label3"),       control<QLabel>(form, "Label5"),
        control<QLabel>(form, "Image2")};
    const QList<QWidget*> controls{control<UpDown>(form, "UpDownX"),
                                   control<UpDown>(form, "UpDownY"),
                                   control<UpDown>(form, "LineUpDown"),
                                   control<QPushButton>(form, "suiButton1"),
                                   control<QPushButton>(form, "FontChange"),
                                   control<NoteBox>(form, "Memo1"),
                                   control<QPushButton>(form, "OpenPcture"),
                                   control<QPushButton>(form, "ChangeWall"),
                                   control<QComboBox>(form, "WallStype"),
                                   control<QLineEdit>(form, "Edit1"),
                                   control<QLineEdit>(form, "Edit2"),
                                   control<QLineEdit>(form, "Edit3"),
                                   control<QPushButton>(form, "SelectWallPath"),
                                   control<QLineEdit>(form, "WallPath"),
                                   control<QCheckBox>(form, "OptionCheck"),
                                   control<QPushButton>(form, "SuggestionButton"),
                                   control<QPushButton>(form, "RecommendsButton")};
    // Comparing neighbours is enough: if each lies below the next, the whole list is in order.
    for (int i = 1; i < pictures.size(); ++i) EXPECT_LT(at(pictures[i - 1]), at(pictures[i]));
    for (int i = 1; i < controls.size(); ++i) EXPECT_LT(at(controls[i - 1]), at(controls[i]));
    // The topmost picture lies below the lowest control, so with the two loops above every picture
    // is below every control.
    EXPECT_LT(at(pictures.last()), at(controls.first()));
    // The preview lies under the note sheet and the note box.
    EXPECT_EQ(form.childAt(300, 200), control<NoteBox>(form, "Memo1")->viewport());
    // Two pixels inside Image2's corner at 280,168 and still short of the note box, which starts
    // at 288,197. The point is also within Image1's place, so Image1 must not come out on top.
    EXPECT_EQ(form.childAt(282, 170), control<QLabel>(form, "Image2"));
}

TEST_F(WindowTest, WindowIsShapedByTheSkinsNonWhitePixels)
{
    TForm1& form = MakeWindow({}, false);
    const QRegion mask = form.mask();
    // In Qt an empty mask means that none is set and the window is a plain rectangle.
    ASSERT_FALSE(mask.isEmpty());
    const QImage skin(QStringLiteral(":/quillet/suiSkinForm1.bmp"));
    // The skin is exactly as large as the window, so one x and y serve for both the picture and
    // the mask.
    ASSERT_EQ(skin.size(), QSize(543, 470));
    qint64 inside = 0;
    for (int y = 0; y < skin.height(); ++y) {
        for (int x = 0; x < skin.width(); ++x) {
            const bool white = skin.pixelColor(x, y) == QColor(Qt::white);
            // Checked in both directions: a white pixel must be outside and any other inside.
            // ASSERT stops at the first mismatch instead of reporting up to 255210 of them.
            ASSERT_EQ(mask.contains(QPoint(x, y)), !white) << x << "," << y;
            inside += white ? 0 : 1;
        }
    }
    // The loop only shows that mask and picture agree. The share also rules out a picture that is
    // nearly all white or has hardly any white, neither of which would give the window its shape.
    const double share = double(inside) / (543.0 * 470.0);
    EXPECT_GT(share, 0.6);
    EXPECT_LT(share, 0.95);
    // The two bottom corners are cut away, while the middle of the window belongs to it.
    EXPECT_FALSE(mask.contains(QPoint(0, 469)));
    EXPECT_FALSE(mask.contains(QPoint(542, 469)));
    EXPECT_TRUE(mask.contains(QPoint(271, 235)));
}

TEST_F(WindowTest, OptionRuleShowsOptionsOrMailButtonsAndTouchesNothingElse)
{
    TForm1& form = MakeWindow();
    control<QCheckBox>(form, "OptionCheck")->setChecked(false);
    form.OptionCheckClick();
    // Image1 stands for the options and SuggestionButton for the mail buttons; the two groups are
    // never shown together.
    EXPECT_FALSE(control<QLabel>(form, "Image1")->isVisible());
    EXPECT_TRUE(control<QPushButton>(form, "SuggestionButton")->isVisible());

    control<QCheckBox>(form, "OptionCheck")->click();  // a user's click runs the rule
    EXPECT_TRUE(control<QCheckBox>(form, "OptionCheck")->isChecked());
    EXPECT_TRUE(control<QLabel>(form, "Image1")->isVisible());
    EXPECT_TRUE(control<QComboBox>(form, "WallStype")->isVisible());
    EXPECT_FALSE(control<QPushButton>(form, "SuggestionButton")->isVisible());
    EXPECT_FALSE(control<QPushButton>(form, "RecommendsButton")->isVisible());
    // WallPath stays hidden even with the options open, so the rule must not simply show every
    // field.
    EXPECT_FALSE(control<QLineEdit>(form, "WallPath")->isVisible());
    EXPECT_TRUE(control<NoteBox>(form, "Memo1")->isVisible());

    // "&Option..." opens them; with them open it changes nothing.
    control<QCheckBox>(form, "OptionCheck")->click();
    // The second click has closed the options again, so the menu item below starts from the closed
    // state.
    EXPECT_FALSE(control<QPushButton>(form, "FontChange")->isVisible());
    control<QAction>(form, "Option1")->trigger();
    // The action has to tick the box as well, or box and controls would disagree.
    EXPECT_TRUE(control<QCheckBox>(form, "OptionCheck")->isChecked());
    EXPECT_TRUE(control<QPushButton>(form, "FontChange")->isVisible());
    // An action that merely toggled would pass the first trigger and hide the options at this one.
    control<QAction>(form, "Option1")->trigger();
    EXPECT_TRUE(control<QPushButton>(form, "FontChange")->isVisible());
    EXPECT_FALSE(control<QPushButton>(form, "SuggestionButton")->isVisible());
}

TEST_F(WindowTest, PopupMenuItemsAndLook)
{
    TForm1& form = MakeWindow({}, false);
    struct Item {
        const char* name;
        QString caption;
        // A hidden item stays in the menu's action list, so it keeps its row here and only its
        // visibility differs.
        bool shown;
    };
    const Item items[] = {
        {"Option1", "&Option...", true},
        {"SaveExit1", "&Save && Close", true},
        {"RandomWallPaper1", "Random WallPaper", false},
        {"SelectWallPaper1", "Select WallPaper...", true},
        {"KeepDateCurrent1", "Keep Date Current", true},
        {"N1", "", true},
        {"Minimize1", "&Minimize", true},
        {"About1", "&Help...", false},
        {"Close1", "&Close no save", true},
    };
    const QList<QAction*> actions = control<QMenu>(form, "suiPopupMenu1")->actions();
    // The sizes must match before actions[i] is read by the index of the items table.
    ASSERT_EQ(actions.size(), std::size(items));
    for (size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].name);
        EXPECT_EQ(actions[i]->objectName(), QLatin1String(items[i].name));
        EXPECT_EQ(actions[i]->text(), items[i].caption);
        EXPECT_EQ(actions[i]->isVisible(), items[i].shown);
    }
    EXPECT_TRUE(control<QAction>(form, "N1")->isSeparator());

    // Drawn by hand: 21-pixel items, a 5-pixel separator, black border,
    // grey left bar, white ground, the selected item in deep blue.
    QMenu& menu = *control<QMenu>(form, "suiPopupMenu1");
    // The menu is never opened in this test, so it has to be polished and sized by hand before its
    // geometry means anything.
    menu.ensurePolished();
    menu.adjustSize();
    EXPECT_EQ(menu.actionGeometry(control<QAction>(form, "Option1")).height(), MenuItemHeight);
    EXPECT_EQ(menu.actionGeometry(control<QAction>(form, "N1")).height(), MenuSeparatorHeight);
    // One border pixel above and below, the six visible items and the separator: 1 + 6 * 21 + 5 +
    // 1 = 133. The two hidden items add no height.
    EXPECT_EQ(menu.height(), 1 + 6 * MenuItemHeight + MenuSeparatorHeight + 1);
    // Makes SaveExit1 the selected item before the picture is taken, while Option1 serves as the
    // plain one.
    menu.setActiveAction(control<QAction>(form, "SaveExit1"));
    const QImage shot = menu.grab().toImage();
    const QRect option = menu.actionGeometry(control<QAction>(form, "Option1"));
    const QRect selected = menu.actionGeometry(control<QAction>(form, "SaveExit1"));
    const QRect separator = menu.actionGeometry(control<QAction>(form, "N1"));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(option.left() + 3, option.center().y()), QColor(214, 211, 206));
    // The last grey column and the first white one, next to each other, fix the width of the bar
    // to the pixel.
    EXPECT_EQ(shot.pixelColor(option.left() + MenuBarWidth - 1, option.top() + 1),
              QColor(214, 211, 206));
    EXPECT_EQ(shot.pixelColor(option.left() + MenuBarWidth, option.top() + 1), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(option.right() - 2, option.top() + 1), QColor(Qt::white));
    // Sampled near both ends of the item: the blue of the selection covers the grey bar too.
    EXPECT_EQ(shot.pixelColor(selected.right() - 2, selected.top() + 1), QColor(68, 74, 160));
    EXPECT_EQ(shot.pixelColor(selected.left(), selected.top()), QColor(68, 74, 160));
    // With a height of 5 the offset is 2, the middle row, where the line is drawn.
    EXPECT_EQ(shot.pixelColor(separator.right() - 4, separator.top() + separator.height() / 2),
              QColor(132, 130, 132));
}

TEST_F(WindowTest, RightClickAnywhereOpensTheMenu)
{
    TForm1& form = MakeWindow();
    // The note box is reached through its viewport, the widget that gets the mouse events in a
    // scroll area. Edit1 matters because a QLineEdit would open its own edit menu by default.
    for (QWidget* target : {static_cast<QWidget*>(&form),
                            static_cast<QWidget*>(control<NoteBox>(form, "Memo1")->viewport()),
                            static_cast<QWidget*>(control<QLineEdit>(form, "Edit1")),
                            static_cast<QWidget*>(control<QPushButton>(form, "ChangeWall"))}) {
        SCOPED_TRACE(target->objectName().toStdString());
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                target->mapToGlobal(QPoint(2, 2)));
        // Sent straight to the target and handled before the call returns, so the menu's state can
        // be checked on the next line.
        QCoreApplication::sendEvent(target, &event);
        EXPECT_TRUE(control<QMenu>(form, "suiPopupMenu1")->isVisible());
        // Closed each time, or a menu left open by one target would satisfy the check for the
        // next.
        control<QMenu>(form, "suiPopupMenu1")->hide();
    }
}

TEST_F(WindowTest, RightClickInTheNoteBoxAddsTheEditActionsToTheMenu)
{
    TForm1& form = MakeWindow();
    // Reads the menu afresh at each call, so the lists taken before, during and after a right
    // click can be compared.
    const auto names = [&] {
        QStringList all;
        for (const QAction* action : control<QMenu>(form, "suiPopupMenu1")->actions())
            all.append(action->objectName());
        return all;
    };
    // Taken before the first right click, as the measure of what the menu must return to.
    const QStringList windowItems = names();
    const auto rightClick = [&](QWidget* target) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                target->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(target, &event);
    };

    control<NoteBox>(form, "Memo1")->setPlainText(QStringLiteral("Buy milk"));
    // Cut needs a selection; with all of it selected, cutting leaves an empty box.
    control<NoteBox>(form, "Memo1")->selectAll();
    rightClick(control<NoteBox>(form, "Memo1")->viewport());
    ASSERT_TRUE(control<QMenu>(form, "suiPopupMenu1")->isVisible());
    const QStringList shown = names();
    for (const char* edit : {"edit-cut", "edit-copy", "edit-paste", "select-all"})
        EXPECT_TRUE(shown.contains(QLatin1String(edit))) << edit;
    // The edit actions are added to the window's own items and do not replace them.
    for (const QString& item : windowItems) EXPECT_TRUE(shown.contains(item)) << item.toStdString();

    // Cut works from there, and the menu is the window's own again after.
    QAction* cut =
        control<QMenu>(form, "suiPopupMenu1")->findChild<QAction*>(QStringLiteral("edit-cut"));
    // findChild() sees only actions owned by the menu. An action can be listed in a menu and
    // belong to another object, so the action list is searched as well.
    if (cut == nullptr) {
        for (QAction* action : control<QMenu>(form, "suiPopupMenu1")->actions())
            if (action->objectName() == QLatin1String("edit-cut")) cut = action;
    }
    ASSERT_NE(cut, nullptr);
    // Closes the menu before the action runs, so the edit action has to outlive the closing and
    // still work.
    control<QMenu>(form, "suiPopupMenu1")->hide();
    cut->trigger();
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->toPlainText(), QString());
    // The edit actions may be taken out only by queued work, which has to run before the names are
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), windowItems);

    // A right click on another control after the note box must not bring the edit actions back.
    rightClick(control<QPushButton>(form, "ChangeWall"));
    EXPECT_EQ(names(), windowItems);
    control<QMenu>(form, "suiPopupMenu1")->hide();
}

TEST_F(WindowTest, EveryDisplayStyleNameShowsWhole)
{
    TForm1& form = MakeWindow();
    control<QCheckBox>(form, "OptionCheck")->setChecked(true);
    form.OptionCheckClick();
    QComboBox& list = *control<QComboBox>(form, "WallStype");
    EXPECT_EQ(list.geometry(), QRect(160, 312, 113, 22));
    // Asks the style for the part of the closed list that holds the text, without frame and arrow.
    // The option needs the list's state and rectangle, or the style would measure some other box.
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.rect = list.rect();
    const QRect field = list.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, &list);
    const QFontMetrics closed(list.font());
    list.showPopup();
    // The list's view has its final width only once the popup is open.
    ASSERT_TRUE(list.view()->isVisible());
    // The open list may use a font of its own, so it is measured separately from the closed one.
    const QFontMetrics open(list.view()->font());
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(list.itemText(i).toStdString());
        // The name needs a pixel to spare on either side. A tiny font would pass this easily,
        // which is why a lower limit of 9 pixels is checked at the end.
        EXPECT_LE(closed.horizontalAdvance(list.itemText(i)), field.width() - 2);
        // Allows 8 pixels for the margins around an item's text in the open list.
        EXPECT_LE(open.horizontalAdvance(list.itemText(i)) + 8, list.view()->viewport()->width());
    }
    list.hidePopup();
    // Still a size that reads.
    EXPECT_GE(QFontInfo(list.font()).pixelSize(), 9);
}

TEST_F(WindowTest, LabelsOnTheSkinReadUnderADarkTheme)
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(40, 40, 44));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(210, 210, 210));
    // Set before the window is made, so that the window is built under the dark theme.
    QApplication::setPalette(dark);
    // The palette belongs to the whole application. The guard puts it back on every way out, also
    // when an ASSERT returns early, so later tests keep their colours.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });

    TForm1& form = MakeWindow();
    control<QCheckBox>(form, "OptionCheck")->setChecked(true);
    form.OptionCheckClick();
    const QImage skin = control<QLabel>(form, "suiSkinForm1")
                            ->pixmap()
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    // The lightness the text is drawn in against the skin's average under it.
    const auto luminance = [](const QColor& c) {
        // The weights add up to 1, so white gives 1 and black 0, with green counting most.
        return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
    };
    for (QWidget* label : std::initializer_list<QWidget*>{
             control<QLabel>(form, "Label1"), control<QLabel>(form, "Label2"),
             control<QLabel>(form, "Label3"), control<QLabel>(form, "Label5"),
             control<QCheckBox>(form, "OptionCheck")}) {
        SCOPED_TRACE(label->objectName().toStdString());
        double r = 0, g = 0, b = 0;
        // Keeps the loops inside the picture. Label and skin coordinates agree because the skin
        // label fills the form from 0,0.
        const QRect under = label->geometry().intersected(skin.rect());
        // bottom() and right() are the last row and column inside the rectangle, hence <=. Label1,
        // 23 by 14, gives 322 pixels, the same number as n below.
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x) {
                const QColor c = skin.pixelColor(x, y);
                r += c.redF();
                g += c.greenF();
                b += c.blueF();
            }
        const double n = double(under.width()) * under.height();
        const QColor ground = QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
        // The colour in the role the widget draws its text with, after the theme and the window's
        // own settings have been merged.
        const QColor text = label->palette().color(label->foregroundRole());
        const double lighter = std::max(luminance(ground), luminance(text)) + 0.05;
        const double darker = std::min(luminance(ground), luminance(text)) + 0.05;
        // The 0.05 added to both sides avoids a division by zero on black; white on black gives
        // 1.05 / 0.05 = 21. The theme's own text grey, 210, has a luminance of about 0.82 and
        // would pass only on ground darker than about 0.24, so a label that just follows the theme
        // fails on light parts of the skin.
        EXPECT_GE(lighter / darker, 3.0)
            << "text " << text.name().toStdString() << " on " << ground.name().toStdString();
    }
}
