// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <ostream>

#include "persist/ProfileStrings.h"
#include "support/ReadProfileString.h"
#include "support/TestFiles.h"

namespace {

// Checks the reading and writing of INI-style settings files byte by byte: which value a lookup
// gives, which bytes a write changes, and what a very large file costs in memory. Raw bytes go
// into a scratch file, the profile functions run on it, and the result is compared with an
// expected value or with the whole file. The rules for lookups and layouts are tables run through
// parameterized tests. The size tests build their files with PaddedProfile and run the work inside
// PeakMemoryGrowth. Fallback is the default passed to lookups; no case stores it as a value, so
// getting it back means nothing was found, which an empty value does not.
const QString Fallback = QStringLiteral("<fallback>");

// One file and one lookup in it. The content is raw bytes, not text, so a case can hold byte-order
// marks or bytes that are not valid UTF-8. A plain literal ends at its first zero byte, so a case
// with one inside would need an explicit length.
struct ReadCase {
    const char* what;
    QByteArray content;
    const char* section;
    const char* key;
    QString expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

class ProfileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadTest, FindsTheValue)
{
    const ReadCase& c = GetParam();
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    WriteAll(path, c.content);
    EXPECT_EQ(
        ReadProfileString(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key), Fallback),
        c.expected)
        << c.what;
}

// The cases fix the rules one by one. Only one matching pair of quotes comes off, so ""x"" gives
// "x" with its quotes, and a lone quote cannot be both ends of a pair. A lookup stops at the first
// section of that name: with A in [S] and K in a later [s], K is not found. Byte-order marks are
// skipped at the start of a line, but after a blank the mark belongs to the key, so the K=2 below
// it is the match. A byte E9 that does not form valid UTF-8 is read as é.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileReadTest,
    ::testing::Values(
        ReadCase{"plain", "[Form]\r\nTop=5\r\n", "Form", "Top", "5"},
        ReadCase{"section and key in another case", "[font]\r\nNAME=Arial\r\n", "Font", "Name",
                 "Arial"},
        ReadCase{"blanks around key and value", "[S]\r\n  Key \t=  a b \t\r\n", "S", "key", "a b"},
        ReadCase{"blanks around the section name", "  [ S ]  \r\nK=1\r\n", "S", "K", "1"},
        ReadCase{"double quotes keep inner blanks", "[S]\r\nK=\"  x  \"\r\n", "S", "K", "  x  "},
        ReadCase{"single quotes", "[S]\r\nK='x'\r\n", "S", "K", "x"},
        ReadCase{"only one pair of quotes", "[S]\r\nK=\"\"x\"\"\r\n", "S", "K", "\"x\""},
        ReadCase{"quotes that do not match stay", "[S]\r\nK=\"x'\r\n", "S", "K", "\"x'"},
        ReadCase{"a lone quote stays", "[S]\r\nK=\"\r\n", "S", "K", "\""},
        ReadCase{"equals sign inside the value", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
        ReadCase{"empty value is not missing", "[S]\r\nK=\r\n", "S", "K", ""},
        ReadCase{"missing key", "[S]\r\nK=1\r\n", "S", "L", Fallback},
        ReadCase{"missing section", "[S]\r\nK=1\r\n", "T", "K", Fallback},
        ReadCase{"key of the next section", "[S]\r\nA=1\r\n[T]\r\nK=1\r\n", "S", "K", Fallback},
        ReadCase{"key before any section", "K=1\r\n[S]\r\n", "S", "K", Fallback},
        ReadCase{"commented-out key", "[S]\r\n;K=1\r\n", "S", "K", Fallback},
        ReadCase{"line without equals sign", "[S]\r\nK\r\n", "S", "K", Fallback},
        ReadCase{"first of duplicate keys", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "1"},
        ReadCase{"first of duplicate sections", "[S]\r\nA=1\r\n[s]\r\nK=2\r\n", "S", "K", Fallback},
        ReadCase{"LF line ends", "[S]\nA=1\nK=2\n", "S", "K", "2"},
        ReadCase{"no line end at the end", "[S]\r\nK=2", "S", "K", "2"},
        ReadCase{"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\nK=1\r\n", "S", "K", "1"},
        ReadCase{"byte-order mark opening a later line", "[S]\r\n\xEF\xBB\xBFK=1\r\n", "S", "K",
                 "1"},
        ReadCase{"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\nK=1\r\n", "S", "K", "1"},
        ReadCase{"byte-order mark inside a line is a character",
                 "[S]\r\n \xEF\xBB\xBFK=1\r\nK=2\r\n", "S", "K", "2"},
        ReadCase{"byte-order mark opening a value is kept", "[S]\r\nK=\xEF\xBB\xBFv\r\n", "S", "K",
                 QString(QChar(0xFEFF)) + QLatin1Char('v')},
        ReadCase{"UTF-8 text", "[S]\r\nK=Gr\xC3\xBC\xC3\x9F\r\n", "S", "K",
                 QString::fromUtf8("Gr\xC3\xBC\xC3\x9F")},
        ReadCase{"one-byte code page", "[S]\r\nK=/home/jos\xE9/\r\n", "S", "K",
                 QString::fromUtf8("/home/jos\xC3\xA9/")},
        ReadCase{"one-byte code page ending in a lead byte", "[S]\r\nK=caf\xE9", "S", "K",
                 QString::fromUtf8("caf\xC3\xA9")},
        ReadCase{"empty file", "", "S", "K", Fallback}));

