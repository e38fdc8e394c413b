// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "FormControls.h"
#include "WindowFixture.h"
#include "compose/note/DisplayLines.h"
#include "compose/note/NoteFontDrawing.h"
#include "persist/NoteFile.h"
#include "support/ScopedEnv.h"
#include "ui/MailLinks.h"
#include "ui/NoteBox.h"
#include "ui/UpDown.h"
#include "util/FolderLock.h"

namespace {

// Red grows to the right and blue downwards, so the picture is not the same everywhere. With a
// width of 200 the last column has red 199 * 255 / 200 = 253. A size of zero divides nothing,
// because the loops do not run.
QImage Landscape(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, 120, y * 255 / h));
    return image;
}

}  // namespace

// ---- Coupled number fields --------------------------------------------------

TEST_F(WindowTest, CoupledFieldShowsSeparatorAndTakesTypedNumbersWithinItsRange)
{
    TForm1& form = MakeWindow({}, false);
    control<UpDown>(form, "UpDownX")->setPosition(1024);
    // The separator is only in the field's text; the position stays the plain number 1024.
    EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), QStringLiteral("1,024"));
    EXPECT_EQ(control<UpDown>(form, "UpDownX")->position(), 1024);

    struct Typed {
        const char* text;
        int position;  // read after typing, starting from 300
    };
    // Numbers outside the range go to its nearer end: 5000 and 99999999 become 1024, -7 becomes 0.
    // The separator in "1,000" and the blanks around 42 are accepted. "abc" and the empty text are
    // no numbers and leave the position at 300.
    const Typed cases[] = {{"512", 512},       {"1,000", 1000}, {"5000", 1024}, {"-7", 0},
                           {"99999999", 1024}, {"abc", 300},    {"", 300},      {" 42 ", 42}};
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.text);
        // Set again for each case, so that a text which changes nothing shows as 300 and not as
        // the result of the case before.
        control<UpDown>(form, "UpDownX")->setPosition(300);
        control<QLineEdit>(form, "Edit1")->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(control<UpDown>(form, "UpDownX")->position(), c.position);
    }

    // A typed number is what the settings take.
    control<QLineEdit>(form, "Edit2")->setText(QStringLiteral("700"));
    // Above this field's limit of 50, so the settings must get 50, while the 700 above is within
    // its range and goes through unchanged.
    control<QLineEdit>(form, "Edit3")->setText(QStringLiteral("60"));
    const WallSettings s = form.ReadSettings();
    EXPECT_EQ(s.noteY, 700);
    EXPECT_EQ(s.spacing, 50);
}

TEST_F(WindowTest, CoupledFieldStepsByOneWithoutWrapping)
{
    TForm1& form = MakeWindow();
    // The number fields are shown only while the options are open, so the keys and clicks below
    // find them as a user would.
    control<QCheckBox>(form, "OptionCheck")->setChecked(true);
    form.OptionCheckClick();

    // One below the limit of 50: the first key press reaches it and the second must stay there,
    // not go on to 51 or back to 0.
    control<UpDown>(form, "LineUpDown")->setPosition(49);
    QTest::keyClick(control<QLineEdit>(form, "Edit3"), Qt::Key_Up);
    EXPECT_EQ(control<QLineEdit>(form, "Edit3")->text(), QStringLiteral("50"));
    QTest::keyClick(control<QLineEdit>(form, "Edit3"), Qt::Key_Up);
    EXPECT_EQ(control<UpDown>(form, "LineUpDown")->position(), 50);

    // The same at the lower end: 1, then 0, then still 0.
    control<UpDown>(form, "LineUpDown")->setPosition(1);
    QTest::keyClick(control<QLineEdit>(form, "Edit3"), Qt::Key_Down);
    QTest::keyClick(control<QLineEdit>(form, "Edit3"), Qt::Key_Down);
    EXPECT_EQ(control<UpDown>(form, "LineUpDown")->position(), 0);

    // The spin buttons: upper half up, lower half down; a typed value is
    // the start of the step.
    control<QLineEdit>(form, "Edit1")->setText(QStringLiteral("1,023"));
    // y = 3 is in the upper half and y = 16, used below, in the lower. The clicks take the field
    // from 1,023 to 1,024, keep it there at the limit, and bring it back to 1,023.
    QTest::mouseClick(control<UpDown>(form, "UpDownX"), Qt::LeftButton, {}, QPoint(7, 3));
    EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), QStringLiteral("1,024"));
    QTest::mouseClick(control<UpDown>(form, "UpDownX"), Qt::LeftButton, {}, QPoint(7, 3));
    EXPECT_EQ(control<UpDown>(form, "UpDownX")->position(), 1024);
    QTest::mouseClick(control<UpDown>(form, "UpDownX"), Qt::LeftButton, {}, QPoint(7, 16));
    EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), QStringLiteral("1,023"));
}

// ---- Start-up ---------------------------------------------------------------

