// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "persist/ProfileStrings.h"
#include "persist/SettingsFile.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

// Pins how the INI settings are read into WallSettings and written back, by exact values and exact
// bytes. Load tests pass file text through LoadFrom, which writes it to a scratch file and hands
// that to LoadIni with the previously held settings and a pixel density. Save tests run SaveIni on
// a path, then compare the raw bytes or load them again. Changed supplies one set of values whose
// written form is also spelled out byte by byte, so the two must be edited together.
constexpr int Ppi = 96;

// Uses EXPECT rather than ASSERT, so one run reports each field that differs. A field added to
// WallSettings needs a line here, or the round trip tests cannot notice that it gets lost. The
// font is compared as a whole, but the message prints just name, size and height, so a mismatch
// elsewhere in it can show two equal texts.
void ExpectSame(const WallSettings& a, const WallSettings& b)
{
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.maximized, b.maximized);
    EXPECT_EQ(a.noteX, b.noteX);
    EXPECT_EQ(a.noteY, b.noteY);
    EXPECT_EQ(a.spacing, b.spacing);
    EXPECT_EQ(a.styleIndex, b.styleIndex);
    EXPECT_TRUE(a.font == b.font) << a.font.name.toStdString() << " " << a.font.size << " "
                                  << a.font.height << " vs " << b.font.name.toStdString() << " "
                                  << b.font.size << " " << b.font.height;
    EXPECT_EQ(a.picturePath, b.picturePath);
    EXPECT_EQ(a.wallFolder, b.wallFolder);
}

// The settings in current stand for what was held before the load. They matter because the font
// style keys build on them instead of replacing them.
WallSettings LoadFrom(const QByteArray& content, const WallSettings& current = WallSettings{},
                      int ppi = Ppi)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("quillet.INI"));
    WriteAll(path, content);
    return LoadIni(path, current, ppi);
}

TEST(LoadIni, MissingFileGivesEveryDefault)
{
    const ScratchDir dir;
    WallSettings expected;
    expected.font.name = QStringLiteral("Tahoma");
    expected.font.size = 9;
    // 9 points at 96 pixels per inch make 9 * 96 / 72 = 12 pixels, stored with a minus sign.
    expected.font.height = -12;
    expected.font.charset = 1;
    // Whatever the window held before, the defaults replace it.
    WallSettings current;
    current.top = 5;
    current.noteX = 7;
    current.styleIndex = 2;
    current.font.name = QStringLiteral("Other");
    current.font.size = 30;
    current.picturePath = QStringLiteral("/old.jpg");
    const WallSettings loaded = LoadIni(dir.file(QStringLiteral("none.INI")), current, Ppi);
    ExpectSame(loaded, expected);
    // Literal numbers, because the expected values above come from a fresh WallSettings and would
    // follow a default that changed in both places.
    EXPECT_EQ(loaded.top, 100);
    EXPECT_EQ(loaded.noteX, 828);
    EXPECT_EQ(loaded.noteY, 50);
    EXPECT_EQ(loaded.spacing, 3);
    EXPECT_EQ(loaded.styleIndex, CenterDisplay);
    EXPECT_FALSE(loaded.font.bold || loaded.font.italic || loaded.font.underline ||
                 loaded.font.strikeOut);
    EXPECT_EQ(loaded.font.color, 0u);
}

TEST(LoadIni, EveryNumberThatDoesNotConvertGivesItsDefault)
{
    const WallSettings s = LoadFrom(
        "[Form]\r\nTop=junk\r\nLeft=junk\r\nInitMax=junk\r\n"
        "[Option]\r\nUpDownX=junk\r\nUpDownY=junk\r\nLineUpDown=junk\r\nWallStype=junk\r\n"
        "WallPic=junk\r\nWallPath=junk\r\n"
        "[Font]\r\nCharset=junk\r\nHeight=junk\r\nName=junk\r\nSize=junk\r\n"
        "Color=junk\r\nfsBold=junk\r\nfsItalic=junk\r\nfsUnderline=junk\r\nfsStrikeOut=junk\r\n");
    // The three text keys take the word as it stands. The numbers and flags must equal those of a
    // fresh WallSettings.
    WallSettings expected;
    expected.font.name = QStringLiteral("junk");
    expected.picturePath = QStringLiteral("junk");
    expected.wallFolder = QStringLiteral("junk");
    ExpectSame(s, expected);
}

