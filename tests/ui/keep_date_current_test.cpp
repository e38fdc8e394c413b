// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>

#include "FormControls.h"
#include "WindowFixture.h"
#include "desktop/FollowerAutostart.h"

namespace {

QImage Plain(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

class KeepDateCurrentTest : public WindowTest {
protected:
    QString entryPath() const
    {
        return dir.file(QStringLiteral("config/autostart/quillet-follow.desktop"));
    }
    QString follower() const { return dir.file(QStringLiteral("quillet-render")); }
    QString followerStarted() const { return follower() + QStringLiteral("|--follow|"); }

    // A window with a picture chosen, ready for Save & Close.
    TForm1& MakeReadyWindow()
    {
        const QString picture = dir.file(QStringLiteral("hills.jpg"));
        WriteJpeg(picture, Plain(320, 240));
        WriteSettings(QStringLiteral("[Option]\nWallPic=%1\n").arg(picture));
        return MakeWindow();
    }

    bool shownChecked(TForm1& form)
    {
        Q_EMIT control<QMenu>(form, "suiPopupMenu1")->aboutToShow();
        return control<QAction>(form, "KeepDateCurrent1")->isChecked();
    }
};

TEST_F(KeepDateCurrentTest, FirstSaveAndCloseTurnsItOnAndStartsTheFollower)
{
    TForm1& form = MakeReadyWindow();
    EXPECT_FALSE(shownChecked(form));
    control<QPushButton>(form, "ChangeWall")->click();

    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadAll(entryPath()), FollowerAutostartEntry(follower()));
    EXPECT_EQ(log.started, QStringList{followerStarted()});
}

TEST_F(KeepDateCurrentTest, MenuItemTurnsTheEntryOnAndOffAndAnOffStaysOff)
{
    TForm1& form = MakeReadyWindow();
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
    EXPECT_EQ(log.started, QStringList{followerStarted()});
    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();

    // Turned on again, the next Save & Close keeps it on.
    TForm1& again = MakeReadyWindow();
    control<QAction>(again, "KeepDateCurrent1")->trigger();
    control<QPushButton>(again, "ChangeWall")->click();
    EXPECT_TRUE(QFile::exists(entryPath()));
}

TEST_F(KeepDateCurrentTest, EntryRemovedOutsideTheWindowShowsUnchecked)
{
    TForm1& form = MakeReadyWindow();
    control<QAction>(form, "KeepDateCurrent1")->trigger();
    ASSERT_TRUE(QFile::remove(entryPath()));
    EXPECT_FALSE(shownChecked(form));
}

TEST_F(KeepDateCurrentTest, FolderAutomationDoesNotTurnItOn)
{
    const QString folder = dir.file(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteJpeg(folder + QStringLiteral("/a.jpg"), Plain(64, 48));
    WriteSettings(QStringLiteral("[Option]\nWallPath=%1/\n").arg(folder));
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
    ASSERT_TRUE(QDir().mkpath(entryPath()));  // a folder where the entry goes
    TForm1& form = MakeReadyWindow();
    control<QPushButton>(form, "ChangeWall")->click();
    EXPECT_EQ(log.errors, QStringList{QStringLiteral("Cannot create file %1").arg(entryPath())});
    EXPECT_EQ(log.wallpapers, QStringList{outputPath()});
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(log.started.isEmpty());
}

// The program is named so that no desktop reads a different one: quoted,
// with the characters quoting reserves escaped, "%" not a field code, and
// the string escapes of every desktop entry value on top.
TEST(FollowerAutostartEntry, NamesTheProgramExactly)
{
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
        EXPECT_TRUE(lines.contains(
            QStringLiteral("TryExec=") +
            QString::fromUtf8(program).replace(QStringLiteral("\\"), QStringLiteral("\\\\"))))
            << entry.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    }
}

}  // namespace