TEST_F(WindowTest, FirstRunOpensWithDefaultsAndOptions)
{
    const QString updater = dir.file(QStringLiteral("update"));
    WriteAll(updater, "#!/bin/sh\n");
    // The owner's execute bit is what lets the updater start; the next test leaves it out.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TForm1& form = MakeWindow();
    EXPECT_EQ(form.appPath(), appPath());
    ASSERT_EQ(log.started.size(), 1);
    // One entry holds the program, its argument and the folder, joined with "|".
    EXPECT_EQ(log.started.first(), updater + QStringLiteral("|/SilentCheck|") + dir.path());
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->toPlainText(), QStringLiteral("Edit here..."));
    // focusWidget() gives the child that has the focus within this window, whether or not the
    // window is the active one.
    EXPECT_EQ(form.focusWidget(), control<NoteBox>(form, "Memo1"));
    // With no picture configured the options start open, and the mail buttons, shown only while
    // they are closed, are hidden.
    EXPECT_TRUE(control<QCheckBox>(form, "OptionCheck")->isChecked());
    EXPECT_TRUE(control<QPushButton>(form, "OpenPcture")->isVisible());
    EXPECT_FALSE(control<QPushButton>(form, "SuggestionButton")->isVisible());
    EXPECT_EQ(form.pos(), QPoint(100, 100));
    EXPECT_FALSE(form.isMaximized());
    EXPECT_EQ(control<QLineEdit>(form, "Edit1")->text(), QStringLiteral("828"));
    EXPECT_EQ(control<QLineEdit>(form, "Edit2")->text(), QStringLiteral("50"));
    EXPECT_EQ(control<QLineEdit>(form, "Edit3")->text(), QStringLiteral("3"));
    EXPECT_EQ(control<QComboBox>(form, "WallStype")->currentIndex(), 0);
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->noteFont().name, QStringLiteral("Tahoma"));
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->noteFont().size, 9);
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->noteFont().charset, 1);
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->noteFont().color, 0u);
    EXPECT_FALSE(control<NoteBox>(form, "Memo1")->noteFont().bold);
    EXPECT_TRUE(form.picturePath().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(form, "WallPath")->text().isEmpty());
    // None of the absent files, neither note nor settings, is an error on a first run.
    EXPECT_TRUE(log.errors.isEmpty());
}

TEST_F(WindowTest, UpdaterStartsOnlyWhenAnExecutableIsThere)
{
    // Two windows are made: the first with no updater file at all, the second with one that lacks
    // the execute bit. Both pass over it without an error.
    MakeWindow();
    EXPECT_TRUE(log.started.isEmpty());

    WriteAll(dir.file(QStringLiteral("update")), "not a program");
    QFile::setPermissions(dir.file(QStringLiteral("update")), QFile::ReadOwner | QFile::WriteOwner);
    MakeWindow();
    EXPECT_TRUE(log.started.isEmpty());
    EXPECT_TRUE(log.errors.isEmpty());
}

TEST_F(WindowTest, UpdaterInAFolderOthersCanWriteIsNotStarted)
{
    // The file is set up just as in the first-run test, where it is started. Only the folder's
    // permissions differ, so they alone decide here.
    const QString updater = dir.file(QStringLiteral("update"));
    WriteAll(updater, "#!/bin/sh\n");
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // WriteOther is the bit that counts: whoever can write to the folder could put another program
    // in the updater's place.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    MakeWindow();
    EXPECT_TRUE(log.started.isEmpty());
    EXPECT_TRUE(log.errors.isEmpty());
}

TEST_F(WindowTest, StartUpRestoresNoteSettingsAndPreview)
{
    const QString picture = dir.file(QStringLiteral("hills.jpg"));
    // The picture must really exist, because the preview is loaded from it at start-up.
    WriteJpeg(picture, Landscape(200, 100));
    WriteAll(notePath(), "Buy milk\nCall Anna");
    // Everything is written before the window is made, since the window reads it while starting.
    WriteSettings(QStringLiteral("[Form]\nTop=40\nLeft=60\n[Option]\nUpDownX=512\nUpDownY=300\n"
                                 "LineUpDown=7\nWallStype=2\nWallPic=%1\nWallPath=/pictures/\n"
                                 "[Font]\nName=DejaVu Serif\nSize=12\nColor=255\nfsItalic=1\n")
                      .arg(picture));
    TForm1& form = MakeWindow();
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->toPlainText(),
              QStringLiteral("Buy milk\nCall Anna"));
    // Left is x and Top is y, so Top=40 and Left=60 give the point (60, 40).
    EXPECT_EQ(form.pos(), QPoint(60, 40));
    EXPECT_EQ(control<UpDown>(form, "UpDownX")->position(), 512);
    EXPECT_EQ(control<UpDown>(form, "UpDownY")->position(), 300);
    EXPECT_EQ(control<UpDown>(form, "LineUpDown")->position(), 7);
    // WallStype=2 is the list's third entry, counted from 0.
    EXPECT_EQ(control<QComboBox>(form, "WallStype")->currentText(),
              QStringLiteral("Stretch Display"));
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->noteFont().name, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(control<NoteBox>(form, "Memo1")->noteFont().italic);
    // The colour number has red in its lowest byte, so 255 is pure red.
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(form.picturePath(), picture);
    EXPECT_EQ(control<QLineEdit>(form, "WallPath")->text(), QStringLiteral("/pictures/"));
    // A configured picture lets the window start with the options closed. The preview is filled
    // all the same, though it is hidden.
    EXPECT_FALSE(control<QCheckBox>(form, "OptionCheck")->isChecked());
    EXPECT_FALSE(control<QLabel>(form, "Image1")->isVisible());
    // The 200 x 100 picture has been scaled to the label's own size.
    EXPECT_EQ(control<QLabel>(form, "Image1")->pixmap().size(),
              control<QLabel>(form, "Image1")->size());
    EXPECT_TRUE(log.errors.isEmpty());
}

TEST_F(WindowTest, DeletedPictureLeavesOptionsClosedAndPreviewEmpty)
{
    // The path is configured but nothing is there. The options stay closed because of the path
    // alone, and start-up does not complain; the error comes when the picture is needed for a
    // save.
    WriteSettings(
        QStringLiteral("[Option]\nWallPic=%1\n").arg(dir.file(QStringLiteral("gone.jpg"))));
    TForm1& form = MakeWindow();
    EXPECT_FALSE(control<QCheckBox>(form, "OptionCheck")->isChecked());
    EXPECT_TRUE(control<QLabel>(form, "Image1")->pixmap().isNull());
    EXPECT_TRUE(log.errors.isEmpty());
}

