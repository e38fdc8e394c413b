// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <optional>
#include <utility>

#include "compose/ComposeWallpaper.h"
#include "compose/note/DisplayLines.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/picture/PlacePicture.h"
#include "support/OtherUser.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/WholeComposition.h"

namespace {

// Runs the built quillet-render program as a child process and checks its exit code, its output
// and the files it leaves. Tests prepare settings, notes and pictures in the fixture's scratch
// folder, start the program through RunRender and look at the RunResult. Where the picture itself
// matters, Expected composes the same wallpaper inside the test process, and the two files must
// match byte for byte. Across the tests, exit code 0 means success, 1 a run that failed and 2 a
// command line that was refused. Successful runs print just the output path, and failures explain
// themselves on the error stream.
const QString RenderBinary = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");

// The exit code starts at -1, which none of the tests expects, so a result that was never filled
// in cannot pass for success.
struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// `program`: quillet-render or a copy of it. `fileSizeLimit`, in bytes, as
// "ulimit -f" sets it for the program.
RunResult RunRender(
    const QString& program, const QStringList& arguments,
    std::optional<rlim_t> fileSizeLimit = std::nullopt,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    RunOptions options;
    // Bounds each run at one minute. The test of impossible font sizes relies on this, since the
    // failure it looks for is a search that does not end.
    options.timeoutMs = 60'000;
    if (fileSizeLimit) {
        // The limit is copied into the lambda, so the lambda does not depend on the optional
        // argument it came from. Soft and hard limit get the same value, which keeps a program
        // without privileges from raising it again. Set in the child, it leaves the test's own
        // writes alone.
        options.inChild = [limit = *fileSizeLimit] {
            const rlimit size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
        };
    }
    const ProgramRun run = RunProgram(program, arguments, environment, options);
    return {run.exitCode, QString::fromLocal8Bit(run.out), QString::fromLocal8Bit(run.err)};
}

class RenderCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so a missing
        // program gives this one message and not a series of failed runs.
        ASSERT_TRUE(QFileInfo(RenderBinary).isExecutable()) << "build quillet-render first";
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        picture.setPixel(0, 0, qRgb(250, 250, 0));
        WriteBmp(scratch.file(QStringLiteral("picture.bmp")), picture);
    }

    // A settings file as Quillet writes it; an empty picture leaves WallPic out.
    QString WriteSettings(const QString& name, const QString& picture)
    {
        // These values and the ones in Expected describe the same wallpaper: position 120 and 200,
        // spacing 7, and DejaVu Sans bold in size 12 with color 255. A change on one side needs
        // the same change on the other, or the byte comparisons fail.
        QByteArray ini =
            "[Option]\r\nUpDownX=120\r\nUpDownY=200\r\nLineUpDown=7\r\n"
            "[Font]\r\nName=DejaVu Sans\r\nSize=12\r\nColor=255\r\nfsBold=1\r\n";
        // [Option] is the section just before [Font], so a line put in front of the [Font] header
        // becomes the last key of [Option].
        if (!picture.isEmpty()) ini.replace("[Font]", "WallPic=" + picture.toUtf8() + "\r\n[Font]");
        const QString path = scratch.file(name);
        WriteAll(path, ini);
        return path;
    }

    // The same wallpaper composed in this process from the settings above.
    QByteArray Expected(const QString& note, QDate date) const
    {
        CompositionInputs inputs;
        inputs.picturePath = scratch.file(QStringLiteral("picture.bmp"));
        inputs.noteX = 120;
        inputs.noteY = 200;
        inputs.spacing = 7;
        inputs.font.name = QStringLiteral("DejaVu Sans");
        // Name, size and weight must all be set before the note is split into lines below, because
        // the font made from them decides where a line wraps.
        SetNoteFontSize(inputs.font, 12, 96);
        inputs.font.color = 255;
        inputs.font.bold = true;
        inputs.noteLines =
            DisplayLines(note, ToQFont(inputs.font, inputs.pixelsPerInch), NoteBoxTextWidth);
        inputs.today = date;
        // The name differs from the outputs the tests give the program, so composing here cannot
        // replace the file under test.
        inputs.outputPath = scratch.file(QStringLiteral("expected.bmp"));
        return ReadAll(ComposeWallpaper(inputs));
    }

    // The framework builds a new fixture for each test, so each has a folder of its own and file
    // names may repeat between tests.
    ScratchDir scratch;
};