// A value that is too long is cut, not refused: of 3000 characters the first 2047 come back
// instead of the fallback. The value is plain ASCII, so bytes and characters count the same here.
TEST(ProfileRead, CutsValuesAt2047Characters)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    WriteAll(path, "[S]\r\nK=" + QByteArray(3000, 'v') + "\r\n");
    EXPECT_EQ(ReadProfileString(path, QStringLiteral("S"), QStringLiteral("K"), Fallback),
              QString(2047, QLatin1Char('v')));
}

TEST(ProfileRead, MissingFileOrDirectoryGivesFallback)
{
    // Nothing is created in the directory, so the first lookup names a file that does not exist
    // and the second names the directory itself. Neither has content to read, and both must end in
    // the fallback.
    const ScratchDir dir;
    EXPECT_EQ(ReadProfileString(dir.file(QStringLiteral("none.ini")), QStringLiteral("S"),
                                QStringLiteral("K"), Fallback),
              Fallback);
    EXPECT_EQ(ReadProfileString(dir.path(), QStringLiteral("S"), QStringLiteral("K"), Fallback),
              Fallback);
}

// One write and the exact bytes the file must hold afterwards. The same section, key and value are
// then used to read the entry back.
struct WriteCase {
    const char* what;
    // A null array means the file does not exist before the write. An empty literal is not null
    // and would create an empty file first, which is a different case.
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.what; }

class ProfileWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriteTest, ChangesOnlyWhatItMust)
{
    const WriteCase& c = GetParam();
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    if (!c.before.isNull()) WriteAll(path, c.before);
    const QString section = QString::fromUtf8(c.section);
    const QString key = QString::fromUtf8(c.key);
    const QString value = QString::fromUtf8(c.value);
    // A failed write ends the case here, since the two comparisons below would only repeat the
    // failure.
    ASSERT_TRUE(WriteProfileString(path, section, key, value)) << c.what;
    EXPECT_EQ(ReadAll(path), c.after) << c.what;
    // Reading back proves that reader and writer choose the same place. With duplicate keys, for
    // example, a write to the second K would leave the lookup returning the old first one. For the
    // empty value it also proves that the key still counts as present.
    EXPECT_EQ(ReadProfileString(path, section, key, Fallback), value) << c.what;
}

