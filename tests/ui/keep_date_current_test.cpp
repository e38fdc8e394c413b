// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <functional>

#include "FormControls.h"
#include "QuilletBuild.h"
#include "WindowFixture.h"
#include "desktop/FollowerAutostart.h"
#include "persist/FollowerLog.h"
#include "support/ScopedEnv.h"
#include "ui/Looks.h"

namespace {

// Checks the menu item that keeps the date current: an autostart entry on disk plus a started
// quillet-render. The fixture puts a stand-alone script in the program folder with strict modes,
// MakeReadyWindow prepares a picture and settings, and tests then click ChangeWall or trigger
// KeepDateCurrent1. State that outlasts a window is the entry file, the settings and the service
// log, so making a second window in one test acts as a restart. The plain tests at the end check
// the hint, the log's size and the entry's text without a window.
QImage Plain(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// chmod sets the mode exactly, whatever the umask, which matters because the group and other write
// bits decide the outcome in these tests.
bool SetMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A window whose program folder holds a quillet-render of the user's own.
class KeepDateCurrentTest : public WindowTest {
protected:
    // Also called by hand from a test that spoils this state, so it has to work on a folder that
    // is already set up: the script is rewritten and both modes are set again.
    void SetUp() override
    {
        WindowTest::SetUp();
        // The script is not run, as RecordingServices just logs the start; what counts is that it
        // exists and is executable.
        WriteAll(follower(), "#!/bin/sh\nexit 0\n");
        ASSERT_TRUE(SetMode(follower(), 0755));
        ASSERT_TRUE(SetMode(dir.path(), 0700));
    }

    QString entryPath() const
    {
        // Lies under the "config" folder that MakeWindow gives the log as configHome; the two must
        // agree.
        return dir.file(QStringLiteral("config/autostart/quillet-follow.desktop"));
    }
    QString follower() const { return dir.file(QStringLiteral("quillet-render")); }
    // The form ServiceLog::started uses; nothing follows the last bar because no working directory
    // is passed.
    QString followerStarted() const { return follower() + QStringLiteral("|--follow|"); }

    // A window with a picture chosen, ready for Save & Close.
    TForm1& MakeReadyWindow()
    {
        // May be called again in one test: picture and settings are rewritten and the earlier
        // window is destroyed, while the entry and the log carry over.
        const QString picture = dir.file(QStringLiteral("hills.jpg"));
        WriteJpeg(picture, Plain(320, 240));
        WriteSettings(QStringLiteral("[Option]\nWallPic=%1\n").arg(picture));
        return MakeWindow();
    }

    bool shownChecked(TForm1& form)
    {
        // The tick is brought up to date when the menu is about to show, so the signal is sent by
        // hand before reading it; the menu need not open.
        Q_EMIT control<QMenu>(form, "suiPopupMenu1")->aboutToShow();
        return control<QAction>(form, "KeepDateCurrent1")->isChecked();
    }

    // The window's menu as drawn, the item ticked or not.
    QImage DrawnMenu(TForm1& form, bool ticked)
    {
        // setChecked changes the tick without firing triggered, so drawing does not go through the
        // action a user's click would take. Polishing comes before adjustSize so that the style
        // counts in the measured size.
        control<QAction>(form, "KeepDateCurrent1")->setChecked(ticked);
        control<QMenu>(form, "suiPopupMenu1")->ensurePolished();
        control<QMenu>(form, "suiPopupMenu1")->adjustSize();
        return control<QMenu>(form, "suiPopupMenu1")->grab().toImage();
    }

    // No desktop that needs a line of its own: the hint stays out.
    const ScopedEnv desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
    // Points the cache at the scratch directory before a window exists. It can use `dir` because
    // base class members are built before these.
    const ScopedEnv cache{"XDG_CACHE_HOME", QFile::encodeName(dir.file(QStringLiteral("cache")))};
};

TEST_F(KeepDateCurrentTest, FirstSaveAndCloseTurnsItOnAndStartsTheFollower)
{
    TForm1& form = MakeReadyWindow();
    EXPECT_FALSE(shownChecked(form));
    control<QPushButton>(form, "ChangeWall")->click();

    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form.isVisible());
    // Compared byte for byte with the generated entry, so it must name this folder's program and
    // hold nothing more.
    EXPECT_EQ(ReadAll(entryPath()), FollowerAutostartEntry(follower()));
    EXPECT_EQ(log.started, QStringList{followerStarted()});
}

TEST_F(KeepDateCurrentTest, MenuItemTurnsTheEntryOnAndOffAndAnOffStaysOff)
{
    TForm1& form = MakeReadyWindow();
    // Triggering acts at once: the entry is written and the follower started without a Save &
    // Close.
    control<QAction>(form, "KeepDateCurrent1")->trigger();
    EXPECT_TRUE(QFile::exists(entryPath()));
    EXPECT_EQ(log.started, QStringList{followerStarted()});
    EXPECT_TRUE(shownChecked(form));

    control<QAction>(form, "KeepDateCurrent1")->trigger();
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_FALSE(shownChecked(form));

    // The user said no: Save & Close leaves it off.
    control<QPushButton>(form, "ChangeWall")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(QFile::exists(entryPath()));
    // Still the one start from the first trigger; neither turning it off nor closing added
    // another.
    EXPECT_EQ(log.started, QStringList{followerStarted()});
    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();

    // Turned on again, the next Save & Close keeps it on.
    TForm1& again = MakeReadyWindow();
    // The entry is absent when this window opens, so one trigger means on. Had the window started
    // ticked, the same trigger would turn it off.
    control<QAction>(again, "KeepDateCurrent1")->trigger();
    control<QPushButton>(again, "ChangeWall")->click();
    EXPECT_TRUE(QFile::exists(entryPath()));
}

TEST_F(KeepDateCurrentTest, EntryRemovedOutsideTheWindowShowsUnchecked)
{
    TForm1& form = MakeReadyWindow();
    control<QAction>(form, "KeepDateCurrent1")->trigger();
    // The tick must follow the file, not what the window remembers from its own trigger. The
    // assertion also proves there was an entry to remove.
    ASSERT_TRUE(QFile::remove(entryPath()));
    EXPECT_FALSE(shownChecked(form));
}

TEST_F(KeepDateCurrentTest, FolderAutomationDoesNotTurnItOn)
{
    const QString folder = dir.file(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteJpeg(folder + QStringLiteral("/a.jpg"), Plain(64, 48));
    WriteSettings(QStringLiteral("[Option]\nWallPath=%1/\n").arg(folder));
    // This run sets the wallpaper and closes the window just as Save & Close does, yet it must
    // leave no entry and start nothing.
    TForm1& form = MakeWindow({QStringLiteral("change")});
    QCoreApplication::processEvents();

    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.wallpapers, QStringList{outputPath()});
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_TRUE(log.started.isEmpty());
}

TEST_F(KeepDateCurrentTest, AnEntryThatCannotBeWrittenIsShownAndTheWindowStillCloses)
{
    // A directory at the entry's path makes the write fail even for root, whom permission bits
    // would not stop.
    ASSERT_TRUE(QDir().mkpath(entryPath()));  // a folder where the entry goes
    TForm1& form = MakeReadyWindow();
    control<QPushButton>(form, "ChangeWall")->click();
    EXPECT_EQ(log.errors, QStringList{QStringLiteral("Cannot create file %1").arg(entryPath())});
    // The wallpaper is still set, so a failed entry costs the user the daily redraw but not the
    // save.
    EXPECT_EQ(log.wallpapers, QStringList{outputPath()});
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(log.started.isEmpty());
}

// The updater's rule: a follower that someone else could have put there is
// neither set up nor started, and the menu item says why.
TEST_F(KeepDateCurrentTest, NothingIsSetUpFromAFolderOthersCanWrite)
{
    // Each case breaks one condition and leaves the others as SetUp made them: 0777 opens the
    // folder to everyone, 0775 adds group write to the script's 0755, and the last removes the
    // script.
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"the folder writable by all", [this] { return SetMode(dir.path(), 0777); }},
        {"the program writable by its group", [this] { return SetMode(follower(), 0775); }},
        {"no quillet-render", [this] { return QFile::remove(follower()); }},
    };
    for (const auto& [what, open] : cases) {
        SCOPED_TRACE(what);
        // Clears what the previous case logged, and SetUp then puts back the script and the modes
        // that case changed.
        log = ServiceLog();
        SetUp();
        ASSERT_TRUE(open());
        TForm1& form = MakeReadyWindow();
        EXPECT_FALSE(shownChecked(form));
        EXPECT_FALSE(control<QAction>(form, "KeepDateCurrent1")->isEnabled());
        EXPECT_TRUE(control<QAction>(form, "KeepDateCurrent1")->toolTip().contains(follower()))
            << control<QAction>(form, "KeepDateCurrent1")->toolTip().toStdString();
        // QMenu does not show its actions' tool tips by default, so without this the reason would
        // be set but not seen.
        EXPECT_TRUE(control<QMenu>(form, "suiPopupMenu1")->toolTipsVisible());

        control<QPushButton>(form, "ChangeWall")->click();
        EXPECT_EQ(log.wallpapers, QStringList{outputPath()});
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(QFile::exists(entryPath()));
        EXPECT_TRUE(log.started.isEmpty());
        EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
        // Closes the folder in the same pass, before the next one writes a script into it.
        ASSERT_TRUE(SetMode(dir.path(), 0700));
    }
}

