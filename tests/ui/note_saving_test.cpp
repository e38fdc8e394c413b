// SPDX-License-Identifier: MIT
// The note is written while the user types, never over a note that could not
// be loaded, and what is typed after such a load is kept beside it.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "FormControls.h"
#include "WindowFixture.h"
#include "persist/NoteFile.h"
#include "ui/NoteBox.h"
#include "ui/NoteKeeper.h"
#include "util/FileErrors.h"

namespace {

void TypeOver(NoteBox* box, const QString& text)
{
    box->selectAll();
    QTest::keyClicks(box, text);
}

constexpr int Patience = 10 * NoteKeeper::SaveDelayMs;

}  // namespace

// A moment after the last keystroke, the note file holds what was typed; the
// settings and the wallpaper wait for the close.
TEST_F(WindowTest, TypedNoteIsSavedAMomentAfterTheLastKeystroke)
{
    WriteAll(notePath(), "Water the plants");
    TForm1& form = MakeWindow();
    TypeOver(control<NoteBox>(form, "Memo1"), QStringLiteral("Buy milk"));
    EXPECT_EQ(ReadAll(notePath()), QByteArray("Water the plants")) << "not on every keystroke";

    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(notePath()), QByteArray("Buy milk"), Patience);
    QTest::keyClick(control<NoteBox>(form, "Memo1"), Qt::Key_Return);
    QTest::keyClicks(control<NoteBox>(form, "Memo1"), QStringLiteral("Call Anna"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(notePath()), QByteArray("Buy milk\r\nCall Anna"), Patience);

    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_FALSE(QFile::exists(outputPath()));
    EXPECT_TRUE(log.wallpapers.isEmpty());
    EXPECT_TRUE(log.errors.isEmpty());
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList{"project.txt"}) << "nothing else, no temporary file";
}

// Typing that never pauses long enough for the short wait is written all
// the same, once the longest wait has passed since the first change: a
// crash takes at most that much.
TEST_F(WindowTest, TypingThatGoesOnIsSavedWhileItGoesOn)
{
    WriteAll(notePath(), "old");
    TForm1& form = MakeWindow();
    control<NoteBox>(form, "Memo1")->selectAll();
    QString typed;
    QByteArray saved = "old";
    const int keystrokes = 4 * NoteKeeper::LongestWaitMs / (NoteKeeper::SaveDelayMs / 4);
    for (int i = 0; i < keystrokes && saved == "old"; ++i) {
        const QChar key = QLatin1Char(static_cast<char>('a' + i % 26));
        QTest::keyClicks(control<NoteBox>(form, "Memo1"), QString(key));
        typed += key;
        QTest::qWait(NoteKeeper::SaveDelayMs / 4);
        saved = ReadAll(notePath());
    }
    EXPECT_NE(saved, QByteArray("old")) << "nothing written while the typing went on";
    EXPECT_TRUE(typed.toUtf8().startsWith(saved)) << saved.constData();
    EXPECT_TRUE(log.errors.isEmpty());
}

// A note kept elsewhere through a link the user made is written through the
// link, which stays. A link that is not safe to follow is refused as any
// other file that cannot be written, and what was typed goes to the
// recovery file, on every way the window closes.
TEST_F(WindowTest, ALinkedNoteIsWrittenThroughOrItsTextKept)
{
    const QString elsewhere = dir.file(QStringLiteral("dotfiles/project.txt"));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("dotfiles"))));
    WriteAll(elsewhere, "Water the plants");
    ASSERT_TRUE(QFile::link(QStringLiteral("dotfiles/project.txt"), notePath()));
    TForm1& form = MakeWindow();
    EXPECT_EQ(control<NoteBox>(form, "Memo1")->toPlainText(), QStringLiteral("Water the plants"));
    TypeOver(control<NoteBox>(form, "Memo1"), QStringLiteral("Buy milk"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(elsewhere), QByteArray("Buy milk"), Patience);
    QTest::keyClicks(control<NoteBox>(form, "Memo1"), QStringLiteral(" and bread"));
    control<QPushButton>(form, "suiButton1")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadAll(elsewhere), QByteArray("Buy milk and bread"));
    EXPECT_TRUE(QFileInfo(notePath()).isSymLink());
    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join('\n').toStdString();

    // Pointing nowhere: nothing to replace.
    ASSERT_TRUE(QFile::remove(notePath()));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("dotfiles/gone.txt")), notePath()));
    const QString recovered = dir.file(QStringLiteral("project-recovered.txt"));
    const QString failure = CannotCreateFile(notePath()) +
                            QStringLiteral("\nWhat you typed is kept in %1.").arg(recovered);
    log = {};
    TForm1& refused = MakeWindow();
    TypeOver(control<NoteBox>(refused, "Memo1"), QStringLiteral("Call Anna"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(recovered), QByteArray("Call Anna"), Patience);
    EXPECT_EQ(log.errors, QStringList{failure});
    QTest::keyClicks(control<NoteBox>(refused, "Memo1"), QStringLiteral(" at six"));
    // The end that cannot ask ("/quit", a signal) says it on its way out.
    EXPECT_EQ(refused.CloseAnyway(), QStringList{failure});
    EXPECT_EQ(ReadAll(recovered), QByteArray("Call Anna at six"));
    EXPECT_TRUE(QFileInfo(notePath()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("dotfiles/gone.txt"))));
}