// Names match in any case and the file's own spelling stays: writing form/top turns Top=1 into
// Top=42. A new key goes below the last line of its section that is not blank, where comments
// count as lines and a byte-order mark followed by blanks counts as blank. A new section goes to
// the very end, and a last line without a line end gets one first. Written lines end in CR LF even
// in an LF file, while the other lines keep their bytes, including those that are not valid text.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"new file", QByteArray(), "Form", "Top", "7", "[Form]\r\nTop=7\r\n"},
        WriteCase{"replaced in place; comments, unknown and odd lines kept",
                  "; my settings\r\n[Form]\r\nTop=1\r\nUnknown = keep  \r\n\xFF\xFE raw\r\n\r\n"
                  "[Other]\r\nx=y\r\n",
                  "form", "top", "42",
                  "; my settings\r\n[Form]\r\nTop=42\r\nUnknown = keep  \r\n\xFF\xFE raw\r\n\r\n"
                  "[Other]\r\nx=y\r\n"},
        WriteCase{"new key after the section's last line, before its blank lines",
                  "[Form]\r\nTop=1\r\n\r\n[Option]\r\nA=1\r\n", "Form", "Left", "2",
                  "[Form]\r\nTop=1\r\nLeft=2\r\n\r\n[Option]\r\nA=1\r\n"},
        WriteCase{"new key after a trailing comment of its section",
                  "[Form]\r\nTop=1\r\n; next: options\r\n\r\n[Option]\r\n", "Form", "Left", "2",
                  "[Form]\r\nTop=1\r\n; next: options\r\nLeft=2\r\n\r\n[Option]\r\n"},
        WriteCase{"new key in the last section with blank lines at the end",
                  "[Form]\r\nTop=1\r\n\r\n\r\n", "Form", "Left", "2",
                  "[Form]\r\nTop=1\r\nLeft=2\r\n\r\n\r\n"},
        WriteCase{"new key in an empty section", "[Form]\r\n[Option]\r\n", "Form", "Top", "1",
                  "[Form]\r\nTop=1\r\n[Option]\r\n"},
        WriteCase{"new section at the end of a file without a final line end", "[Form]\r\nTop=1",
                  "Option", "A", "1", "[Form]\r\nTop=1\r\n[Option]\r\nA=1\r\n"},
        WriteCase{"new section after blank lines and comments", "[Form]\r\nTop=1\r\n\r\n; end\r\n",
                  "Option", "A", "1", "[Form]\r\nTop=1\r\n\r\n; end\r\n[Option]\r\nA=1\r\n"},
        WriteCase{"LF file: other lines keep LF, written lines get CR LF",
                  "[Form]\nTop=1\nLeft=2\n", "Form", "Top", "3", "[Form]\nTop=3\r\nLeft=2\n"},
        WriteCase{"LF file: appended key", "[Form]\nTop=1\n", "Form", "Left", "2",
                  "[Form]\nTop=1\nLeft=2\r\n"},
        WriteCase{"first of duplicate keys is the one replaced", "[S]\r\nK=1\r\nK=2\r\n", "S", "K",
                  "3", "[S]\r\nK=3\r\nK=2\r\n"},
        WriteCase{"first of duplicate sections takes the new key", "[S]\r\nA=1\r\n[s]\r\nK=2\r\n",
                  "S", "K", "3", "[S]\r\nA=1\r\nK=3\r\n[s]\r\nK=2\r\n"},
        WriteCase{"a line of a byte-order mark and blanks is blank",
                  "[S]\r\nA=1\r\n\xEF\xBB\xBF \r\n\r\n[T]\r\n", "S", "B", "2",
                  "[S]\r\nA=1\r\nB=2\r\n\xEF\xBB\xBF \r\n\r\n[T]\r\n"},
        WriteCase{"empty value keeps the key", "[S]\r\nK=old\r\n", "S", "K", "", "[S]\r\nK=\r\n"},
        WriteCase{"UTF-8 value", QByteArray(), "S", "K", "Gr\xC3\xBC\xC3\x9F",
                  "[S]\r\nK=Gr\xC3\xBC\xC3\x9F\r\n"}));