// The value stays raw text because hex prefixes, an empty value and numbers wider than 16 bits are
// what is being tested.
struct SpinCase {
    const char* key;
    const char* text;
    int expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SpinCase& c, std::ostream* out) { *out << c.key << "=" << c.text; }

class SpinPositionTest : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinPositionTest, TakesLow16BitsThenRange)
{
    const SpinCase& c = GetParam();
    const WallSettings s = LoadFrom(QByteArray("[Option]\r\n") + c.key + "=" + c.text + "\r\n");
    // The last arm catches any key other than the two named, so a case for a new key would be
    // checked against spacing unless it gets an arm of its own.
    const int actual = QByteArray(c.key) == "UpDownX"   ? s.noteX
                       : QByteArray(c.key) == "UpDownY" ? s.noteY
                                                        : s.spacing;
    EXPECT_EQ(actual, c.expected) << c.key << "=" << c.text;
}

// The ranges are 0 to 1024 for UpDownX, 0 to 768 for UpDownY and 0 to 50 for LineUpDown. Text that
// is no number gives the default, not the nearest limit. The order of the two steps shows in
// 66000: limiting first would give 1024, while cutting first leaves 66000 - 65536 = 464, which is
// in range. 32868 becomes 32868 - 65536 = -32668 and is raised to 0.
INSTANTIATE_TEST_SUITE_P(
    Values, SpinPositionTest,
    ::testing::Values(SpinCase{"UpDownX", "0x200", 512}, SpinCase{"UpDownX", "$200", 512},
                      SpinCase{"UpDownX", "x200", 512}, SpinCase{"UpDownX", "abc", 828},
                      SpinCase{"UpDownX", "5000", 1024}, SpinCase{"UpDownX", "-7", 0},
                      // low 16 bits first: 66000 is 464, 32868 is negative, 0xFFFF0005 is 5
                      SpinCase{"UpDownX", "66000", 464}, SpinCase{"UpDownX", "32868", 0},
                      SpinCase{"UpDownX", "0xFFFF0005", 5}, SpinCase{"UpDownX", "1024", 1024},
                      SpinCase{"UpDownY", "800", 768}, SpinCase{"UpDownY", "", 50},
                      SpinCase{"LineUpDown", "51", 50}, SpinCase{"LineUpDown", "0", 0}));

// Shared by two suites: content is the complete file text, and expected is a flag (0 or 1) for
// BoldTest but a list index for StyleIndexTest.
struct ValueCase {
    const char* content;
    int expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.content; }

class BoldTest : public ::testing::TestWithParam<ValueCase> {};

// The words yes and true are not numbers, so they fall back to the default, which is off, just
// like an empty value. $1 is read as hexadecimal 1.
TEST_P(BoldTest, AnyNonZeroIntegerIsTrue)
{
    EXPECT_EQ(LoadFrom(GetParam().content).font.bold, GetParam().expected != 0)
        << GetParam().content;
}

INSTANTIATE_TEST_SUITE_P(Values, BoldTest,
                         ::testing::Values(ValueCase{"[Font]\r\nfsBold=2\r\n", 1},
                                           ValueCase{"[Font]\r\nfsBold=-1\r\n", 1},
                                           ValueCase{"[Font]\r\nfsBold=$1\r\n", 1},
                                           ValueCase{"[Font]\r\nfsBold=yes\r\n", 0},
                                           ValueCase{"[Font]\r\nfsBold=true\r\n", 0},
                                           ValueCase{"[Font]\r\nfsBold=0\r\n", 0},
                                           ValueCase{"[Font]\r\nfsBold=\r\n", 0}));

class StyleIndexTest : public ::testing::TestWithParam<ValueCase> {};

// Indexes 0 to 3 are kept and the others become -1, with no move to the nearest end. 65536 shows
// that the value is not cut to 16 bits as the spin values are: its low 16 bits are 0, which would
// have selected the first entry.
TEST_P(StyleIndexTest, OutsideTheListSelectsNothing)
{
    EXPECT_EQ(LoadFrom(GetParam().content).styleIndex, GetParam().expected) << GetParam().content;
}

