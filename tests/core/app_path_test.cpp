#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <ostream>

#include "QuilletBuild.h"
#include "support/TestFiles.h"
#include "util/myapi.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(AppPath, WritableProgramDirectoryIsUsed)
{
    const ScratchDir dir;
    const QString expected = dir.path() + QStringLiteral("/");
    EXPECT_EQ(AppPathFor(dir.path()), expected);
    EXPECT_EQ(AppPathFor(expected), expected);
}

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
        const ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
        const QString perUser = dir.file(QStringLiteral(".config/quillet/"));
        EXPECT_EQ(AppPathFor(unwritable), perUser);
        EXPECT_TRUE(QFileInfo(perUser).isDir());
    }
}

TEST(AppPath, InstalledProgramKeepsFilesPerUserEvenWhenItsFolderIsWritable)
{
    const ScratchDir dir;
    const ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.file(QStringLiteral("cfg"))));
    const QString perUser = dir.file(QStringLiteral("cfg/quillet/"));
    // A prefix in the home folder: writable, as a user's own install is.
    const QString bin = dir.file(QStringLiteral("prefix/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(AppPathFor(bin), bin + QStringLiteral("/")) << "no install marker yet";

    const QString marker = QDir::cleanPath(bin + QStringLiteral("/") + InstalledMarkerFromProgram);
    ASSERT_TRUE(marker.startsWith(dir.file(QStringLiteral("prefix/")))) << marker.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(marker).absolutePath()));
    WriteAll(marker, "installed");
    EXPECT_EQ(AppPathFor(bin), perUser);
    EXPECT_EQ(AppPathFor(bin + QStringLiteral("/")), perUser);
    EXPECT_TRUE(QFileInfo(perUser).isDir());
}

TEST(AppPath, ProgramDirectoryEndsWithSlash)
{
    const QString path = GetAppPath();
    EXPECT_TRUE(path.endsWith(QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
}

struct SettingsPathCase {
    const char* appPath;
    const char* programFile;
    const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SettingsPathCase& c, std::ostream* out) { *out << c.programFile; }

class SettingsPathTest : public ::testing::TestWithParam<SettingsPathCase> {};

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