TEST_F(WindowTest, StartUpErrorIsShownAndEndsTheSequenceThere)
{
    const QString picture = dir.file(QStringLiteral("photo.png"));
    // What the file holds does not matter: the error expected below is about its extension.
    WriteAll(picture, "png?");
    // A folder is configured too, so the automation asked for by the argument would have something
    // to do. That it does not end the program shows that the start-up stopped at the error.
    WriteSettings(QStringLiteral("[Option]\nWallPic=%1\nWallPath=%2/\n").arg(picture, dir.path()));
    TForm1& form = MakeWindow({QStringLiteral("CHANGE")});
    // Runs what the start-up may have queued, so that "did not run" is not just "has not run yet".
    QCoreApplication::processEvents();
    EXPECT_EQ(log.errors, QStringList{QStringLiteral("Unknown picture file extension (.png)\n"
                                                     "Choose another picture with Option.")});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(log.endProgram, 0);  // the automation did not run
}

TEST_F(WindowTest, FolderAutomationRunsForChangeInAnyCaseAsFirstArgumentOnly)
{
    struct Start {
        QStringList arguments;
        bool runs;
    };
    // The word has to be the whole first argument: upper and lower case are alike, but a leading
    // "/" or an argument before it means a normal start.
    const Start starts[] = {{{QStringLiteral("change")}, true},
                            {{QStringLiteral("ChAnGe")}, true},
                            {{QStringLiteral("/change")}, false},
                            {{QStringLiteral("x"), QStringLiteral("change")}, false},
                            {{}, false}};
    for (const Start& start : starts) {
        SCOPED_TRACE(start.arguments.join(QLatin1Char(' ')).toStdString());
        // Each start is judged by its own log.
        log = {};
        // No folder configured: the automation asks for a picture; the
        // dialog is cancelled and the run goes on interactively.
        TForm1& form = MakeWindow(start.arguments);
        QCoreApplication::processEvents();
        // The count has to begin at zero for each window, as the second start expects one run
        // again, not two.
        EXPECT_EQ(pictureDialog->runs, start.runs ? 1 : 0);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(log.endProgram, 0);
    }
}

// ---- Close ------------------------------------------------------------------