TEST(ProfileWrite, FailsWhereNoFileCanBeMade)
{
    const ScratchDir dir;
    const QString blocker = dir.file(QStringLiteral("file"));
    WriteAll(blocker, "not a directory");
    // The path runs through a regular file as if it were a folder, so the system can neither open
    // nor create anything there.
    EXPECT_FALSE(WriteProfileString(blocker + QStringLiteral("/x.ini"), QStringLiteral("S"),
                                    QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(ReadAll(blocker), QByteArray("not a directory"));
    // A directory where the file should be.
    EXPECT_FALSE(WriteProfileString(dir.path(), QStringLiteral("S"), QStringLiteral("K"),
                                    QStringLiteral("v")));
    // The failed write must not have put a file in the directory's place.
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST(ProfileWrite, FailsInReadOnlyDirectoryAndKeepsTheFile)
{
    // Even root cannot create the temporary file beside one in /proc.
    const QString path = QStringLiteral("/proc/version");
    // A system without this file skips the test, as there is nothing to try the write on. Its text
    // stays the same while the system runs, so comparing it before and after is meaningful.
    if (!QFileInfo(path).isFile()) GTEST_SKIP() << "no /proc";
    const QByteArray before = ReadAll(path);
    EXPECT_FALSE(
        WriteProfileString(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(ReadAll(path), before);
}

TEST(ProfileWrite, RefusesWhatWouldNotReadBack)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    const QByteArray before = "[Option]\r\nWallPic=a.jpg\r\n";
    WriteAll(path, before);
    // Each entry would come back as something else if it were written. Top=1 with x gives the line
    // Top=1=x, which reads as key Top with value 1=x. Blanks at the ends of a name are dropped
    // when reading, so " WallPic" would answer to WallPic. Key and value also count together: [x
    // with a]b gives [x=a]b, which has both brackets of a section line, while the same key with
    // the value v is accepted further down.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        // A line break would plant whatever follows as a line of its own.
        {"Option", "WallPic", "b.jpg\r\nWallPath=/etc/"},
        {"Option", "WallPic", "b.jpg\rx"},
        {"Option", "Wall\nPic", "x"},
        {"Opt\nion", "WallPic", "x"},
        // Names that would read as another name, a comment or a section.
        {"Option", "[Form]", "x"},
        {"Option", "[x", "a]b"},
        {"Option", "Top=1", "x"},
        {"Option", ";WallPic", "x"},
        {"Option", " WallPic", "x"},
        {"Option", "WallPic\t", "x"},
        {" Option", "WallPic", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WriteProfileString(path, QString::fromUtf8(c.section),
                                        QString::fromUtf8(c.key), QString::fromUtf8(c.value)))
            << c.section << " " << c.key;
    }
    // One comparison after the loop is enough: a single refused entry that touched the file would
    // show here.
    EXPECT_EQ(ReadAll(path), before);
    // Marks inside a name that still read back are fine.
    for (const char* key : {"[x", "a]b", "a;b", "]"})
        EXPECT_TRUE(WriteProfileString(path, QStringLiteral("[a]b"), QString::fromUtf8(key),
                                       QStringLiteral("v")))
            << key;
    // A second loop reads only after all the keys are written, so a later write that damaged an
    // earlier line is noticed. The section name itself holds a bracket, and its header [[a]b]
    // reads back only if the name runs to the last bracket.
    for (const char* key : {"[x", "a]b", "a;b", "]"})
        EXPECT_EQ(ReadProfileString(path, QStringLiteral("[a]b"), QString::fromUtf8(key), Fallback),
                  QStringLiteral("v"))
            << key;
}

TEST(ProfileWrite, SeveralAtOnceGiveTheSameBytesAsOneByOne)
{
    const ScratchDir dir;
    // The missing line end after x=y is deliberate: the new [Option] section must first finish
    // that line.
    const QByteArray before = "; mine\r\n[Form]\r\nTop=1\r\n\r\n[Other]\r\nx=y";
    // Later entries build on earlier ones. [Option] does not exist until its first entry creates
    // it with A=3, and the last entry, spelled option/a, must find that line and make it A=5. The
    // entry form/TOP replaces Top=1 in place, above the Left=2 just added. B has a null value,
    // which writes an empty value and does not remove the key.
    const std::vector<ProfileEntry> entries{
        {QStringLiteral("Form"), QStringLiteral("Left"), QStringLiteral("2")},
        {QStringLiteral("Option"), QStringLiteral("A"), QStringLiteral("3")},
        {QStringLiteral("form"), QStringLiteral("TOP"), QStringLiteral("4")},
        {QStringLiteral("Option"), QStringLiteral("B"), QString()},
        {QStringLiteral("option"), QStringLiteral("a"), QStringLiteral("5")}};
    const QString single = dir.file(QStringLiteral("single.ini"));
    const QString batch = dir.file(QStringLiteral("batch.ini"));
    WriteAll(single, before);
    WriteAll(batch, before);
    for (const ProfileEntry& e : entries)
        ASSERT_TRUE(WriteProfileString(single, e.section, e.key, e.value));
    ASSERT_TRUE(WriteProfileStrings(batch, entries));
    EXPECT_EQ(ReadAll(batch), ReadAll(single));
    // Comparing the two files only shows that they agree. The literal bytes catch the case where
    // both ways are wrong in the same manner.
    EXPECT_EQ(ReadAll(batch), QByteArray("; mine\r\n[Form]\r\nTop=4\r\nLeft=2\r\n\r\n[Other]\r\n"
                                         "x=y\r\n[Option]\r\nA=5\r\nB=\r\n"));
}

TEST(ProfileWrite, SeveralAtOnceAreAllOrNothing)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    const QByteArray before = "[S]\r\nK=1\r\n";
    WriteAll(path, before);
    // The first entry is valid and would succeed alone; the second is refused for its line break.
    // K must still be 1, so no entry may reach the file before all of them are accepted.
    EXPECT_FALSE(WriteProfileStrings(
        path, {{QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2")},
               {QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("bad\nline")}}));
    EXPECT_EQ(ReadAll(path), before);
}

TEST(ProfileWrite, LeavesNoTemporaryFilesBehind)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    // The first pass creates the file and the next two rewrite it, so both ways of saving are
    // covered.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteProfileString(path, QStringLiteral("S"), QStringLiteral("K%1").arg(i),
                                       QString::number(i)));
    // Hidden files are listed too, because a leftover temporary file with a leading dot would
    // otherwise go unseen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("t.ini")});
}