// The tick is drawn in the menu's own style whatever the desktop's palette.
TEST_F(KeepDateCurrentTest, TheTickShowsOnEveryPalette)
{
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(30, 30, 34));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    // The palette belongs to the whole application, so it is kept here and put back for the tests
    // that follow in this process.
    const QPalette original = QApplication::palette();
    for (const auto& [name, palette] : {std::pair{"light", original}, std::pair{"dark", dark}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        TForm1& form = MakeReadyWindow();
        const QImage on = DrawnMenu(form, true);
        const QImage off = DrawnMenu(form, false);
        ASSERT_EQ(on.size(), off.size());
        const QRect item = control<QMenu>(form, "suiPopupMenu1")
                               ->actionGeometry(control<QAction>(form, "KeepDateCurrent1"));
        // The strip left of the text, as high as the item. QRect's bottom and right are inclusive,
        // hence the <= below: top 40 and height 20 cover rows 40 to 59.
        const QRect tickPlace(0, item.top(), MenuBarWidth, item.height());
        int differing = 0;
        for (int y = tickPlace.top(); y <= tickPlace.bottom(); ++y)
            for (int x = tickPlace.left(); x <= tickPlace.right(); ++x)
                if (on.pixel(x, y) != off.pixel(x, y)) ++differing;
        // Asks for more than ten changed pixels, so a stray one does not pass for a tick.
        EXPECT_GT(differing, 10) << "no tick beside the item";
        // Nothing else of the menu changes.
        const QRect rest(MenuBarWidth, 0, on.width() - MenuBarWidth, on.height());
        EXPECT_EQ(on.copy(rest), off.copy(rest));
    }
    QApplication::setPalette(original);
}

