// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <ostream>

#include "QuilletBuild.h"
#include "support/OtherUser.h"
#include "support/ScopedEnv.h"
#include "support/TestFiles.h"
#include "util/myapi.h"

namespace {

// A folder that passes the checks comes back as itself with one slash at the end. The second call
// passes a path that already ends in a slash and expects the same string, so a doubled slash would
// fail here.
TEST(AppPath, WritableProgramDirectoryIsUsed)
{
    const ScratchDir dir;
    const QString expected = dir.path() + QStringLiteral("/");
    EXPECT_EQ(AppPathFor(dir.path()), expected);
    EXPECT_EQ(AppPathFor(expected), expected);
}

// Both blocks ask about the same unusable folder and differ only in the environment, which decides
// where the per-user folder lies. The isDir checks show that AppPathFor creates that folder as
// well as naming it.
TEST(AppPath, UnwritableProgramDirectoryFallsBackToPerUserDirectory)
{
    const ScratchDir dir;
    // A "directory" under a regular file: nobody can write there, root included.
    WriteAll(dir.file(QStringLiteral("file")), "x");
    const QString unwritable = dir.file(QStringLiteral("file/bin"));

    {
        const ScopedEnv config("XDG_CONFIG_HOME",
                               QFile::encodeName(dir.file(QStringLiteral("cfg"))));
        const QString perUser = dir.file(QStringLiteral("cfg/quillet/"));
        EXPECT_EQ(AppPathFor(unwritable), perUser);
        EXPECT_TRUE(QFileInfo(perUser).isDir());
    }
    {
        // Unset or relative: ~/.config
        const ScopedEnv home("HOME", QFile::encodeName(dir.path()));
        // A relative value must not be resolved against the working directory, so the expected
        // path is built from HOME instead.
        const ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
        const QString perUser = dir.file(QStringLiteral(".config/quillet/"));
        EXPECT_EQ(AppPathFor(unwritable), perUser);
        EXPECT_TRUE(QFileInfo(perUser).isDir());
        // Made for the user alone: the note and the settings go there.
        for (const char* made : {".config", ".config/quillet"}) {
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(dir.file(QLatin1String(made))).constData(), &info),
                      0);
            // The mask drops the file type bits but keeps setuid, setgid and sticky, so the mode
            // must be exactly 0700. The parent .config is checked too, because it did not exist
            // before the call either.
            EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
        }
    }
}

// A program folder the user can write to but that is not theirs alone:
// another user could plant a link named like one of the user's files there.
struct SharedFolderCase {
    const char* what;
    // Giving a folder away takes root, so such cases are skipped where the process cannot do it.
    bool needsOtherUser;
    mode_t mode;
    bool ownedByOtherUser;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const SharedFolderCase& c, std::ostream* out) { *out << c.what; }

class SharedProgramFolder : public ::testing::TestWithParam<SharedFolderCase> {};