// A field of /proc/self/status, in bytes.
qint64 StatusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // Files in /proc report a size of zero, so the text is read until it ends and not by its size.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon keeps a field from matching a longer name that starts the same way. A line
        // "VmRSS:   5120 kB" is cut to "5120 kB", split at the blank to 5120, and multiplied by
        // 1024 to give 5242880 bytes.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return -1;
}

// How far the process's peak resident memory rises above what it held when
// `work` started; -1 where the kernel cannot reset the peak.
qint64 PeakMemoryGrowth(const std::function<void()>& work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs tells Linux to reset the peak, VmHWM, to the memory resident now.
    // Without it, an earlier and larger peak would hide what the work needs.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return -1;
    // The file is buffered, so the byte may reach the kernel only on closing. That has to happen
    // before the starting value is read and the work begins.
    clear.close();
    const qint64 before = StatusBytes("VmRSS");
    work();
    // The peak is used and not the current size, so buffers that the work has already freed still
    // count.
    return StatusBytes("VmHWM") - before;
}

// AddressSanitizer keeps freed blocks and a shadow of every block, so the
// process's memory says nothing about the code's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The call to __has_feature needs an #if of its own: a compiler without it could not parse the
// call, even behind a defined() in the same condition.
constexpr bool MemoryIsMeasurable = false;
#else
constexpr bool MemoryIsMeasurable = true;
#endif
#else
// A compiler that defines neither macro ends here and is taken to run without the sanitizer.
constexpr bool MemoryIsMeasurable = true;
#endif