// Where the session's desktop runs no autostart entries, turning it on
// tells the line to add; elsewhere nothing is said.
TEST_F(KeepDateCurrentTest, SwayIsToldTheLineToAddOnce)
{
    // The fixture has already set GNOME; this overrides it before the window is made.
    const ScopedEnv sway{"XDG_CURRENT_DESKTOP", "sway"};
    TForm1& form = MakeReadyWindow();
    control<QPushButton>(form, "ChangeWall")->click();
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages.first().endsWith(QStringLiteral("\nexec ") + follower() +
                                              QStringLiteral(" --follow")))
        << log.messages.first().toStdString();
    EXPECT_TRUE(log.messages.first().contains(QStringLiteral("~/.config/sway/config")));

    // Already on: the next Save & Close says nothing.
    TForm1& again = MakeReadyWindow();
    control<QPushButton>(again, "ChangeWall")->click();
    // The log is not reset between the two windows, so a count still at 1 means the second close
    // added no message. The entry from the first close is what marks it as already on.
    EXPECT_EQ(log.messages.size(), 1);
}

TEST(FollowerAutostartHint, NamesTheLineWhereTheDesktopRunsNoEntries)
{
    struct Case {
        const char* desktop;
        const char* session;
        bool runner;  // python3-xdg installed
        // The text the hint must end with; null means no hint is expected.
        const char* expectedEnd;
    };
    // Openbox is recognised from either variable and in either case, but "LXDE" as the desktop
    // outweighs "openbox" as the session. An installed runner silences the hint for Openbox, not
    // for sway.
    const Case cases[] = {
        {"sway", "", true, "\nexec /usr/bin/quillet-render --follow"},
        {"", "openbox", false, "\n/usr/bin/quillet-render --follow &"},
        {"Openbox", "", false, "\n/usr/bin/quillet-render --follow &"},
        {"Openbox", "", true, nullptr},
        {"GNOME", "gnome", false, nullptr},
        {"LXDE", "openbox", false, nullptr},  // LXDE's own session runs them
        {"XFCE", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + "/" + c.session);
        // Starts empty rather than from the system's environment, so the desktop running the tests
        // cannot affect a case.
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
        // An empty string in the table leaves the variable out instead of setting it to nothing.
        if (*c.desktop != 0)
            env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromUtf8(c.desktop));
        if (*c.session != 0)
            env.insert(QStringLiteral("DESKTOP_SESSION"), QString::fromUtf8(c.session));
        const QString hint =
            FollowerAutostartHint(env, QStringLiteral("/usr/bin/quillet-render"), c.runner);
        if (c.expectedEnd == nullptr)
            EXPECT_TRUE(hint.isEmpty()) << hint.toStdString();
        else
            EXPECT_TRUE(hint.endsWith(QString::fromUtf8(c.expectedEnd))) << hint.toStdString();
    }
    // A path a shell would split is quoted as one word.
    QProcessEnvironment sway;
    sway.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    // Inside single quotes a shell has no escape, so the apostrophe in "it's" closes the quotes,
    // stands as \' and opens them again: 'it'\''s mine'.
    EXPECT_TRUE(
        FollowerAutostartHint(sway, QStringLiteral("/home/ann/it's mine/quillet-render"), true)
            .endsWith(QStringLiteral("\nexec '/home/ann/it'\\''s mine/quillet-render' "
                                     "--follow")));
}