TEST_P(SharedProgramFolder, SendsTheUsersFilesToTheirOwnFolder)
{
    const SharedFolderCase& c = GetParam();
    if (c.needsOtherUser && !CanActAsOtherUser()) GTEST_SKIP() << "needs root and setpriv";
    const ScratchDir dir;
    const QString program = dir.file(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkdir(program));
    // Set with chmod because the umask applies to mkdir: under 022, a requested 0775 would become
    // 0755 and the case would test nothing.
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), c.mode), 0);
    if (c.ownedByOtherUser) {
        ASSERT_EQ(::chown(QFile::encodeName(program).constData(), 65534, 65534), 0);
    }
    // Without this check the test could pass for the wrong reason, since a folder that is simply
    // unwritable also falls back to the per-user one.
    ASSERT_EQ(::access(QFile::encodeName(program).constData(), W_OK | X_OK), 0)
        << "the user can write there";

    const ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.file(QStringLiteral("cfg"))));
    EXPECT_EQ(AppPathFor(program), dir.file(QStringLiteral("cfg/quillet/")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedProgramFolder,
    ::testing::Values(SharedFolderCase{"writable by the group", false, 0775, false},
                      SharedFolderCase{"writable by all, sticky like /tmp", false, 01777, false},
                      SharedFolderCase{"writable by all", false, 0777, false},
                      SharedFolderCase{"another user's, writable by all", true, 01777, true},
                      // root may write anywhere; the folder still is not theirs
                      SharedFolderCase{"another user's, closed", true, 0755, true}));

// The same writable folder is asked about before and after the marker file appears, so the marker
// alone accounts for the changed answer.
TEST(AppPath, InstalledProgramKeepsFilesPerUserEvenWhenItsFolderIsWritable)
{
    const ScratchDir dir;
    const ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.file(QStringLiteral("cfg"))));
    const QString perUser = dir.file(QStringLiteral("cfg/quillet/"));
    // A prefix in the home folder: writable, as a user's own install is.
    const QString bin = dir.file(QStringLiteral("prefix/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // Has to run before the marker is written below.
    EXPECT_EQ(AppPathFor(bin), bin + QStringLiteral("/")) << "no install marker yet";

    // The marker's path is relative to the program folder. cleanPath folds any ".." steps, as
    // prefix/bin/../x becomes prefix/x, so the prefix comparison that follows is meaningful.
    const QString marker = QDir::cleanPath(bin + QStringLiteral("/") + InstalledMarkerFromProgram);
    // Stops the test before it creates folders or writes a file outside the scratch prefix.
    ASSERT_TRUE(marker.startsWith(dir.file(QStringLiteral("prefix/")))) << marker.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(marker).absolutePath()));
    WriteAll(marker, "installed");
    EXPECT_EQ(AppPathFor(bin), perUser);
    EXPECT_EQ(AppPathFor(bin + QStringLiteral("/")), perUser);
    EXPECT_TRUE(QFileInfo(perUser).isDir());
}

// The real folder depends on where the test runs, so only the form of the result is checked: an
// existing directory with a slash at the end.
TEST(AppPath, ProgramDirectoryEndsWithSlash)
{
    const QString path = GetAppPath();
    EXPECT_TRUE(path.endsWith(QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
}

struct SettingsPathCase {
    // May come with or without the slash at the end; the result has exactly one separator either
    // way.
    const char* appPath;
    // Only its file name reaches the result; its folder is dropped.
    const char* programFile;
    const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SettingsPathCase& c, std::ostream* out) { *out << c.programFile; }

class SettingsPathTest : public ::testing::TestWithParam<SettingsPathCase> {};

// Just the last extension is replaced: a.b.exe gives a.b.INI. A name without one, such as quillet,
// gets .INI appended.
TEST_P(SettingsPathTest, ReplacesOrAppendsTheExtension)
{
    const SettingsPathCase& c = GetParam();
    EXPECT_EQ(SettingsPathFor(QString::fromUtf8(c.appPath), QString::fromUtf8(c.programFile)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SettingsPathTest,
    ::testing::Values(SettingsPathCase{"/opt/quillet/", "/opt/quillet/quillet",
                                       "/opt/quillet/quillet.INI"},
                      SettingsPathCase{"/opt/q/", "/opt/q/a.b.exe", "/opt/q/a.b.INI"},
                      SettingsPathCase{"/opt/q/", "/opt/q/quillet.exe", "/opt/q/quillet.INI"},
                      // the settings live in the application directory, wherever the program is
                      SettingsPathCase{"/home/u/.config/quillet/", "/usr/bin/quillet",
                                       "/home/u/.config/quillet/quillet.INI"},
                      SettingsPathCase{"/opt/q", "/opt/q/quillet", "/opt/q/quillet.INI"},
                      // a leading dot starts a name, not an extension
                      SettingsPathCase{"/opt/q/", "/opt/q/.quillet", "/opt/q/.quillet.INI"}));

}  // namespace