// Keys in sections [Form], [Option] and [Font] with `filler` repeated inside
// [Option] to make the file `size` bytes at most.
QByteArray PaddedProfile(const QByteArray& filler, qsizetype size)
{
    const QByteArray head = "[Form]\r\nTop=1\r\n[Option]\r\n";
    // The leading line end closes a filler that has none, so WallPic always starts a line of its
    // own.
    const QByteArray tail = "\r\nWallPic=sea.jpg\r\n[Font]\r\nName=Serif\r\n";
    // Head and tail take 64 bytes together. For 10 MiB and the filler "=\n" that leaves 10485696
    // bytes, or 5242848 copies. The division rounds down, so the file falls short by less than one
    // filler and never exceeds the size. The size must be at least 64 and the filler must not be
    // empty.
    const qsizetype bulk = size - head.size() - tail.size();
    return head + filler.repeated(bulk / filler.size()) + tail;
}

struct LargeCase {
    const char* what;
    QByteArray filler;  // repeated to fill the largest file that is read
};

void PrintTo(const LargeCase& c, std::ostream* out) { *out << c.what; }

class LargeProfileTest : public ::testing::TestWithParam<LargeCase> {};

// The largest file that is read, of whatever shape, is read and written in
// memory well short of one record per byte, and the keys beyond the bulk are
// still found.
TEST_P(LargeProfileTest, TakesMemoryBoundedByTheLimit)
{
    const LargeCase& c = GetParam();
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    const QByteArray content = PaddedProfile(c.filler, MaxProfileFileBytes);
    WriteAll(path, content);

    QString top, picture, name;
    const qint64 growth = PeakMemoryGrowth([&] {
        {
            // The inner block ends the snapshot's life before the write starts. The peak is then
            // that of the larger step and not the sum of both.
            const ProfileSnapshot file(path);
            top = file.read(QStringLiteral("Form"), QStringLiteral("Top"), Fallback);
            picture = file.read(QStringLiteral("option"), QStringLiteral("wallpic"), Fallback);
            name = file.read(QStringLiteral("Font"), QStringLiteral("Name"), Fallback);
        }
        // A failed ASSERT leaves only this lambda, not the test, so the checks after the
        // measurement still run.
        ASSERT_TRUE(WriteProfileStrings(
            path, {{QStringLiteral("Option"), QStringLiteral("WallPic"), QStringLiteral("sky.jpg")},
                   {QStringLiteral("Option"), QStringLiteral("WallPath"), QStringLiteral("/p/")},
                   {QStringLiteral("Extra"), QStringLiteral("A"), QStringLiteral("1")}}));
    });
    EXPECT_EQ(top, QStringLiteral("1"));
    EXPECT_EQ(picture, QStringLiteral("sea.jpg"));
    EXPECT_EQ(name, QStringLiteral("Serif"));

    // No filler contains the WallPic line, so the replacement hits exactly one place. WallPath
    // follows directly because no blank line stands before [Font], and the unknown section Extra
    // goes to the end.
    QByteArray expected = content;
    expected.replace("WallPic=sea.jpg\r\n", "WallPic=sky.jpg\r\nWallPath=/p/\r\n");
    expected += "[Extra]\r\nA=1\r\n";
    // Comparing inside EXPECT_TRUE keeps a failure from printing two files of the largest size.
    EXPECT_TRUE(ReadAll(path) == expected);

    // Skipping comes after the checks of content, so those still count where memory cannot be
    // measured.
    if (!MemoryIsMeasurable) GTEST_SKIP() << "memory is not measurable under AddressSanitizer";
    if (growth < 0) GTEST_SKIP() << "the kernel cannot reset the peak memory";
    // A file of two-byte keys has a key line for every two bytes: a small
    // record for each fits, a string or a node of its own for each does not.
    EXPECT_LT(growth, 24 * MaxProfileFileBytes) << growth / 1024 / 1024 << " MB";
}