INSTANTIATE_TEST_SUITE_P(Values, StyleIndexTest,
                         ::testing::Values(ValueCase{"[Option]\r\nWallStype=2\r\n", 2},
                                           ValueCase{"[Option]\r\nWallStype=0\r\n", 0},
                                           ValueCase{"[Option]\r\nWallStype=3\r\n", 3},
                                           ValueCase{"[Option]\r\nWallStype=4\r\n", -1},
                                           ValueCase{"[Option]\r\nWallStype=5\r\n", -1},
                                           ValueCase{"[Option]\r\nWallStype=-1\r\n", -1},
                                           ValueCase{"[Option]\r\nWallStype=65536\r\n", -1}));

// An index outside the list is not preserved by a load and save: 5 loads as -1 and -1 replaces it
// in the file. The check can use startsWith because the key is already there and keeps its place,
// with missing keys added behind it.
TEST(LoadIni, StyleSavedBackAsLoadedOrMinusOneOutsideTheList)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"5", "-1"},
        {"3", "3"},
    };
    for (const auto& [stored, saved] : cases) {
        const ScratchDir dir;
        const QString path = dir.file(QStringLiteral("quillet.INI"));
        WriteAll(path, "[Option]\r\nWallStype=" + stored + "\r\n");
        SaveIni(path, LoadIni(path, WallSettings{}, Ppi));
        EXPECT_TRUE(ReadAll(path).startsWith("[Option]\r\nWallStype=" + saved + "\r\n"))
            << ReadAll(path).data();
    }
}

// A 1 switches a style on, but a 0 does not switch it off. Bold and underline therefore survive
// from current although the file says 0, italic comes from the file, and strikeOut stays off
// because neither side sets it.
TEST(LoadIni, StyleKeysOnlyAdd)
{
    WallSettings current;
    current.font.bold = true;
    current.font.underline = true;
    const WallSettings s =
        LoadFrom("[Font]\r\nfsBold=0\r\nfsItalic=1\r\nfsUnderline=0\r\nfsStrikeOut=0\r\n", current);
    EXPECT_TRUE(s.font.bold);
    EXPECT_TRUE(s.font.italic);
    EXPECT_TRUE(s.font.underline);
    EXPECT_FALSE(s.font.strikeOut);
}

TEST(LoadIni, FontKeys)
{
    // "Height" alone changes nothing: the size sets the height.
    const WallSettings heightOnly = LoadFrom("[Font]\r\nHeight=-40\r\n");
    EXPECT_EQ(heightOnly.font.size, 9);
    EXPECT_EQ(heightOnly.font.height, -12);

    // 12 * 96 / 72 = 16, so the height follows from Size and the -40 in the file has no effect.
    const WallSettings sized = LoadFrom("[Font]\r\nHeight=-40\r\nSize=12\r\n");
    EXPECT_EQ(sized.font.size, 12);
    EXPECT_EQ(sized.font.height, -16);
    // The same 9 points at 120 pixels per inch give 9 * 120 / 72 = 15.
    EXPECT_EQ(LoadFrom("[Font]\r\nSize=9\r\n", WallSettings{}, 120).font.height, -15);

    // Another letter case for section and key; the character set keeps its low 8 bits.
    const WallSettings other = LoadFrom(
        "[font]\r\nNAME=Noto Sans\r\ncharset=390\r\n"
        "COLOR=0x00FF8000\r\n");
    EXPECT_EQ(other.font.name, QStringLiteral("Noto Sans"));
    // 390 is 256 + 134, so the low 8 bits are 134. By the same rule -1 becomes 255 below.
    EXPECT_EQ(other.font.charset, 134);
    EXPECT_EQ(other.font.color, 0x00FF8000u);
    EXPECT_EQ(LoadFrom("[Font]\r\nCharset=-1\r\n").font.charset, 255);
}

// The limit of 1000 points is inclusive: 1000 * 96 / 72 is 1333.3, rounded to 1333, while 1001
// already falls back to 9 points and -12. The last two sizes are the ends of the 32-bit range,
// where multiplying by 96 no longer fits an int, so the range has to be settled before the height
// is computed.
TEST(LoadIni, FontSizeIsHeldToWhatAFontCanBe)
{
    // Up to 1000 points either way; a negative size makes a positive (cell)
    // height. Anything further reads as the default 9 points.
    struct Case {
        const char* size;
        int points;
        int height;
    };
    for (const Case c :
         {Case{"1000", 1000, -1333}, Case{"-1000", -1000, 1333}, Case{"1001", 9, -12},
          Case{"-30000", 9, -12}, Case{"2147483647", 9, -12}, Case{"-2147483648", 9, -12}}) {
        SCOPED_TRACE(c.size);
        const WallSettings s = LoadFrom(QByteArray("[Font]\r\nSize=") + c.size + "\r\n");
        EXPECT_EQ(s.font.size, c.points);
        EXPECT_EQ(s.font.height, c.height);
    }
}

