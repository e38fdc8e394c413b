// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <functional>
#include <ostream>

#include "persist/NoteFile.h"
#include "persist/SettingsFile.h"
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

struct EncodingCase {
    const char* what;
    QByteArray file;
    QString text;        // as loaded
    QString edited;      // what the user makes of it
    QByteArray written;  // the file after saving the edited note
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.what; }

class NoteEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// Opening and closing leaves the file as it was, byte for byte, whatever its
// line ends and encoding; an edited note stays in its encoding where every
// character fits, and loads again as it was saved.
TEST_P(NoteEncodingTest, UneditedKeepsItsBytesEditedKeepsItsEncoding)
{
    const EncodingCase& c = GetParam();
    const ScratchDir dir;
    const QString path = dir.file(NoteFileName);
    WriteAll(path, c.file);
    const LoadedNote loaded = LoadNoteFile(path);
    EXPECT_EQ(loaded.text, c.text);

    SaveNote(path, loaded.text, loaded);
    EXPECT_EQ(ReadAll(path).toHex(), c.file.toHex()) << "unedited";

    SaveNote(path, c.edited, loaded);
    EXPECT_EQ(ReadAll(path).toHex(), c.written.toHex()) << "edited";
    EXPECT_EQ(LoadNote(path), c.edited) << "loaded again";
}

const QString Mark(QChar::ByteOrderMark);

INSTANTIATE_TEST_SUITE_P(
    Encodings, NoteEncodingTest,
    ::testing::Values(
        EncodingCase{"UTF-16 LE with its mark", QByteArray::fromHex("fffe680069000d000a00"), "hi\n",
                     "hi\nyo", QByteArray::fromHex("fffe680069000d000a0079006f00")},
        EncodingCase{"UTF-16 BE with its mark", QByteArray::fromHex("feff00680069000a"), "hi\n",
                     QString::fromUtf8("hi ✓"), QByteArray::fromHex("feff0068006900202713")},
        EncodingCase{"UTF-16 LE, a character beyond the first plane",
                     QByteArray::fromHex("fffe3dd80ade"), QString::fromUtf8("😊"),
                     QString::fromUtf8("😊!"), QByteArray::fromHex("fffe3dd80ade2100")},
        EncodingCase{"UTF-8 with its mark", "\xEF\xBB\xBFnote\n", "note\n", "note\nmore",
                     "\xEF\xBB\xBFnote\r\nmore"},
        EncodingCase{"UTF-8 with two marks", "\xEF\xBB\xBF\xEF\xBB\xBFnote", Mark + "note",
                     Mark + "notes", "\xEF\xBB\xBF\xEF\xBB\xBFnotes"},
        EncodingCase{"Latin-1, every character fits", "caf\xE9\n", QString::fromUtf8("café\n"),
                     QString::fromUtf8("café\nthé"), "caf\xE9\r\nth\xE9"},
        EncodingCase{"Latin-1, a character beyond it", "caf\xE9", QString::fromUtf8("café"),
                     QString::fromUtf8("café ✓"), "caf\xC3\xA9 \xE2\x9C\x93"},
        EncodingCase{"line ends of every kind", "a\rb\nc\r\nd", "a\nb\nc\nd", "a\nb", "a\r\nb"},
        // The mark fits no UTF-16 of an odd length: the bytes are Latin-1.
        // Saved so, one more character would make them read as UTF-16.
        EncodingCase{"Latin-1 that starts like a UTF-16 mark", QByteArray::fromHex("fffe686921"),
                     QString::fromUtf8("ÿþhi!"), QString::fromUtf8("ÿþhi!?"),
                     QByteArray::fromHex("c3bfc3be6869213f")},
        // A lone surrogate is no UTF-16 either: as UTF-8 it would come back changed.
        EncodingCase{"Latin-1 that starts like a UTF-16 mark, a lone surrogate after it",
                     QByteArray::fromHex("fffe41dc4242"), QString::fromUtf8("ÿþAÜBB"),
                     QString::fromUtf8("ÿþAÜBB!"), QByteArray::fromHex("fffe41dc424221")},
        EncodingCase{"typed mark at the start of a UTF-8 note", "note", "note", Mark + "note",
                     "\xEF\xBB\xBF\xEF\xBB\xBFnote"}));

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

// A reminder is private: the note, a recovery file and the settings are
// made for the user alone, and a note others could read no longer is.
TEST(NoteSave, FilesAreTheUsersAlone)
{
    const ScratchDir dir;
    const mode_t mask = ::umask(022);
    const QString note = dir.file(NoteFileName);
    SaveNote(note, QStringLiteral("Water the plants"));
    const QString shared = dir.file(QStringLiteral("shared.txt"));
    WriteAll(shared, "old");
    ::chmod(QFile::encodeName(shared).constData(), 0644);
    SaveNote(shared, QStringLiteral("Buy milk"));
    const QString ini = dir.file(QStringLiteral("quillet.INI"));
    SaveIni(ini, WallSettings{});
    ::umask(mask);
    for (const QString& path : {note, shared, ini}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << path.toStdString();
    }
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