// The follower's last failure is a line on the window's next start, until
// a redraw succeeds.
TEST_F(KeepDateCurrentTest, TheLastFailureIsALineOnTheWindow)
{
    const FollowerLog followerLog;
    const QDateTime when(QDate(2026, 12, 16), QTime(0, 0, 5));
    // Logged before the window is made, because the line is expected on a window that has just
    // started.
    followerLog.failed(when, QStringLiteral("Cannot open file /media/usb/sea.jpg: no such file"));
    {
        TForm1& form = MakeReadyWindow();
        const auto* line = form.findChild<QLabel*>(QStringLiteral("FollowerFailure"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(),
                  QStringLiteral("2026-12-16 00:00:05 The wallpaper could not be redrawn: Cannot "
                                 "open file /media/usb/sea.jpg: no such file"));
        // The old failure appears on the window alone, with no message or error box to dismiss.
        EXPECT_TRUE(log.messages.isEmpty());
        EXPECT_TRUE(log.errors.isEmpty());
    }
    followerLog.recovered(when.addSecs(60));
    TForm1& form = MakeReadyWindow();
    // The label exists even with nothing to report; recovery changes whether it shows, not whether
    // it is there.
    EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("FollowerFailure"))->isVisible());
}

TEST(FollowerLog, StaysSmall)
{
    const ScratchDir dir;
    const FollowerLog followerLog(dir.file(QStringLiteral("follower.log")));
    const QDateTime when(QDate(2026, 12, 16), QTime(0, 0));
    const QString reason = QStringLiteral("Could not set the desktop wallpaper (%1)")
                               .arg(QString(200, QLatin1Char('x')));
    // The reason is 238 characters long, so 2000 failures come to at least 476,000 bytes before
    // any times are added, and the newest must still be readable at the end.
    for (int i = 0; i < 2000; ++i) followerLog.failed(when.addSecs(i), reason);
    // The 512 bytes leave room for a file to pass the limit by a line of this length.
    const qint64 most = FollowerLog::LargestFollowerLog + 512;
    EXPECT_LE(QFileInfo(followerLog.path()).size(), most);
    // A missing file has size 0 for QFileInfo, so this bounds the second file without demanding
    // that it exists.
    EXPECT_LE(QFileInfo(followerLog.path() + QStringLiteral(".1")).size(), most);
    EXPECT_TRUE(followerLog.lastFailure().endsWith(reason));
}

// The program is named so that no desktop reads a different one: quoted,
// with the characters quoting reserves escaped, "%" not a field code, and
// the string escapes of every desktop entry value on top.
TEST(FollowerAutostartEntry, NamesTheProgramExactly)
{
    // Two layers of escaping add up. Quoting turns " into \" and the string layer doubles that
    // backslash, giving \\"; a backslash in the path becomes two, then four. The "%" is doubled
    // once, to "%%".
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/quillet-render", R"(Exec="/usr/bin/quillet-render" --follow)"},
        {"/home/ann/my apps/quillet-render", R"(Exec="/home/ann/my apps/quillet-render" --follow)"},
        {"/opt/100%/q\"$`/quillet-render",
         R"(Exec="/opt/100%%/q\\"\\$\\`/quillet-render" --follow)"},
        {"/opt/back\\slash/quillet-render", R"(Exec="/opt/back\\\\slash/quillet-render" --follow)"},
    };
    for (const auto& [program, exec] : cases) {
        SCOPED_TRACE(program);
        const QString entry = QString::fromUtf8(FollowerAutostartEntry(QString::fromUtf8(program)));
        const QStringList lines = entry.split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(exec))) << entry.toStdString();
        // TryExec holds a plain path, not a command line, so just the string layer applies:
        // backslashes are doubled, while quotes, "$" and "%" stay as they are.
        EXPECT_TRUE(lines.contains(
            QStringLiteral("TryExec=") +
            QString::fromUtf8(program).replace(QStringLiteral("\\"), QStringLiteral("\\\\"))))
            << entry.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    }
}

// The icon is the one the install puts in the icon theme, under the
// application's id.
TEST(FollowerAutostartEntry, NamesTheInstalledIcon)
{
    const QStringList lines =
        QString::fromUtf8(FollowerAutostartEntry(QStringLiteral("/usr/bin/quillet-render")))
            .split(QLatin1Char('\n'));
    // Matches a whole line, so an icon given with a path or a file extension would fail.
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=") + QLatin1String(QuilletAppId)))
        << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