TEST_F(WindowTest, EveryWayOfClosingSavesNoteAndSettings)
{
    using Way = std::function<void(TForm1&)>;
    // The label "Close no save" is about the wallpaper: all three ways save the note and the
    // settings.
    const std::pair<const char*, Way> ways[] = {
        {"Close button", [](TForm1& f) { control<QPushButton>(f, "suiButton1")->click(); }},
        {"Close no save item", [](TForm1& f) { control<QAction>(f, "Close1")->trigger(); }},
        {"window close", [](TForm1& f) { f.close(); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        // Removes what the previous way wrote, so the files found below can only come from this
        // one.
        QFile::remove(notePath());
        QFile::remove(iniPath());
        TForm1& form = MakeWindow();
        control<NoteBox>(form, "Memo1")
            ->setPlainText(
                QStringLiteral("first line\nsecond line that is long enough to wrap in the box"));
        control<UpDown>(form, "UpDownY")->setPosition(123);
        way(form);
        EXPECT_FALSE(form.isVisible());
        // Line breaks are saved as CR LF. The long second line wraps in the box, but that wrapping
        // must not put a break into the file.
        EXPECT_EQ(ReadAll(notePath()),
                  QByteArray("first line\r\nsecond line that is long enough to wrap in the box"));
        const QByteArray ini = ReadAll(iniPath());
        EXPECT_TRUE(ini.startsWith("[Form]\r\nTop=100\r\nLeft=100\r\n")) << ini.toStdString();
        EXPECT_TRUE(ini.contains("UpDownY=123\r\n"));
        // Closing is not "Save & Close": no wallpaper is composed or set.
        EXPECT_FALSE(QFile::exists(outputPath()));
        EXPECT_TRUE(log.wallpapers.isEmpty());
    }
}

TEST_F(WindowTest, FailedSaveKeepsTheWindowOpenUnlessTheUserClosesWithoutSaving)
{
    TForm1& form = MakeWindow();
    // A directory in the file's place makes the write fail for every user, while removed
    // permissions would not stop root.
    ASSERT_TRUE(QDir().mkdir(iniPath()));  // the settings file cannot be written
    const QString failure = QStringLiteral("Unable to write to %1").arg(iniPath());
    control<QPushButton>(form, "suiButton1")->click();
    control<QAction>(form, "Close1")->trigger();
    form.close();
    // One offer for each of the three attempts, each with the same reason. The failure is told in
    // the offer and not in an error box as well.
    EXPECT_EQ(log.closeOffers, QStringList(3, failure));
    EXPECT_TRUE(log.errors.isEmpty());
    EXPECT_TRUE(form.isVisible());
    // Only the settings were blocked; the note has been written although the window stayed open.
    EXPECT_TRUE(QFile::exists(notePath()));

    // From here on the recorded offer is answered with yes. The fourth close therefore still asks
    // and then closes.
    log.closeWithoutSaving = true;
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(log.closeOffers.size(), 4);
}

TEST_F(WindowTest, CloseAnywaySavesWhatItCanAndCloses)
{
    const struct {
        const char* what;
        bool noteBlocked;
        bool settingsBlocked;
    } cases[] = {{"both saved", false, false},
                 {"note blocked", true, false},
                 {"settings blocked", false, true},
                 {"both blocked", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log = {};
        const QString recovered = dir.file(QStringLiteral("project-recovered.txt"));
        // The previous case may have left a file or a directory at each path. remove() takes the
        // one and rmdir() the other, and the call that does not fit does nothing.
        for (const QString& path : {notePath(), iniPath(), recovered}) {
            QFile::remove(path);
            QDir().rmdir(path);
        }
        TForm1& form = MakeWindow();
        control<NoteBox>(form, "Memo1")->setPlainText(QStringLiteral("typed just now"));
        control<UpDown>(form, "UpDownY")->setPosition(222);
        // The order counts: the note's failure comes before that of the settings.
        QStringList expected;
        if (c.noteBlocked) {
            ASSERT_TRUE(QDir().mkdir(notePath()));
            // What was typed goes beside it, and the failure says where.
            expected << QStringLiteral(
                            "Cannot create file %1\nIs a directory\nWhat you typed is "
                            "kept in %2.")
                            .arg(notePath(), recovered);
        }
        if (c.settingsBlocked) {
            ASSERT_TRUE(QDir().mkdir(iniPath()));
            expected << QStringLiteral("Unable to write to %1").arg(iniPath());
        }
        // The failures are returned to the caller instead of being offered or shown, so nothing
        // waits for an answer and both lists stay empty.
        EXPECT_EQ(form.CloseAnyway(), expected);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(log.closeOffers.isEmpty());
        EXPECT_TRUE(log.errors.isEmpty());
        // What was typed must be on disk in every case, in the note itself or, where that is
        // blocked, in the recovery file.
        EXPECT_EQ(ReadAll(c.noteBlocked ? recovered : notePath()), QByteArray("typed just now"));
        // A note that cannot be written must not keep the settings from being saved.
        if (!c.settingsBlocked) {
            EXPECT_TRUE(ReadAll(iniPath()).contains("UpDownY=222\r\n"));
        }
        // Once closed, a second request finds nothing left to do.
        EXPECT_TRUE(form.CloseAnyway().isEmpty());
    }
}

TEST_F(WindowTest, NoteThatCannotBeLoadedLeavesNoteAndSettingsAlone)
{
    // Compared byte for byte after closing, so any rewrite would show, even one that only added
    // the default keys.
    const QByteArray settings =
        "[Option]\r\nWallPic=/pictures/sea.jpg\r\nWallPath=/pictures/\r\n"
        "[Font]\r\nName=DejaVu Serif\r\nSize=14\r\n";
    // Four times the capacity, well past the limit.
    const QByteArray huge(NoteCapacity * 4, 'x');
    const struct {
        const char* what;
        // Puts the obstacle at the note's path. The three cases are a regular file, a directory
        // and a pipe, and each has its own error text.
        std::function<void(const QString&)> make;
        QString error;
    } notes[] = {
        {"over the capacity", [&](const QString& path) { WriteAll(path, huge); },
         QStringLiteral("Text exceeds memo capacity")},
        {"a directory", [](const QString& path) { QDir().mkdir(path); },
         QStringLiteral("Cannot open file %1\nIs a directory").arg(notePath())},
        {"a named pipe",
         [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
         QStringLiteral("Cannot open file %1\nNot a regular file").arg(notePath())},
    };
    for (const auto& note : notes) {
        SCOPED_TRACE(note.what);
        log = {};
        // remove() clears a file or a pipe of the case before, rmdir() a directory.
        QFile::remove(notePath());
        QDir().rmdir(notePath());
        // Opening a named pipe for reading normally waits for a writer, and there is none. The
        // third case would hang here if the window opened it like a file.
        note.make(notePath());
        WriteAll(iniPath(), settings);
        TForm1& form = MakeWindow();
        EXPECT_EQ(log.errors, QStringList{note.error});
        // Nothing was loaded, so the box does not show what is on disk. Saving it now would
        // overwrite the user's note, and the settings never read would be replaced by defaults.
        form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(ReadAll(iniPath()), settings);
        // True only for the note over the capacity. Reading the pipe here would block the test.
        if (QFileInfo(notePath()).isFile()) {
            EXPECT_EQ(ReadAll(notePath()), huge);
        }
    }
}

TEST_F(WindowTest, OpeningAndClosingKeepsEveryCharacterOfTheNote)
{
    // The first literal is split because "b" is a hex digit and would be taken into the escape
    // before it. No-break spaces and the line separator are characters that Qt's plain text turns
    // into ordinary ones, so they are lost unless the window takes care. The two Latin-1 notes are
    // not valid UTF-8 and must not be converted.
    const QByteArray notes[] = {
        "no\xC2\xA0"
        "break\xC2\xA0space",
        "line\xE2\x80\xA8separator and\r\nline break",
        "caf\xE9",  // Latin-1, ending in what could start UTF-8
        "\xA0Latin-1 no-break\xA0",
        "\ttabs\t and  spaces  \r\n\r\n",
    };
    for (const QByteArray& note : notes) {
        SCOPED_TRACE(note.toStdString());
        WriteAll(notePath(), note);
        TForm1& form = MakeWindow();
        form.close();
        EXPECT_FALSE(form.isVisible());
        // Compared as bytes, so a change of encoding or of line endings fails too.
        EXPECT_EQ(ReadAll(notePath()), note);
    }
}

TEST_F(WindowTest, TypedLineBreaksAreSavedAsLineBreaks)
{
    TForm1& form = MakeWindow();
    // A first run puts "Edit here..." into the box, which would otherwise be saved along with the
    // typed text.
    control<NoteBox>(form, "Memo1")->clear();
    QTest::keyClicks(control<NoteBox>(form, "Memo1"), QStringLiteral("one"));
    QTest::keyClick(control<NoteBox>(form, "Memo1"), Qt::Key_Return);
    QTest::keyClicks(control<NoteBox>(form, "Memo1"), QStringLiteral("two"));
    // In Qt's editors Shift+Return inserts a line separator and not a new paragraph. Typed like
    // this it has to be saved as CR LF, whereas a separator that was already in the file is kept,
    // as the test before shows.
    QTest::keyClick(control<NoteBox>(form, "Memo1"), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(control<NoteBox>(form, "Memo1"), QStringLiteral("three"));
    QTest::keyClick(control<NoteBox>(form, "Memo1"), Qt::Key_Enter,
                    Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::keyClicks(control<NoteBox>(form, "Memo1"), QStringLiteral("four"));
    form.close();
    EXPECT_EQ(ReadAll(notePath()), QByteArray("one\r\ntwo\r\nthree\r\nfour"));
    // The window object outlives its closing, so the box can still be asked. It shows the same
    // four lines that were saved.
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->displayLines(),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                           QStringLiteral("four")}));
}

// ---- Save and close -----------------------------------------------------------

TEST_F(WindowTest, SaveAndCloseWithPictureDialogCancelledWritesNothing)
{
    TForm1& form = MakeWindow();
    // Button and menu item are tried on the same window, which the cancelled dialog leaves open.
    for (const std::function<void()>& click :
         {std::function<void()>([&] { control<QPushButton>(form, "ChangeWall")->click(); }),
          std::function<void()>([&] { control<QAction>(form, "SaveExit1")->trigger(); })}) {
        click();
        EXPECT_TRUE(form.isVisible());
    }
    // One dialog for each attempt: a cancelled choice is not remembered, so the next attempt asks
    // again.
    EXPECT_EQ(pictureDialog->runs, 2);
    EXPECT_TRUE(log.desktopValues.isEmpty());
    EXPECT_TRUE(log.wallpapers.isEmpty());
    EXPECT_TRUE(log.errors.isEmpty());
    EXPECT_FALSE(QFile::exists(outputPath()));
    // Not even the note and the settings are saved: the cancelled dialog stops the command before
    // its first write.
    EXPECT_FALSE(QFile::exists(notePath()));
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(WindowTest, SaveAndCloseComposesSetsTheWallpaperAndCloses)
{
    const QString picture = dir.file(QStringLiteral("hills.jpg"));
    WriteJpeg(picture, Landscape(800, 600));
    TForm1& form = MakeWindow();
    // No picture is configured, so the click below opens the picture dialog and gets this answer.
    pictureDialog->answer = picture;
    control<QComboBox>(form, "WallStype")->setCurrentIndex(1);
    control<NoteBox>(form, "Memo1")->setPlainText(QStringLiteral("note"));
    control<QPushButton>(form, "ChangeWall")->click();

    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
    // The index of the style chosen above, handed to the desktop once.
    EXPECT_EQ(log.desktopValues, QList<int>{1});
    EXPECT_EQ(log.wallpapers, QStringList{outputPath()});
    const QImage wallpaper(outputPath());
    EXPECT_EQ(wallpaper.size(), QSize(1024, 768));
    // The 800 x 600 picture leaves (1024 - 800) / 2 = 112 pixels at the left and (768 - 600) / 2 =
    // 84 at the top, so (50, 50) lies outside it.
    EXPECT_EQ(wallpaper.pixelColor(50, 50),
              QColor(Qt::black));  // the border of a centred 800 x 600
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadAll(notePath()), QByteArray("note"));
    // The picture chosen in the dialog during the save is itself saved, so the next start finds
    // it.
    EXPECT_TRUE(
        ReadAll(iniPath()).contains(QStringLiteral("WallPic=%1\r\n").arg(picture).toUtf8()));
    EXPECT_TRUE(ReadAll(iniPath()).contains("WallStype=1\r\n"));
}

// Another save that holds the output folder keeps this one waiting: the
// window goes on with its painting and timers meanwhile and shows that it
// is busy; the save follows once the other one is done.
TEST_F(WindowTest, SaveAndCloseWaitingForAnotherSaveKeepsTheWindowResponsive)
{
    const QString picture = dir.file(QStringLiteral("hills.jpg"));
    WriteJpeg(picture, Landscape(800, 600));
    TForm1& form = MakeWindow();
    pictureDialog->answer = picture;
    // Held by pointer so that the timer below can let go of it while the click is still waiting.
    auto otherSave = std::make_unique<FolderLock>(dir.path());
    std::optional<Qt::CursorShape> cursorMeanwhile;
    // The lock is released only here, so the save can go on only if the window runs its events
    // while it waits.
    QTimer::singleShot(300, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        // No override cursor is noted as an arrow. An empty value therefore means that the timer
        // had not run at all by the time the click returned.
        cursorMeanwhile = cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
        otherSave.reset();
    });
    control<QPushButton>(form, "ChangeWall")->click();

    EXPECT_EQ(cursorMeanwhile, Qt::BusyCursor) << "the window did nothing while it waited";
    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.wallpapers, QStringList{outputPath()});
    EXPECT_FALSE(form.isVisible());
    // The busy cursor belongs to the whole application and has to be taken back once the save is
    // done.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, CorruptJpegIsReportedAndLeavesOutputAndWindowAlone)
{
    const QString picture = dir.file(QStringLiteral("broken.jpg"));
    // Begins like a JPEG, FF D8, and goes on as text, unlike the file further down that is refused
    // for its first two bytes. The length 30 covers the whole literal.
    WriteAll(picture, QByteArray("\xFF\xD8\xFF\xE0 this is not a JPEG at all", 30));
    // An earlier result, so the check below can tell an untouched file from one that was emptied
    // or half written.
    WriteAll(outputPath(), "previous wallpaper");
    WriteSettings(QStringLiteral("[Option]\nWallPic=%1\n").arg(picture));
    TForm1& form = MakeWindow();
    log.errors.clear();  // the preview already complained at start-up
    control<QPushButton>(form, "ChangeWall")->click();

    ASSERT_EQ(log.errors.size(), 1);
    EXPECT_TRUE(log.errors.first().startsWith(QStringLiteral("JPEG error #")))
        << log.errors.first().toStdString();
    EXPECT_TRUE(
        log.errors.first().endsWith(QStringLiteral(")\nChoose another picture with Option.")))
        << log.errors.first().toStdString();
    // The style has already gone to the desktop when the picture fails, so it is recorded, while
    // the wallpaper is not.
    EXPECT_EQ(log.desktopValues, QList<int>{0});
    EXPECT_TRUE(log.wallpapers.isEmpty());
    EXPECT_EQ(ReadAll(outputPath()), QByteArray("previous wallpaper"));
    EXPECT_TRUE(form.isVisible());
    // The note is not saved either: the failure ends the command and leaves the window open.
    EXPECT_FALSE(QFile::exists(notePath()));
}

TEST_F(WindowTest, FontChosenRunsSaveAndCloseCancelChangesNothing)
{
    TForm1& form = MakeWindow();
    const NoteFont before = control<NoteBox>(form, "Memo1")->noteFont();
    control<QPushButton>(form, "FontChange")->click();  // cancelled
    EXPECT_EQ(fontDialog->runs, 1);
    // The dialog has to open on the box's present font, or accepting it unchanged would change the
    // font.
    EXPECT_EQ(fontDialog->presetSeen, before);
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->noteFont(), before);
    // A cancelled font choice ends the command, so there is no save and no question about a
    // picture.
    EXPECT_EQ(pictureDialog->runs, 0);

    // Chosen with no picture: the picture dialog opens; cancelling it
    // leaves the window open with the new font.
    NoteFont chosen = before;
    chosen.name = QStringLiteral("DejaVu Serif");
    SetNoteFontSize(chosen, 14, 96);
    // Red is in the lowest byte, so this is pure blue, as the palette check below shows.
    chosen.color = 0xFF0000;
    chosen.bold = true;
    fontDialog->answer = chosen;
    control<QPushButton>(form, "FontChange")->click();
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->noteFont(), chosen);
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->palette().color(QPalette::Text), QColor(0, 0, 255));
    // The picture dialog has no answer yet, which counts as cancelled. The font is applied before
    // that question, so it stays.
    EXPECT_EQ(pictureDialog->runs, 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(log.desktopValues.isEmpty());
    EXPECT_FALSE(QFile::exists(outputPath()));

    // With a picture it saves and closes at once.
    const QString picture = dir.file(QStringLiteral("p.bmp"));
    WriteBmp(picture, Landscape(64, 48));
    pictureDialog->answer = picture;
    // Chooses the picture beforehand. The font dialog still holds its answer from above, so the
    // next click finds both and goes straight on to saving.
    control<QPushButton>(form, "OpenPcture")->click();
    control<QPushButton>(form, "FontChange")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(QFile::exists(outputPath()));
    EXPECT_TRUE(ReadAll(iniPath()).contains("Name=DejaVu Serif\r\n"));
}