TEST_F(RenderCommandTest, ComposesFromTheGivenFilesAndPrintsTheOutputPath)
{
    // The note file has CR LF line ends while the text given to Expected has plain LF. The
    // pictures match only if the program treats both as the same line breaks.
    const QString note =
        QStringLiteral("Shopping\r\nmilk, bread, apples, a new kettle for the office kitchen\r\n");
    WriteAll(scratch.file(QStringLiteral("note.txt")), note.toUtf8());
    const QString output = scratch.file(QStringLiteral("wall.bmp"));
    // The date is given so that the picture does not depend on the day the test runs.
    const RunResult run = RunRender(
        RenderBinary,
        {QStringLiteral("--settings"), WriteSettings("s.INI", scratch.file("picture.bmp")),
         QStringLiteral("--note"), scratch.file(QStringLiteral("note.txt")),
         QStringLiteral("--output"), output, QStringLiteral("--date=2026-02-03")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole output is compared, so nothing may be printed beside the path and its line end.
    EXPECT_EQ(run.out, output + QLatin1Char('\n'));
    EXPECT_EQ(ReadAll(output),
              Expected(QStringLiteral(
                           "Shopping\nmilk, bread, apples, a new kettle for the office kitchen\n"),
                       QDate(2026, 2, 3)));
}

// Without options it uses Quillet's own files beside the program, and the note
// box's design text when no note was ever saved.
TEST_F(RenderCommandTest, DefaultsToTheFilesBesideTheProgram)
{
    // The program looks for its own files beside itself, so a copy runs from the scratch folder.
    // Started from the build folder, it would pick up whatever files lie there. The copy keeps the
    // permissions and can be run.
    const QString program = scratch.file(QStringLiteral("quillet-render"));
    ASSERT_TRUE(QFile::copy(RenderBinary, program));
    // Only the settings file is created. There is no note file, which is why the expected picture
    // shows the default text.
    WriteSettings(QStringLiteral("quillet.INI"), scratch.file(QStringLiteral("picture.bmp")));
    const RunResult run =
        RunRender(program, {QStringLiteral("--date"), QStringLiteral("2026-12-16")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString output = scratch.file(QStringLiteral("OutTest.BMP"));
    EXPECT_EQ(run.out, output + QLatin1Char('\n'));
    EXPECT_EQ(ReadAll(output), Expected(QStringLiteral("Edit here..."), QDate(2026, 12, 16)));
}

TEST_F(RenderCommandTest, AnErrorLeavesThePreviousOutputAndExitsWithOne)
{
    // The length is given because the data contains a zero byte, at which a plain literal would
    // end.
    WriteAll(scratch.file(QStringLiteral("broken.jpg")),
             QByteArray("\xFF\xD8\xFF\xC0\x00\x02xx", 8));
    // Three ways to have no usable picture: none is set, the one in the settings cannot be
    // decoded, or the one on the command line does not exist. The last case has no picture in its
    // settings, so the path in the message can only come from the option.
    const struct {
        QString settings;
        QStringList extra;
        QString message;
    } cases[] = {
        {WriteSettings(QStringLiteral("none.INI"), QString()),
         {},
         QStringLiteral("No wallpaper picture")},
        {WriteSettings(QStringLiteral("broken.INI"), scratch.file(QStringLiteral("broken.jpg"))),
         {},
         QStringLiteral("JPEG error #")},
        {WriteSettings(QStringLiteral("ok.INI"), QString()),
         {QStringLiteral("--picture"), scratch.file(QStringLiteral("gone.bmp"))},
         QStringLiteral("Cannot open file ") + scratch.file(QStringLiteral("gone.bmp"))},
    };
    const QString output = scratch.file(QStringLiteral("OutTest.BMP"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The file is written anew for each case, so damage done by one case cannot spill over
        // into the next.
        WriteAll(output, "previous");
        const RunResult run =
            RunRender(RenderBinary, QStringList{QStringLiteral("--settings"), c.settings,
                                                QStringLiteral("--output"), output} +
                                        c.extra);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        // A caller that reads the output path must get nothing when no picture was made.
        EXPECT_EQ(run.out, QString());
        EXPECT_EQ(ReadAll(output), QByteArray("previous"));
    }
}

TEST_F(RenderCommandTest, AnOutputThatIsNotAFileIsLeftAlone)
{
    const QString settings = WriteSettings(QStringLiteral("s.INI"), scratch.file("picture.bmp"));
    const QString pipe = scratch.file(QStringLiteral("pipe.bmp"));
    // Nobody reads from this pipe. Opening it for writing in the usual way would wait for a
    // reader, so a program that does not look at the target first would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QStringList targets{pipe};
    // The null device's numbers: what "--output /dev/null" meets, in a scratch folder.
    const QString device = scratch.file(QStringLiteral("null.bmp"));
    // Creating a device node needs privileges. Without them the call fails and the test goes on
    // with the pipe alone.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.append(device);

    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        // The check uses lstat so that the entry itself is examined and not what a link in its
        // place might point to. The mode includes the type of file, so a regular file that
        // replaced the pipe would show, and st_rdev does the same for the device's numbers.
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &before), 0);
        const RunResult run = RunRender(RenderBinary, {QStringLiteral("--settings"), settings,
                                                       QStringLiteral("--output"), target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot create file ") + target))
            << run.err.toStdString();
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
}

// Another user plants "OutTest.BMP" as a link to a file of the user's in a
// program folder everyone may write to; the render must not go through it.
TEST_F(RenderCommandTest, AProgramFolderOthersCanWriteKeepsTheUsersFilesElsewhere)
{
    if (!CanActAsOtherUser()) GTEST_SKIP() << "needs root and setpriv";
    // Others may pass through the scratch folder but not list it, which the second user needs to
    // reach the shared folder inside.
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0711), 0);
    const QString shared = scratch.file(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // Everyone may create files here, and the sticky bit lets users remove only their own, as is
    // usual for /tmp.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString program = shared + QStringLiteral("/quillet-render");
    ASSERT_TRUE(QFile::copy(RenderBinary, program));
    const QString victim = scratch.file(QStringLiteral("victim.txt"));
    WriteAll(victim, "keep");
    // The link has to be made by the other user: its owner is part of the situation, and a link
    // made by the test itself would belong to the user who runs the program.
    ASSERT_TRUE(RunAsOtherUser({"ln", "-s", victim, shared + "/OutTest.BMP"}));
    ASSERT_TRUE(QDir().mkpath(scratch.file(QStringLiteral("config/quillet"))));
    // These settings lie in the configuration folder that the child is told about below, while the
    // shared folder has none. A successful run therefore shows that the settings were read from
    // the configuration folder too.
    WriteSettings(QStringLiteral("config/quillet/quillet.INI"), scratch.file("picture.bmp"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file(QStringLiteral("config")));

    // Without arguments, the program has to choose the places for settings and output by itself,
    // which is what this test is about.
    const RunResult run = RunRender(program, {}, std::nullopt, environment);

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              scratch.file(QStringLiteral("config/quillet/OutTest.BMP")) + QLatin1Char('\n'));
    EXPECT_EQ(ReadAll(victim), QByteArray("keep"));
    // The link must also still be there: the program neither writes through it nor replaces it
    // with a picture of its own.
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/OutTest.BMP")).isSymLink());
}

// Layouts that need Qt's image readers (palette and 16-bit bitmaps, PNG) are
// read on the main thread once the application object exists: read off it
// while it is built they crashed now and then or made Qt complain that the
// application was not created in the main thread.
TEST_F(RenderCommandTest, PicturesThatNeedQtsReadersAreSafeFromTheFirstRun)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 200));
    QStringList pictures;
    for (const auto& [name, format] : {std::pair{"palette.bmp", QImage::Format_Indexed8},
                                       std::pair{"sixteen.bmp", QImage::Format_RGB16},
                                       std::pair{"drawing.png", QImage::Format_RGB32}}) {
        pictures << scratch.file(QLatin1String(name));
        // Qt chooses the file format from the name's ending, and the converted pixel format
        // decides the layout inside. One plain picture thus gives three files that are read in
        // different ways.
        ASSERT_TRUE(picture.convertToFormat(format).save(pictures.last()));
    }
    const QString settings = WriteSettings(QStringLiteral("s.INI"), QString());
    const QString output = scratch.file(QStringLiteral("wall.bmp"));
    // The failure showed only now and then, so one run proves little. With 45 runs over three
    // pictures, each picture is read 15 times.
    constexpr int Runs = 45;
    for (int run = 0; run < Runs; ++run) {
        // The remainder goes through the pictures in turn: run 4 takes index 1, sixteen.bmp.
        const QString& path = pictures[run % pictures.size()];
        SCOPED_TRACE(testing::Message() << "run " << run << ", " << path.toStdString());
        const RunResult result = RunRender(
            RenderBinary, {QStringLiteral("--settings"), settings, QStringLiteral("--picture"),
                           path, QStringLiteral("--output"), output});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        // A complaint from Qt does not change the exit code, so the error text has to be searched
        // for it.
        ASSERT_FALSE(result.err.contains(QLatin1String("main() thread")))
            << result.err.toStdString();
    }
}

// Sizes no font can have read as the default; the extremes once made the
// size search run for ever and overflowed the line advance.
TEST_F(RenderCommandTest, AnImpossibleFontSizeFinishes)
{
    WriteAll(scratch.file(QStringLiteral("note.txt")), "Edit here...");
    // The values include both ends of the 32-bit integer range, where negating or multiplying a
    // size can overflow, and milder ones that are still far from a usable font.
    for (const char* size : {"-30000", "2147483647", "-2147483648", "-1000", "1000"}) {
        SCOPED_TRACE(size);
        // The settings are written afresh in every round, so "Size=12" is there to be replaced.
        // Reusing the changed file would leave nothing to match after the first size.
        QByteArray ini =
            ReadAll(WriteSettings(QStringLiteral("s.INI"), scratch.file("picture.bmp")));
        ini.replace("Size=12", QByteArray("Size=") + size);
        WriteAll(scratch.file(QStringLiteral("s.INI")), ini);
        const QString output = scratch.file(QStringLiteral("wall.bmp"));
        const RunResult run = RunRender(
            RenderBinary, {QStringLiteral("--settings"), scratch.file(QStringLiteral("s.INI")),
                           QStringLiteral("--note"), scratch.file(QStringLiteral("note.txt")),
                           QStringLiteral("--output"), output});
        // Finishing with the output path printed is what counts here; the picture is not compared.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, output + QLatin1Char('\n'));
    }
}

TEST_F(RenderCommandTest, RejectsArgumentsItDoesNotKnowWithUsage)
{
    // The cases cover unknown options, a stray word, a missing or empty value, a date that does
    // not exist, and values given to options that take none. A valid --help does not excuse the
    // unknown option after it, so the whole command line is checked before any of it is carried
    // out. The double dash does not make --apply acceptable either.
    const QStringList cases[] = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("stray")},
        {QStringLiteral("--output")},
        {QStringLiteral("--date"), QStringLiteral("2026-13-40")},
        {QStringLiteral("--picture=")},
        {QStringLiteral("-x")},
        {QStringLiteral("--help=yes")},
        {QStringLiteral("--apply=no")},
        {QStringLiteral("--help"), QStringLiteral("--bogus")},
        {QStringLiteral("--"), QStringLiteral("--apply")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const RunResult run = RunRender(RenderBinary, arguments);
        // Code 2 lets a caller tell a wrong command line from a run that failed, which gives 1.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, QString());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("quillet-render: ")))
            << run.err.toStdString();
        // The line break in the text makes sure that the usage starts on its own line, after the
        // message about the mistake.
        EXPECT_TRUE(run.err.contains(QStringLiteral("\nusage: quillet-render")))
            << run.err.toStdString();
    }
}