// Position, spacing and style lie within the limits of LoadIni, some exactly on them (1024, 0 and
// 50), so a load returns them unchanged.
WallSettings Changed()
{
    WallSettings s;
    s.top = -20;
    s.left = 1930;
    s.maximized = true;
    s.noteX = 1024;
    s.noteY = 0;
    s.spacing = 50;
    s.styleIndex = StretchDisplay;
    s.font.name = QStringLiteral("DejaVu Sans");
    // Sets size and height together: 14 * 96 / 72 is 18.67, which becomes the -19 in the expected
    // file.
    SetNoteFontSize(s.font, 14, Ppi);
    s.font.charset = 134;
    // The top bit is set on purpose: the file holds the colour as a signed number, so this one is
    // written as -1 and has to come back as 0xFFFFFFFF.
    s.font.color = 0xFFFFFFFFu;
    s.font.bold = s.font.italic = s.font.underline = s.font.strikeOut = true;
    // Holds non-ASCII letters, blanks and an equals sign, so reading must split the line at the
    // first equals sign and keep the rest whole.
    s.picturePath = QString::fromUtf8("/home/\xC3\xA9l\xC3\xA8ve/Bilder/Sommer = 2024.jpg");
    s.wallFolder = QStringLiteral("/home/user/Pictures/");
    return s;
}

TEST(SaveIni, RoundTrip)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("quillet.INI"));
    const WallSettings saved = Changed();
    SaveIni(path, saved);
    // Loads over fresh settings, not over saved, so that a key missing from the file shows up as a
    // default instead of being masked.
    ExpectSame(LoadIni(path, WallSettings{}, Ppi), saved);
}

TEST(SaveIni, FreshFileHoldsEveryKeyInOrder)
{
    const QByteArray expected =
        "[Form]\r\nTop=-20\r\nLeft=1930\r\nInitMax=1\r\n"
        "[Option]\r\nUpDownX=1024\r\nUpDownY=0\r\nLineUpDown=50\r\n"
        "WallStype=2\r\n"
        "WallPic=/home/\xC3\xA9l\xC3\xA8ve/Bilder/Sommer = 2024.jpg\r\n"
        "WallPath=/home/user/Pictures/\r\n"
        "[Font]\r\nCharset=134\r\nHeight=-19\r\nName=DejaVu Sans\r\n"
        "Size=14\r\nColor=-1\r\nfsBold=1\r\nfsItalic=1\r\n"
        "fsUnderline=1\r\nfsStrikeOut=1\r\n";
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("quillet.INI"));
    SaveIni(path, Changed());
    EXPECT_EQ(ReadAll(path), expected);
    // Saving over a file of defaults replaces every value in place: same bytes.
    const QString again = dir.file(QStringLiteral("again.INI"));
    SaveIni(again, WallSettings{});
    SaveIni(again, Changed());
    EXPECT_EQ(ReadAll(again), expected);
}

// An existing key is changed where it stands, so Top goes from 1 to 100 in its old line. Missing
// keys of a section follow its last key, before the blank line, and missing sections go to the end
// of the file. The comment, the unknown key and the unknown section stay.
TEST(SaveIni, KeepsWhatTheUserAdded)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("quillet.INI"));
    WriteAll(path, "; hand-edited\r\n[Form]\r\nTop=1\r\nMine=keep\r\n\r\n[Extra]\r\nA=1\r\n");
    SaveIni(path, WallSettings{});
    const QByteArray after = ReadAll(path);
    EXPECT_TRUE(
        after.startsWith("; hand-edited\r\n[Form]\r\nTop=100\r\nMine=keep\r\nLeft=100\r\n"
                         "InitMax=0\r\n\r\n[Extra]\r\nA=1\r\n[Option]\r\n"))
        << after.data();
}