// ---- Picture and folder choice ---------------------------------------------------

TEST_F(WindowTest, PictureChoiceLoadsPreviewAndCancelKeepsIt)
{
    TForm1& form = MakeWindow();
    // The extension is in capitals on purpose: the loader has to take it like ".bmp".
    const QString picture = dir.file(QStringLiteral("sunset.BMP"));
    WriteBmp(picture, Landscape(40, 30));
    pictureDialog->answer = picture;
    control<QPushButton>(form, "OpenPcture")->click();
    EXPECT_EQ(form.picturePath(), picture);
    const QImage preview = control<QLabel>(form, "Image1")->pixmap().toImage();
    // The 40 x 30 picture is enlarged to the size of the preview, without keeping its proportions.
    EXPECT_EQ(preview.size(), QSize(361, 281));

    // An empty answer is a cancelled dialog. The path and every pixel of the preview must stay as
    // they were.
    pictureDialog->answer.reset();
    control<QPushButton>(form, "OpenPcture")->click();
    EXPECT_EQ(form.picturePath(), picture);
    EXPECT_EQ(control<QLabel>(form, "Image1")->pixmap().toImage(), preview);

    // An extension the loader does not know: the path has changed all the same.
    const QString png = dir.file(QStringLiteral("drawing.png"));
    WriteAll(png, "whatever");
    pictureDialog->answer = png;
    control<QPushButton>(form, "OpenPcture")->click();
    EXPECT_EQ(log.errors, QStringList{QStringLiteral("Unknown picture file extension (.png)\n"
                                                     "Choose another picture with Option.")});
    // The path is taken over before the preview is loaded, so the failed load leaves the new path
    // in place.
    EXPECT_EQ(form.picturePath(), png);
    // Choosing a picture only changes the window; the desktop is asked for nothing before a save.
    EXPECT_TRUE(log.desktopValues.isEmpty());
}

