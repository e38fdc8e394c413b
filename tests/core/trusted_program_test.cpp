// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <ostream>

#include "support/OtherUser.h"
#include "support/TestFiles.h"
#include "util/Ownership.h"

namespace {

// Checks which files IsTrustedProgram accepts, by building each situation on disk and asking about
// the path named update in a program folder. Each case carries a place function that creates the
// file, or leaves it out, and adjusts modes or owners, plus the answer expected. The test body
// first gives the scratch and program folders known modes, then runs place, then asks, so a case
// may loosen those modes but must not rely on others. Cases that need a second user are skipped
// where the test cannot act as one.
QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// A small program, mode `mode`, at `path`.
bool MakeProgram(const QString& path, mode_t mode = 0755)
{
    WriteAll(path, "#!/bin/sh\nexit 0\n");
    // Set after writing because the mode of a newly created file depends on the umask. The result
    // goes back to the case, so a failed chmod stops the test.
    return ::chmod(Native(path).constData(), mode) == 0;
}

struct UpdaterCase {
    const char* what;
    // True for cases that change a file's owner or run a command as somebody else.
    bool needsOtherUser;
    // Puts an "update" into the program folder `folder` (inside `root`).
    std::function<bool(const QString& folder, const QString& root)> place;
    bool trusted;
};

// Gives failures and listings a readable name, as the function member has no useful printed form.
void PrintTo(const UpdaterCase& c, std::ostream* out) { *out << c.what; }

class Updater : public ::testing::TestWithParam<UpdaterCase> {};

TEST_P(Updater, RunsOnlyWhenNobodyElseCouldHavePutItThere)
{
    const UpdaterCase& c = GetParam();
    if (c.needsOtherUser && !CanActAsOtherUser()) GTEST_SKIP() << "needs root and setpriv";
    const ScratchDir scratch;
    // 0711 lets other users pass through to the program folder without listing or changing
    // anything here. The other user needs that to reach the folder.
    ASSERT_EQ(::chmod(Native(scratch.path()).constData(), 0711), 0);
    const QString folder = scratch.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(Native(folder).constData(), 0755), 0);
    // Must be an ASSERT: if the file was never created, a case expecting refusal would pass merely
    // because nothing is there.
    ASSERT_TRUE(c.place(folder, scratch.path()));

    EXPECT_EQ(IsTrustedProgram(folder + QStringLiteral("/update")), c.trusted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Updater,
    ::testing::Values(
        UpdaterCase{
            "the user's own", false,
            [](const QString& folder, const QString&) { return MakeProgram(folder + "/update"); },
            true},
        UpdaterCase{"a link to a system program", false,
                    [](const QString& folder, const QString&) {
                        // The link belongs to the user and its target to the system, and both are
                        // acceptable owners.
                        return QFile::link(QStringLiteral("/bin/sh"), folder + "/update");
                    },
                    true},
        UpdaterCase{"missing", false, [](const QString&, const QString&) { return true; }, false},
        UpdaterCase{"writable by the group", false,
                    [](const QString& folder, const QString&) {
                        // Differs from the accepted first case in a single bit, the group's write
                        // permission.
                        return MakeProgram(folder + "/update", 0775);
                    },
                    false},
        UpdaterCase{"in a folder writable by all", false,
                    [](const QString& folder, const QString&) {
                        // Refused despite the sticky bit. That bit keeps others from replacing the
                        // user's file, but anyone may still create files in the folder.
                        return MakeProgram(folder + "/update") &&
                               ::chmod(Native(folder).constData(), 01777) == 0;
                    },
                    false},
        UpdaterCase{"in a folder whose parent is writable by all", false,
                    [](const QString& folder, const QString& root) {
                        // Without the sticky bit, anyone could rename the program folder away and
                        // put another in its place.
                        return MakeProgram(folder + "/update") &&
                               ::chmod(Native(root).constData(), 0777) == 0;
                    },
                    false},
        UpdaterCase{"in a folder whose parent is sticky and writable by all", false,
                    [](const QString& folder, const QString& root) {
                        // With the sticky bit, others cannot rename or remove the user's folder,
                        // so an open parent is acceptable here, as with /tmp.
                        return MakeProgram(folder + "/update") &&
                               ::chmod(Native(root).constData(), 01777) == 0;
                    },
                    true},
        UpdaterCase{"a link into a folder writable by all", false,
                    [](const QString& folder, const QString& root) {
                        // The link lies in a well-kept folder and its target is the user's own
                        // file, so the refusal has to come from the folder the link leads to.
                        const QString open = root + "/open";
                        return QDir().mkdir(open) &&
                               ::chmod(Native(open).constData(), 01777) == 0 &&
                               MakeProgram(open + "/update") &&
                               QFile::link(open + "/update", folder + "/update");
                    },
                    false},
        UpdaterCase{"planted by another user in a folder writable by all", true,
                    [](const QString& folder, const QString&) {
                        const QString update = folder + "/update";
                        // The folder is opened first, or the other user could not write to it. The
                        // second sh fills $0 and the path arrives as $1, so it needs no quoting
                        // inside the script.
                        return ::chmod(Native(folder).constData(), 01777) == 0 &&
                               RunAsOtherUser({"sh", "-c",
                                               "printf '#!/bin/sh\\n' > \"$1\" && chmod 755 \"$1\"",
                                               "sh", update});
                    },
                    false},
        UpdaterCase{"another user's, in the user's folder", true,
                    [](const QString& folder, const QString&) {
                        const QString update = folder + "/update";
                        // Folder and mode match the accepted first case, which leaves the file's
                        // owner as the reason for refusal.
                        return MakeProgram(update) &&
                               ::chown(Native(update).constData(), 65534, 65534) == 0;
                    },
                    false}));

}  // namespace
