// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "WindowFixture.h"

namespace {

// Drives the window started with the argument "change", which picks a picture from a folder with
// no user present. A test first lays out the folder and any note, then RunChange writes WallPath
// to the settings, shows the window and lets pending events run. The outcome is read from the
// service log and the files left in the scratch directory, so these have to be prepared before
// RunChange.
class FolderAutomationTest : public WindowTest {
protected:
    // A folder of pictures the automation may choose from.
    QString MakeFolder(const QStringList& names)
    {
        const QString folder = dir.file(QStringLiteral("pictures"));
        EXPECT_TRUE(QDir().mkpath(folder));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        for (const QString& name : names) {
            // The extension picks the encoder without regard to case: "B.bmp" becomes a BMP, and
            // "IMG_0001.JPG" falls through to JPEG.
            if (name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
                WriteBmp(folder + QLatin1Char('/') + name, picture);
            else
                WriteJpeg(folder + QLatin1Char('/') + name, picture);
        }
        return folder;
    }

    TForm1& RunChange(const QString& wallPath)
    {
        WriteSettings(QStringLiteral("[Option]\nWallPath=%1\n").arg(wallPath));
        TForm1& form = MakeWindow({QStringLiteral("change")});
        // Runs what the start-up left queued in the event loop, so the caller sees the finished
        // result.
        QCoreApplication::processEvents();
        return form;
    }
};

TEST_F(FolderAutomationTest, PicksAPictureComposesSavesAndEnds)
{
    // Both the usual trailing "/" and a folder typed without one.
    for (const char* suffix : {"/", ""}) {
        SCOPED_TRACE(suffix);
        // Both passes share one fixture: without a fresh log the second would count endProgram as
        // 2, and without removing the output an old file could pass for a new one.
        log = {};
        QFile::remove(outputPath());
        const QString folder = MakeFolder({QStringLiteral("a.jpg"), QStringLiteral("B.bmp")});
        WriteAll(notePath(), "Water the plants\nFeed the cat");
        TForm1& form = RunChange(folder + QLatin1String(suffix));

        EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QFile::exists(outputPath()));
        EXPECT_EQ(log.wallpapers, QStringList{outputPath()});
        // Either picture may be chosen. Both suffixes must give the same path, with one "/"
        // between folder and name.
        EXPECT_TRUE(form.picturePath() == folder + QStringLiteral("/a.jpg") ||
                    form.picturePath() == folder + QStringLiteral("/B.bmp"))
            << form.picturePath().toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(log.endProgram, 1);
        EXPECT_TRUE(ReadAll(iniPath()).contains("WallPic=" + form.picturePath().toUtf8()));
        // Only the settings are written: the note file keeps its bytes.
        EXPECT_EQ(ReadAll(notePath()), QByteArray("Water the plants\nFeed the cat"));
    }
}

TEST_F(FolderAutomationTest, OnePictureIsEnoughAndCameraNamesAreFound)
{
    const QString folder = MakeFolder({QStringLiteral("IMG_0001.JPG")});
    TForm1& form = RunChange(folder + QLatin1Char('/'));
    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.picturePath(), folder + QStringLiteral("/IMG_0001.JPG"));
    EXPECT_TRUE(QFile::exists(outputPath()));
    EXPECT_EQ(log.endProgram, 1);
}

TEST_F(FolderAutomationTest, FolderWithoutPicturesIsAnErrorAndNothingIsWritten)
{
    const QString folder = MakeFolder({});
    WriteAll(folder + QStringLiteral("/notes.txt"), "no pictures here");
    // The bytes WriteSettings leaves on disk, line ends included, so the last check shows that the
    // failed run did not rewrite the settings.
    const QByteArray settingsBefore =
        QStringLiteral("[Option]\r\nWallPath=%1/\r\n").arg(folder).toUtf8();
    TForm1& form = RunChange(folder + QLatin1Char('/'));

    EXPECT_EQ(log.errors, QStringList{QStringLiteral("No picture found in %1/").arg(folder)});
    // After an error the window stays open and the program keeps running, unlike a successful run.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(log.endProgram, 0);
    EXPECT_TRUE(log.desktopValues.isEmpty());
    EXPECT_FALSE(QFile::exists(outputPath()));
    EXPECT_EQ(ReadAll(iniPath()), settingsBefore);
}

TEST_F(FolderAutomationTest, MissingFolderChangesNothingButSavesSettingsAndEnds)
{
    // Unlike a folder without pictures, a missing one raises no error, and the run still reaches
    // endProgram.
    TForm1& form = RunChange(dir.file(QStringLiteral("gone/")));
    EXPECT_TRUE(log.errors.isEmpty());
    EXPECT_FALSE(QFile::exists(outputPath()));
    EXPECT_TRUE(log.wallpapers.isEmpty());
    EXPECT_EQ(log.endProgram, 1);
    // Settings are written in full, not just the line the test wrote.
    EXPECT_TRUE(ReadAll(iniPath()).contains("[Form]"));
    // Saving the settings must not create a note file where there was none.
    EXPECT_FALSE(QFile::exists(notePath()));
    (void)form;
}

}  // namespace