TEST_F(WindowTest, FolderChoiceTakesThePicturesDirectory)
{
    TForm1& form = MakeWindow();
    // With no picture chosen earlier there is no folder to fall back on, so the field stays empty.
    form.SelectWallPathClick();  // cancelled, nothing chosen before
    EXPECT_TRUE(control<QLineEdit>(form, "WallPath")->text().isEmpty());

    const QString picture = dir.file(QStringLiteral("a.jpg"));
    WriteJpeg(picture, Landscape(20, 20));
    pictureDialog->answer = picture;
    form.SelectWallPathClick();
    EXPECT_EQ(control<QLineEdit>(form, "WallPath")->text(), appPath());

    // Cancelled after an earlier choice: the old picture's directory.
    control<QLineEdit>(form, "WallPath")->clear();
    pictureDialog->answer.reset();
    form.SelectWallPathClick();
    EXPECT_EQ(control<QLineEdit>(form, "WallPath")->text(), appPath());
}

// ---- Other commands -----------------------------------------------------------------

TEST_F(WindowTest, MailLinksAreExact)
{
    TForm1& form = MakeWindow();
    // Closes the options, because the mail buttons are shown only then.
    control<QCheckBox>(form, "OptionCheck")->setChecked(false);
    form.OptionCheckClick();
    control<QPushButton>(form, "SuggestionButton")->click();
    control<QPushButton>(form, "RecommendsButton")->click();
    ASSERT_EQ(log.mailLinks.size(), 2);
    // The window hands over the link with plain blanks in it. They are encoded later, on the way
    // to the system's opener, as the SystemMailOpener test shows.
    EXPECT_EQ(log.mailLinks[0], QStringLiteral("mailto:") + FeedbackAddress() +
                                    QStringLiteral("?subject=Feedback for Quillet"));
    EXPECT_EQ(
        log.mailLinks[1],
        QStringLiteral("mailto:?subject=Recommend to you a free reminder software"
                       "&body=Hello, %0D%0A%0D%0A"
                       "Recommend to you a free reminder software named Quillet. %0D%0A"
                       "You will not be able again to forget any matter. %0D%0A"
                       "Note is embedded in the wallpaper, "
                       "Software usually do not have to run, unless updated Memorandum.%0D%0A%0D%0A"
                       "Download address: ") +
            DownloadAddress() + QStringLiteral(" %0D%0A"));
}