// A note that cannot be written while typing is reported once, not at
// every pause; typing goes on, and the next save that can be made is.
TEST_F(WindowTest, ASaveWhileTypingThatFailsIsReportedOnce)
{
    TForm1& form = MakeWindow();
    ASSERT_TRUE(QDir().mkdir(notePath()));
    // What was typed is kept all the same, and the report says where.
    const QString failure =
        CannotCreateFile(notePath()) + QStringLiteral("\nWhat you typed is kept in %1.")
                                           .arg(dir.file(QStringLiteral("project-recovered.txt")));
    for (const char* typed : {"first", "second", "third"}) {
        TypeOver(control<NoteBox>(form, "Memo1"), QString::fromLatin1(typed));
        QTest::qWait(2 * NoteKeeper::SaveDelayMs);
    }
    EXPECT_EQ(log.errors, QStringList{failure});
    EXPECT_EQ(ReadAll(dir.file(QStringLiteral("project-recovered.txt"))), QByteArray("third"));

    ASSERT_TRUE(QDir().rmdir(notePath()));
    TypeOver(control<NoteBox>(form, "Memo1"), QStringLiteral("fourth"));
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(notePath()), QByteArray("fourth"), Patience);
    ASSERT_TRUE(QFile::remove(notePath()));
    ASSERT_TRUE(QDir().mkdir(notePath()));
    TypeOver(control<NoteBox>(form, "Memo1"), QStringLiteral("fifth"));
    QTRY_COMPARE_WITH_TIMEOUT(log.errors.size(), 2, Patience);
    EXPECT_EQ(log.errors, QStringList(2, failure)) << "told again after a save succeeded";
}

// The stored note is kept whatever is typed; the typing goes to a recovery
// file beside it, a new one when an earlier run left one, and the close
// names it. Nothing typed, nothing written.
TEST_F(WindowTest, TextTypedAfterAFailedLoadIsKeptInARecoveryFile)
{
    const QByteArray huge(NoteCapacity * 4, 'x');
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        bool earlierRecovery;
    } notes[] = {
        {"over the capacity", [&](const QString& path) { WriteAll(path, huge); }, false},
        {"a directory", [](const QString& path) { QDir().mkdir(path); }, true},
        {"a named pipe",
         [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); }, false},
    };
    const QString recovered = dir.file(QStringLiteral("project-recovered.txt"));
    const QString second = dir.file(QStringLiteral("project-recovered-2.txt"));
    for (const auto& note : notes) {
        SCOPED_TRACE(note.what);
        log = {};
        for (const QString& path : {notePath(), recovered, second}) {
            QFile::remove(path);
            QDir().rmdir(path);
        }
        note.make(notePath());
        if (note.earlierRecovery) WriteAll(recovered, "from an earlier run");
        const QString recovery = note.earlierRecovery ? second : recovered;

        TForm1& form = MakeWindow();
        ASSERT_EQ(log.errors.size(), 1);
        TypeOver(control<NoteBox>(form, "Memo1"), QStringLiteral("Typed after the error"));
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(recovery), QByteArray("Typed after the error"), Patience);
        QTest::keyClicks(control<NoteBox>(form, "Memo1"), QStringLiteral(", and more"));
        control<QPushButton>(form, "suiButton1")->click();

        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(ReadAll(recovery), QByteArray("Typed after the error, and more"));
        EXPECT_EQ(
            log.messages,
            QStringList{QStringLiteral("The note in %1 could not be loaded, so it was left as it "
                                       "is. What you typed is kept in %2.")
                            .arg(notePath(), recovery)});
        if (QFileInfo(notePath()).isFile()) {
            EXPECT_EQ(ReadAll(notePath()), huge);
        }
        if (note.earlierRecovery) {
            EXPECT_EQ(ReadAll(recovered), QByteArray("from an earlier run"));
        }
    }

    // The end that cannot ask (a signal, "/quit") says it on its way out.
    for (const QString& path : {notePath(), recovered, second}) {
        QFile::remove(path);
        QDir().rmdir(path);
    }
    QDir().mkdir(notePath());
    TForm1& ending = MakeWindow();
    TypeOver(control<NoteBox>(ending, "Memo1"), QStringLiteral("typed before the end"));
    const QStringList said = ending.CloseAnyway();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().endsWith(QStringLiteral("kept in %1.").arg(recovered)));
    EXPECT_EQ(ReadAll(recovered), QByteArray("typed before the end"));

    // Untouched, the box's text is not worth a file.
    log = {};
    QFile::remove(recovered);
    TForm1& untouched = MakeWindow();
    QTest::qWait(2 * NoteKeeper::SaveDelayMs);
    untouched.close();
    EXPECT_FALSE(untouched.isVisible());
    EXPECT_FALSE(QFile::exists(recovered));
    EXPECT_TRUE(log.messages.isEmpty());
}

// Opening and closing leaves a note in another encoding or with other line
// ends as it was; an edit keeps its encoding.
TEST_F(WindowTest, ANoteKeepsItsBytesUntilEditedAndItsEncodingAfter)
{
    const struct {
        const char* what;
        QByteArray file;
        QByteArray edited;  // after typing "!" at the end
    } notes[] = {
        {"UTF-16 LE", QByteArray::fromHex("fffe680069000d000a00"),
         QByteArray::fromHex("fffe680069000d000a002100")},
        {"LF line ends", "one\ntwo", "one\r\ntwo!"},
        {"two UTF-8 marks", "\xEF\xBB\xBF\xEF\xBB\xBFnote", "\xEF\xBB\xBF\xEF\xBB\xBFnote!"},
    };
    for (const auto& note : notes) {
        SCOPED_TRACE(note.what);
        WriteAll(notePath(), note.file);
        MakeWindow().close();
        EXPECT_EQ(ReadAll(notePath()).toHex(), note.file.toHex());

        TForm1& form = MakeWindow();
        control<NoteBox>(form, "Memo1")->moveCursor(QTextCursor::End);
        QTest::keyClicks(control<NoteBox>(form, "Memo1"), QStringLiteral("!"));
        form.close();
        EXPECT_EQ(ReadAll(notePath()).toHex(), note.edited.toHex());
    }
}
