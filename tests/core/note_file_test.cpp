// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <functional>
#include <ostream>

#include "persist/NoteFile.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

struct LoadCase {
    const char* what;
    QByteArray content;
    QString expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.what; }

class NoteLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(NoteLoadTest, TurnsEveryLineEndIntoOneBreak)
{
    const LoadCase& c = GetParam();
    const ScratchDir dir;
    const QString path = dir.file(NoteFileName);
    WriteAll(path, c.content);
    EXPECT_EQ(LoadNote(path), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Contents, NoteLoadTest,
    ::testing::Values(
        LoadCase{"CR LF", "one\r\ntwo", "one\ntwo"},
        LoadCase{"LF only", "one\ntwo\n", "one\ntwo\n"},
        LoadCase{"lone CR", "one\rtwo", "one\ntwo"},
        LoadCase{"blank line kept", "one\r\n\r\ntwo", "one\n\ntwo"},
        LoadCase{"LF then CR is two breaks", "one\n\rtwo", "one\n\ntwo"},
        LoadCase{"CR then CR LF is two breaks", "one\r\r\ntwo", "one\n\ntwo"},
        LoadCase{"empty file", "", ""},
        LoadCase{"UTF-8", "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93", QString::fromUtf8("Grüße ✓")},
        LoadCase{"byte-order mark dropped", "\xEF\xBB\xBFnote", "note"},
        // Bytes that are not UTF-8 keep their characters instead of turning
        // into replacement marks that the next save would make permanent.
        LoadCase{"one-byte code page", "Gr\xFC\xDF\x65", QString::fromUtf8("Grüße")},
        // A last byte that would start a UTF-8 sequence is a letter, not
        // the beginning of one that never comes.
        LoadCase{"one-byte code page ending in a lead byte", "caf\xE9", QString::fromUtf8("café")},
        LoadCase{"UTF-8 cut in the middle of a character", "ok \xE2\x9C",
                 QString::fromUtf8("ok \xC3\xA2\xC2\x9C")}));

TEST(NoteLoad, UnopenableFileRaises)
{
    const ScratchDir dir;
    const QString missing = dir.file(NoteFileName);
    EXPECT_EQ(ErrorOf([&] { LoadNote(missing); }),
              QStringLiteral("Cannot open file %1\nNo such file or directory").arg(missing));
    EXPECT_EQ(ErrorOf([&] { LoadNote(dir.path()); }),
              QStringLiteral("Cannot open file %1\nIs a directory").arg(dir.path()));
}

TEST(NoteLoad, Capacity)
{
    const ScratchDir dir;
    const QString path = dir.file(NoteFileName);
    // A CR LF counts as one character of the note.
    WriteAll(path, QByteArray(NoteCapacity - 1, 'a') + "\r\n");
    EXPECT_EQ(LoadNote(path).size(), NoteCapacity);
    WriteAll(path, QByteArray(NoteCapacity + 1, 'a'));
    EXPECT_EQ(ErrorOf([&] { LoadNote(path); }), QStringLiteral("Text exceeds memo capacity"));
    // Not read at all when it cannot fit.
    WriteAll(path, QByteArray(20 * 1024 * 1024, 'a'));
    EXPECT_EQ(ErrorOf([&] { LoadNote(path); }), QStringLiteral("Text exceeds memo capacity"));
}

struct SaveCase {
    const char* what;
    QString note;
    QByteArray expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.what; }

class NoteSaveTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(NoteSaveTest, WritesCrLfAndNothingMore)
{
    const SaveCase& c = GetParam();
    const ScratchDir dir;
    const QString path = dir.file(NoteFileName);
    WriteAll(path, "previous note\r\n");
    SaveNote(path, c.note);
    EXPECT_EQ(ReadAll(path), c.expected) << c.what;
    EXPECT_EQ(QFileInfo(path).size(), c.expected.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NoteSaveTest,
    ::testing::Values(
        SaveCase{"lines", "Buy milk\nCall Anna", "Buy milk\r\nCall Anna"},
        SaveCase{"ending with a break", "Buy milk\n", "Buy milk\r\n"},
        SaveCase{"empty note, empty file", "", ""},
        SaveCase{"a long paragraph stays one line",
                 "This reminder is long enough to wrap over four lines of the note box on the "
                 "wallpaper, but it is one paragraph.",
                 "This reminder is long enough to wrap over four lines of the note box on the "
                 "wallpaper, but it is one paragraph."},
        SaveCase{"breaks already CR LF are not doubled", "a\r\nb\rc", "a\r\nb\r\nc"},
        SaveCase{"UTF-8", QString::fromUtf8("Grüße ✓"), "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93"}));

TEST(NoteFile, LfFileLoadsAndSavesWithCrLf)
{
    const ScratchDir dir;
    const QString path = dir.file(NoteFileName);
    WriteAll(path, "first\nsecond\n\nlast");
    SaveNote(path, LoadNote(path));
    EXPECT_EQ(ReadAll(path), QByteArray("first\r\nsecond\r\n\r\nlast"));
}

TEST(NoteSave, UncreatableFileRaisesAndKeepsWhatWasThere)
{
    const ScratchDir dir;
    WriteAll(dir.file(QStringLiteral("file")), "x");
    const QString underFile = dir.file(QStringLiteral("file/") + NoteFileName);
    EXPECT_EQ(ErrorOf([&] { SaveNote(underFile, QStringLiteral("note")); }),
              QStringLiteral("Cannot create file %1\nNot a directory").arg(underFile));

    const QString pipe = dir.file(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { SaveNote(pipe, QStringLiteral("note")); }),
              QStringLiteral("Cannot create file %1\nNot a regular file").arg(pipe));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe stays a pipe";

    // Even root cannot create the temporary file beside one in /proc.
    const QString readOnly = QStringLiteral("/proc/version");
    if (!QFileInfo(readOnly).isFile()) GTEST_SKIP() << "no /proc";
    const QByteArray before = ReadAll(readOnly);
    EXPECT_EQ(ErrorOf([&] { SaveNote(readOnly, QStringLiteral("note")); }),
              QStringLiteral("Cannot create file %1").arg(readOnly));
    EXPECT_EQ(ReadAll(readOnly), before);
}

}  // namespace