// Where no mail program opens a mail link, an error box says so and gives
// the address to copy; where one does, nothing is said.
TEST_F(WindowTest, AMailLinkThatCannotOpenIsReportedWithTheAddress)
{
    TForm1& form = MakeWindow();
    control<QCheckBox>(form, "OptionCheck")->setChecked(false);
    form.OptionCheckClick();
    control<QPushButton>(form, "SuggestionButton")->click();
    control<QPushButton>(form, "RecommendsButton")->click();
    // The same two clicks with a mail program there, to show that the errors below come from its
    // absence alone.
    EXPECT_TRUE(log.errors.isEmpty());

    log.noMailProgram = true;
    control<QPushButton>(form, "SuggestionButton")->click();
    control<QPushButton>(form, "RecommendsButton")->click();
    ASSERT_EQ(log.errors.size(), 2);
    // One error for each click, in the order of the clicks.
    EXPECT_EQ(log.errors[0], FeedbackFailure());
    EXPECT_TRUE(log.errors[0].contains(FeedbackAddress()));
    EXPECT_EQ(log.errors[1], RecommendationFailure());
    EXPECT_TRUE(log.errors[1].contains(DownloadAddress()));
}

// The system's opener: one that is missing or ends with an error (as
// xdg-open does when no mail program is set up) is a failure, one that
// ends well is not; the link reaches it whole.
TEST(SystemMailOpener, FailsWhenTheOpenerIsMissingOrEndsWithAnError)
{
    const ScratchDir bin;
    const QString argument = bin.file(QStringLiteral("argument"));
    // The search path is just the scratch folder, so the machine's own xdg-open cannot be found
    // and the first case really has none. The script below still runs, since it names /bin/sh in
    // full and printf is built into the shell.
    const ScopedEnv path("PATH", QFile::encodeName(bin.path()));
    const std::unique_ptr<WindowServices> services = MakeSystemServices();
    const struct {
        const char* name;
        const char* opener;  // none: missing
        bool fails;
    } cases[] = {
        {"missing", nullptr, true},
        {"no mail program", "exit 3", true},
        {"opened", "exit 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script and the argument noted by the case before would otherwise pass for this
        // case's.
        QFile::remove(bin.file(QStringLiteral("xdg-open")));
        QFile::remove(argument);
        if (c.opener != nullptr) {
            WriteAll(bin.file(QStringLiteral("xdg-open")),
                     QByteArray("#!/bin/sh\nprintf %s \"$1\" >'") + QFile::encodeName(argument) +
                         "'\n" + c.opener + "\n");
            ASSERT_EQ(
                ::chmod(QFile::encodeName(bin.file(QStringLiteral("xdg-open"))).constData(), 0700),
                0);
        }
        bool failed = false;
        // The callback is for failures only and can come after this call has returned, so the test
        // waits for it below.
        services->openMailLink(FeedbackLink(), [&failed] { failed = true; });
        if (c.fails) {
            EXPECT_TRUE(QTest::qWaitFor([&failed] { return failed; }, 20000));
        } else {
            // Success is not announced. The written argument shows that the script ran, and the
            // extra 200 ms give a failure reported late the time to arrive.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argument); }, 20000));
            QTest::qWait(200);
            EXPECT_FALSE(failed);
        }
        // Checked for the failing opener as well: it got the whole link in one argument, with the
        // blanks as %20.
        if (c.opener != nullptr) {
            EXPECT_EQ(ReadAll(argument), QByteArray("mailto:") + FeedbackAddress().toUtf8() +
                                             "?subject=Feedback%20for%20Quillet");
        }
    }
}

TEST_F(WindowTest, MenuCommandsShowDesktopAboutAndNothingForSelectWallPaper)
{
    TForm1& form = MakeWindow();
    control<QAction>(form, "Minimize1")->trigger();
    EXPECT_EQ(log.showDesktop, 1);
    control<QAction>(form, "About1")->trigger();
    EXPECT_EQ(log.messages, QStringList{QStringLiteral("Quillet 2.0")});
    // Both items can be triggered but do nothing: no dialog opens and the window stays.
    control<QAction>(form, "SelectWallPaper1")->trigger();
    control<QAction>(form, "RandomWallPaper1")->trigger();
    EXPECT_EQ(pictureDialog->runs, 0);
    EXPECT_TRUE(form.isVisible());
}

// ---- Note box -------------------------------------------------------------------------

TEST_F(WindowTest, NoteBoxWrapsExactlyLikeTheWallpaper)
{
    TForm1& form = MakeWindow();
    const QString notes[] = {
        QStringLiteral(
            "A note typed as one long paragraph that runs over several lines of the box"),
        QStringLiteral("short\n\nthen a Supercalifragilisticexpialidociouslylongword and more\n"),
        QStringLiteral("tabs\tand  double  spaces   wrap the same way in both places, yes"),
    };
    // Two sizes, so that the lines break at different words and agreement at one width is not a
    // coincidence.
    for (const int size : {9, 14}) {
        NoteFont font = control<NoteBox>(form, "Memo1")->noteFont();
        font.name = QStringLiteral("DejaVu Sans");
        SetNoteFontSize(font, size, 96);
        control<NoteBox>(form, "Memo1")->setNoteFont(font);
        for (const QString& note : notes) {
            SCOPED_TRACE(note.toStdString() + " at " + std::to_string(size));
            control<NoteBox>(form, "Memo1")->setPlainText(note);
            // Lets the box finish its layout before its lines are read.
            QCoreApplication::processEvents();
            const QStringList shown = control<NoteBox>(form, "Memo1")->shownLines();
            // The box's lines are compared with the function that breaks the note's text for a
            // given font and width, so the two cannot drift apart unnoticed.
            EXPECT_EQ(shown, DisplayLines(note, ToQFont(font, 96), NoteBoxTextWidth));
            EXPECT_EQ(shown, control<NoteBox>(form, "Memo1")->displayLines());
            // Makes sure that something wrapped, or the comparison would prove little. The second
            // note has 3 line breaks, the last at its end, so it has 3 + 1 - 1 = 3 lines of its
            // own and must show more.
            EXPECT_GT(shown.size(),
                      note.count(QLatin1Char('\n')) + 1 - (note.endsWith('\n') ? 1 : 0));
        }
    }
    // With the margin of 2 on both sides, 137 pixels leave 133 for the text. A change to either
    // moves the line breaks.
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->viewport()->width(), 137);
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->document()->documentMargin(), 2);
}