// Every option takes its value as the next argument or after "=", in any
// order; a repeated option counts its last value.
TEST_F(RenderCommandTest, OptionValuesComeSeparateOrAfterAnEqualsSign)
{
    const QString note = QStringLiteral("Call the dentist");
    WriteAll(scratch.file(QStringLiteral("note.txt")), note.toUtf8());
    // A decoy for the last case, which names this file first and the real note afterwards. If the
    // first value counted, the picture would show the wrong text. The date 1999-01-01 plays the
    // same part for --date.
    WriteAll(scratch.file(QStringLiteral("other.txt")), "Not this one");
    const QString settings = WriteSettings("s.INI", scratch.file("picture.bmp"));
    const QString noteFile = scratch.file(QStringLiteral("note.txt"));
    const QString output = scratch.file(QStringLiteral("wall.bmp"));
    // Composed once, because all cases describe the same wallpaper and differ only in how the
    // options are written.
    const QByteArray expected = Expected(note, QDate(2026, 5, 6));
    const QStringList cases[] = {
        {"--settings", settings, "--note", noteFile, "--output", output, "--date", "2026-05-06"},
        {"--settings=" + settings, "--note=" + noteFile, "--output=" + output, "--date=2026-05-06"},
        {"--date=2026-05-06", "--output", output, "--note=" + noteFile, "--settings", settings},
        {"--note", scratch.file(QStringLiteral("other.txt")), "--settings", settings, "--date",
         "1999-01-01", "--note=" + noteFile, "--output", output, "--date", "2026-05-06"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // All cases write to the same path. Without the removal, a run that wrote nothing would
        // pass on the picture of the case before.
        QFile::remove(output);
        const RunResult run = RunRender(RenderBinary, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, output + QLatin1Char('\n'));
        EXPECT_TRUE(ReadAll(output) == expected);
    }
}

// Only Quillet's own note and settings may be missing: a file named on the
// command line that is not there is a mistake, not an empty note.
TEST_F(RenderCommandTest, ANamedNoteOrSettingsFileThatIsNotThereFails)
{
    const QString settings = WriteSettings("s.INI", scratch.file("picture.bmp"));
    WriteAll(scratch.file(QStringLiteral("note.txt")), "A note");
    const QString missing = scratch.file(QStringLiteral("none.txt"));
    const QString folder = scratch.file(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The missing note is tried in both spellings of the option. The folder case shows that a path
    // which exists but cannot be read as a file fails in the same way.
    const struct {
        QStringList arguments;
        QString named;
    } cases[] = {
        {{"--settings", settings, "--note", missing}, missing},
        {{"--settings", settings, "--note=" + missing}, missing},
        {{"--settings", missing, "--note", scratch.file("note.txt")}, missing},
        {{"--settings", folder}, folder},
    };
    const QString output = scratch.file(QStringLiteral("wall.bmp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // A valid picture is always given, so a failure cannot come from the picture and must come
        // from the note or settings file.
        const RunResult run = RunRender(
            RenderBinary, c.arguments + QStringList{"--picture", scratch.file("picture.bmp"),
                                                    "--output", output});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, QString());
        EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot open file ") + c.named))
            << run.err.toStdString();
        // No case may create the output, which is why the loop needs no cleanup between the cases.
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

// --screen: bad values are refused with what is wrong; good ones compose
// what they name.
TEST_F(RenderCommandTest, ScreenValuesOutsideTheirRangeAreRefused)
{
    struct Case {
        QStringList arguments;
        const char* says;
    };
    // Two kinds of mistake are kept apart. A value that does not have the form of a screen, such
    // as one with a sign, a star or nothing after the @, is "not a screen"; a well-formed one with
    // an unusable number is out of range. 99999999999 does not fit into 32 bits and must be
    // reported as too large, not wrap round to some other size. The last two cases are valid
    // screens in a combination that is not allowed: two screens for one PNG, and a PNG together
    // with --apply.
    const Case cases[] = {
        {{"--screen", "0x1080"}, "screen size out of range"},
        {{"--screen", "1920x0"}, "screen size out of range"},
        {{"--screen", "16385x1080"}, "screen size out of range"},
        {{"--screen", "99999999999x1080"}, "screen size out of range"},
        {{"--screen", "-1920x1080"}, "not a screen"},
        {{"--screen", "1920*1080"}, "not a screen"},
        {{"--screen", "1920x1080@"}, "not a screen"},
        {{"--screen", "1920x1080@-2"}, "not a screen"},
        {{"--screen", "1920x1080@0"}, "screen scale out of range"},
        {{"--screen", "1920x1080@0.25"}, "screen scale out of range"},
        {{"--screen", "1920x1080@9"}, "screen scale out of range"},
        {{"--screen"}, "Missing value after '--screen'"},
        {{"--screen", "800x600", "--screen", "800x600", "--output", "two.png"},
         "takes one --screen, not 2"},
        {{"--screen", "800x600", "--output", "one.png", "--apply"}, "--apply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult run = RunRender(RenderBinary, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("quillet-render: ")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
    }
}

TEST_F(RenderCommandTest, OneScreenAndAPngOutputWriteThatScreensPictureWhateverTheStyle)
{
    struct Case {
        QString screen;
        QString output;
        QSize size;
    };
    // The size is in pixels and the scale does not multiply it: 2560x1440@2 still gives a picture
    // of 2560 by 1440. The ending counts in capitals as well, and 1x1 is the smallest size with
    // any pixels at all.
    const Case cases[] = {
        {QStringLiteral("2560x1440@2"), QStringLiteral("wide.png"), {2560, 1440}},
        {QStringLiteral("800x1280@1.25"), QStringLiteral("tall.PNG"), {800, 1280}},
        {QStringLiteral("1x1"), QStringLiteral("dot.png"), {1, 1}},
    };
    const QString settings = WriteSettings("s.INI", scratch.file("picture.bmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.toStdString());
        const QString output = scratch.file(c.output);
        const RunResult run = RunRender(
            RenderBinary, {QStringLiteral("--settings"), settings, QStringLiteral("--screen"),
                           c.screen, QStringLiteral("--output"), output});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, output + QLatin1Char('\n'));
        // A file that cannot be read gives an empty image of size 0 by 0, so the comparison of
        // sizes also catches a missing or broken picture.
        const QImage written(output, "PNG");
        EXPECT_EQ(written.size(), c.size);
    }
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("OutTest.BMP"))));
}

// With "Full Screen Display" each --screen gets its picture beside the
// bitmap, which stays what the style alone composes; other styles make none.
TEST_F(RenderCommandTest, ScreensGetTheirPicturesOnlyWithFullScreenDisplay)
{
    QString settings = WriteSettings("s.INI", scratch.file("picture.bmp"));
    // The list ends with --output, so each run below completes it by adding its own path. All
    // other arguments stay the same, including the fixed date, which makes the two bitmaps
    // comparable.
    const QStringList arguments{QStringLiteral("--settings"),
                                settings,
                                QStringLiteral("--date"),
                                QStringLiteral("2026-12-16"),
                                QStringLiteral("--screen"),
                                QStringLiteral("1920x1080"),
                                QStringLiteral("--screen=1280x1024@1.5"),
                                QStringLiteral("--output")};
    // Each run writes into a folder of its own, so screen pictures from one cannot be mistaken for
    // those of the other.
    const QString center = scratch.file(QStringLiteral("center/OutTest.BMP"));
    QDir().mkpath(scratch.file(QStringLiteral("center")));
    ASSERT_EQ(RunRender(RenderBinary, arguments + QStringList{center}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("center/OutTest-screen0.png"))));

    // The file is changed in place because the arguments already name it. The style goes in front
    // of [Font] and so becomes the last key of [Option]; the first run had no such key.
    WriteAll(settings, ReadAll(settings).replace("[Font]", "WallStype=3\r\n[Font]"));
    const QString full = scratch.file(QStringLiteral("full/OutTest.BMP"));
    QDir().mkpath(scratch.file(QStringLiteral("full")));
    const RunResult run = RunRender(RenderBinary, arguments + QStringList{full});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(ReadAll(full) == ReadAll(center));
    // The number in the name follows the order of the --screen options, counted from 0. The second
    // screen is 1280 by 1024 in spite of its scale of 1.5, as the size is already in pixels.
    EXPECT_EQ(QImage(scratch.file(QStringLiteral("full/OutTest-screen0.png")), "PNG").size(),
              QSize(1920, 1080));
    EXPECT_EQ(QImage(scratch.file(QStringLiteral("full/OutTest-screen1.png")), "PNG").size(),
              QSize(1280, 1024));
}

// Under a file-size limit a write fails like any other, with its message,
// instead of the kernel's signal ending the program without a word.
TEST_F(RenderCommandTest, FileSizeLimitIsReportedAsAFailedWrite)
{
    const QString output = scratch.file(QStringLiteral("OutTest.BMP"));
    WriteAll(output, "previous");
    // The limit of 100000 bytes has to stay below the size of the composed bitmap, or the write
    // would succeed and the test would check nothing.
    const RunResult render = RunRender(
        RenderBinary,
        {QStringLiteral("--settings"), WriteSettings("s.INI", scratch.file("picture.bmp")),
         QStringLiteral("--output"), output},
        100000);
    EXPECT_EQ(render.exitCode, 1);
    EXPECT_TRUE(render.err.contains(QStringLiteral("Cannot create file ") + output))
        << render.err.toStdString();
    EXPECT_EQ(ReadAll(output), QByteArray("previous"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With its own configuration folder in the scratch directory, the run with --apply does not
    // use the one of the user who runs the tests.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file(QStringLiteral("config")));
    // At 20 bytes even a small file cannot be written in full, so the run fails at the first thing
    // it tries to save. The message names a desktop value and not the output, which shows the
    // order: the values are saved before the bitmap.
    const RunResult apply = RunRender(
        RenderBinary,
        {QStringLiteral("--settings"), WriteSettings("s.INI", scratch.file("picture.bmp")),
         QStringLiteral("--output"), output, QStringLiteral("--apply")},
        20, environment);
    EXPECT_EQ(apply.exitCode, 1);
    EXPECT_TRUE(apply.err.contains(QStringLiteral("Failed to set data for 'TileWallPaper'")))
        << apply.err.toStdString();
    EXPECT_EQ(ReadAll(output), QByteArray("previous")) << "the desktop values come first";
}

}  // namespace