TEST(SaveIni, ValuesInAnotherEncodingSurviveALoadAndSave)
{
    // A Latin-1 folder and a GB2312 face name, as older versions and other
    // programs wrote them, next to UTF-8 and plain ASCII values.
    const QByteArray file =
        "[Form]\r\nTop=100\r\nLeft=100\r\nInitMax=0\r\n"
        "[Option]\r\nUpDownX=828\r\nUpDownY=50\r\nLineUpDown=3\r\nWallStype=0\r\n"
        "WallPic=/home/\xC3\xA9l\xC3\xA8ve/Sommer.jpg\r\n"
        "WallPath=/home/jos\xE9/Bilder/\r\n"
        "[Font]\r\nCharset=134\r\nHeight=-12\r\nName=\xCB\xCE\xCC\xE5\r\nSize=9\r\n"
        "Color=0\r\nfsBold=0\r\nfsItalic=0\r\nfsUnderline=0\r\nfsStrikeOut=0\r\n";
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("quillet.INI"));
    WriteAll(path, file);
    const WallSettings loaded = LoadIni(path, WallSettings{}, Ppi);
    // A lone E9 byte followed by a slash is not valid UTF-8, so this value is read as Latin-1,
    // while the picture path next to it is read as UTF-8.
    EXPECT_EQ(loaded.wallFolder, QString::fromUtf8("/home/jos\xC3\xA9/Bilder/"));
    EXPECT_EQ(loaded.picturePath, QString::fromUtf8("/home/\xC3\xA9l\xC3\xA8ve/Sommer.jpg"));
    // A replacement character would mean the original bytes could no longer be recovered on
    // saving.
    EXPECT_FALSE(loaded.font.name.contains(QChar::ReplacementCharacter));
    SaveIni(path, loaded);
    // Values that did not change must keep their old bytes. Writing the folder back as UTF-8 would
    // turn E9 into C3 A9 and fail here.
    EXPECT_EQ(ReadAll(path), file);

    // A value that changed is written as UTF-8 and reads back as it was meant.
    WallSettings changed = loaded;
    changed.wallFolder = QString::fromUtf8("/home/jos\xC3\xA9/Fotos/");
    SaveIni(path, changed);
    EXPECT_TRUE(ReadAll(path).contains("WallPath=/home/jos\xC3\xA9/Fotos/\r\n"));
    EXPECT_TRUE(ReadAll(path).contains("Name=\xCB\xCE\xCC\xE5\r\n"));
    ExpectSame(LoadIni(path, WallSettings{}, Ppi), changed);
}

// The settings differ from the stored defaults in many keys, so even a partly finished write would
// show in the byte comparison.
TEST(SaveIni, FailedSaveLeavesTheFileAsItWas)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("quillet.INI"));
    SaveIni(path, WallSettings{});
    const QByteArray before = ReadAll(path);
    // A line break in a value cannot be written without planting another key.
    WallSettings s = Changed();
    s.picturePath = QStringLiteral("/pictures/odd\nWallPath=/etc/.jpg");
    try {
        SaveIni(path, s);
        // Reached when SaveIni returns without throwing. FAIL also leaves the test, so the checks
        // after the catch are not run then.
        FAIL() << "no error";
    } catch (const QuilletError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Unable to write to %1").arg(path));
    }
    EXPECT_EQ(ReadAll(path), before);
}

TEST(SaveIni, UnwritableLocationRaisesAndStops)
{
    const ScratchDir dir;
    WriteAll(dir.file(QStringLiteral("file")), "x");
    // The parent of this path is a regular file, so creating the INI fails even for root, which a
    // read-only folder would not ensure.
    const QString path = dir.file(QStringLiteral("file/quillet.INI"));
    try {
        SaveIni(path, WallSettings{});
        FAIL() << "no error";
    } catch (const QuilletError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Unable to write to %1").arg(path));
    }
}

TEST(SettingsFile, OverSizeFileGivesDefaultsAndIsNotOverwritten)
{
    const ScratchDir dir;
    const QString path = dir.file(QStringLiteral("quillet.INI"));
    // The padding alone is as long as the limit, and the section, key and line ends put the file
    // 23 bytes past it. UpDownX=7 comes first, so a load that read just the beginning would give 7
    // instead of 828.
    const QByteArray content =
        "[Option]\r\nUpDownX=7\r\n" + QByteArray(MaxProfileFileBytes, ' ') + "\r\n";
    WriteAll(path, content);
    EXPECT_EQ(LoadIni(path, WallSettings{}, Ppi).noteX, 828);
    try {
        SaveIni(path, Changed());
        FAIL() << "no error";
    } catch (const QuilletError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Unable to write to %1").arg(path));
    }
    // Compared inside EXPECT_TRUE so that a failure does not print both large buffers.
    EXPECT_TRUE(ReadAll(path) == content);
}

}  // namespace