TEST_F(WindowTest, VisibilityRuleHoldsWhateverStoppedTheStartUp)
{
    const struct {
        const char* what;
        std::function<void()> make;
    } failures[] = {
        {"a note over the capacity",
         [this] { WriteAll(notePath(), QByteArray(NoteCapacity * 4, 'x')); }},
        {"a note that is a directory", [this] { QDir().mkdir(notePath()); }},
        {"a note that is a named pipe",
         [this] { ::mkfifo(QFile::encodeName(notePath()).constData(), 0600); }},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        log = {};
        failure.make();
        TForm1& form = MakeWindow();
        // The case is only worth checking if the start-up was really cut short, so this is
        // asserted first.
        ASSERT_FALSE(log.errors.isEmpty()) << "the start-up did not stop";

        // The test does not say which state is right. Whatever the box shows, the option controls
        // must agree with it and the mail buttons must be the opposite.
        const bool open = control<QCheckBox>(form, "OptionCheck")->isChecked();
        for (QWidget* option : std::initializer_list<QWidget*>{
                 control<QLabel>(form, "Label1"), control<QLabel>(form, "Label2"),
                 control<QLabel>(form, "Label3"), control<QLineEdit>(form, "Edit1"),
                 control<QLineEdit>(form, "Edit2"), control<QLineEdit>(form, "Edit3"),
                 control<UpDown>(form, "UpDownX"), control<UpDown>(form, "UpDownY"),
                 control<UpDown>(form, "LineUpDown"), control<QPushButton>(form, "FontChange"),
                 control<QComboBox>(form, "WallStype"), control<QPushButton>(form, "OpenPcture"),
                 control<QLabel>(form, "Image1")})
            EXPECT_EQ(option->isVisible(), open) << option->objectName().toStdString();
        EXPECT_NE(control<QPushButton>(form, "SuggestionButton")->isVisible(), open);
        EXPECT_NE(control<QPushButton>(form, "RecommendsButton")->isVisible(), open);
        // No two shown controls lie on each other.
        const QList<QWidget*> controls{control<QLineEdit>(form, "Edit1"),
                                       control<QLineEdit>(form, "Edit2"),
                                       control<QLineEdit>(form, "Edit3"),
                                       control<UpDown>(form, "UpDownX"),
                                       control<UpDown>(form, "UpDownY"),
                                       control<UpDown>(form, "LineUpDown"),
                                       control<QPushButton>(form, "FontChange"),
                                       control<QPushButton>(form, "OpenPcture"),
                                       control<QComboBox>(form, "WallStype"),
                                       control<QPushButton>(form, "ChangeWall"),
                                       control<QPushButton>(form, "suiButton1"),
                                       control<QCheckBox>(form, "OptionCheck"),
                                       control<NoteBox>(form, "Memo1"),
                                       control<QPushButton>(form, "SuggestionButton"),
                                       control<QPushButton>(form, "RecommendsButton")};
        // Each pair is looked at once. Controls may share a place as long as they are not shown
        // together, so both have to be visible for an overlap to count.
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->isVisible() && controls[j]->isVisible() &&
                             controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " on "
                    << controls[j]->objectName().toStdString();
        form.close();
        // The window is destroyed before its note is removed, and the next case starts with a new
        // one.
        window.reset();
        // remove() deals with the file and the pipe, rmdir() with the directory.
        QFile::remove(notePath());
        QDir().rmdir(notePath());
    }
}

TEST_F(WindowTest, ErrorsSayWhyAndWhatToDoNext)
{
    const QString picture = dir.file(QStringLiteral("deleted-holiday.jpg"));
    WriteSettings(QStringLiteral("[Option]\nWallPic=%1\n").arg(picture));
    const struct {
        const char* what;
        // The steps build on one another, since all cases use the same picture path: nothing
        // there, then a folder, then a file with the wrong content, then a good picture. They have
        // to run in this order.
        std::function<void()> make;
        QString error;
    } cases[] = {
        {"a picture deleted since it was chosen", [] {},
         QStringLiteral("Cannot open file %1\nNo such file or directory\n"
                        "Choose another picture with Option.")
             .arg(picture)},
        {"a picture that became a folder", [&] { QDir().mkdir(picture); },
         QStringLiteral("Cannot open file %1\nIs a directory\nChoose another picture with Option.")
             .arg(picture)},
        {"a file that is not a JPEG",
         [&] {
             QDir().rmdir(picture);
             // "D" and "E" are 0x44 and 0x45, the two bytes the expected message quotes.
             WriteAll(picture, QByteArray("DE\x07 a note, not a picture"));
         },
         QStringLiteral("JPEG error #53: Not a JPEG file: starts with 0x44 0x45 (%1)\n"
                        "Choose another picture with Option.")
             .arg(picture)},
        // Nothing the picture can change: the reason alone.
        {"a wallpaper file that is a folder",
         [&] {
             QDir().rmdir(picture);
             WriteJpeg(picture, QImage(64, 48, QImage::Format_RGB32));
             // Now the picture is good and only the output is blocked, so the advice to choose
             // another picture must not appear.
             QDir().mkdir(outputPath());
         },
         QStringLiteral("Cannot create file %1\nIs a directory").arg(outputPath())},
    };
    // One window serves all cases, which also shows that it can be used again after a failed save.
    TForm1& form = MakeWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.errors.clear();
        c.make();
        // The picture's path never changes, only what lies there, so each click has to read it
        // afresh to give the new reason.
        control<QPushButton>(form, "ChangeWall")->click();
        EXPECT_EQ(log.errors, QStringList{c.error});
        EXPECT_TRUE(form.isVisible());
    }
}