// The shapes pull in opposite directions: as many lines as possible, or a single huge one. The
// filler "=\n" is a key line in two bytes, so the bound of 24 bytes per file byte leaves 48 for
// each such line. The two fillers of 1024 bytes have no line end, so all their copies join into
// one line.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LargeProfileTest,
    ::testing::Values(LargeCase{"blank lines", "\n"}, LargeCase{"blank CR LF lines", "\r\n"},
                      LargeCase{"short keys", "a=\n"}, LargeCase{"empty keys", "=\n"},
                      LargeCase{"comments", ";\n"},
                      LargeCase{"one long line", QByteArray(1024, 'v')},
                      LargeCase{"one long value", "x=" + QByteArray(1022, 'v')}));

// A hostile file far beyond the limit is never loaded: it costs none of its
// size in memory, reads as missing and is left as it is.
TEST(ProfileFileSize, FarBeyondTheLimitIsNeverLoaded)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    // The content is built before the measurement and stays alive through it, so its own 10 MiB
    // belong to the starting value and not to the growth.
    const QByteArray content = PaddedProfile("=\n", 10 * 1024 * 1024);
    WriteAll(path, content);

    QString top;
    // Starts as true so that the check below can pass only if the write ran and reported failure.
    bool written = true;
    const qint64 growth = PeakMemoryGrowth([&] {
        top = ProfileSnapshot(path).read(QStringLiteral("Form"), QStringLiteral("Top"), Fallback);
        written = WriteProfileString(path, QStringLiteral("Form"), QStringLiteral("Top"),
                                     QStringLiteral("2"));
    });
    // Top stands in the first lines of the file. Getting the fallback shows that an oversized file
    // is refused as a whole and not read up to the limit.
    EXPECT_EQ(top, Fallback);
    EXPECT_FALSE(written);
    EXPECT_TRUE(ReadAll(path) == content);

    if (!MemoryIsMeasurable) GTEST_SKIP() << "memory is not measurable under AddressSanitizer";
    if (growth < 0) GTEST_SKIP() << "the kernel cannot reset the peak memory";
    EXPECT_LT(growth, MaxProfileFileBytes) << growth / 1024 << " KiB";
}

TEST(ProfileFileSize, BeyondTheLimitReadsAsMissingAndIsNeverRewritten)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.ini"));
    const QByteArray head = "[S]\r\nK=1\r\n";
    // Line ends fill the file to exactly the limit, which must still be readable. The one byte
    // added below then makes the only difference.
    QByteArray content = head + QByteArray(MaxProfileFileBytes - head.size(), '\n');

    WriteAll(path, content);
    EXPECT_EQ(ReadProfileString(path, QStringLiteral("S"), QStringLiteral("K"), Fallback),
              QStringLiteral("1"));

    content += '\n';
    WriteAll(path, content);
    EXPECT_EQ(ReadProfileString(path, QStringLiteral("S"), QStringLiteral("K"), Fallback),
              Fallback);
    EXPECT_EQ(ProfileSnapshot(path).readInteger(QStringLiteral("S"), QStringLiteral("K"), 7), 7);
    EXPECT_FALSE(
        WriteProfileString(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2")));
    // A section the file lacks is tried as well: a writer that took "reads as missing" for "empty"
    // would replace the whole file with this one entry.
    EXPECT_FALSE(
        WriteProfileString(path, QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("2")));
    EXPECT_TRUE(ReadAll(path) == content);
}

}  // namespace
