// SPDX-License-Identifier: MIT
// Saves into the same output folder take turns: a refresh timer firing
// during Save & Close, or several quillet-render --apply at once, never
// remove the wallpaper copy another save handed to the desktop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QUrl>
#include <memory>
#include <vector>

#include "DesktopPeers.h"
#include "support/OtherUser.h"
#include "support/ScopedEnv.h"
#include "util/FolderLock.h"

namespace {

const QString RenderProgram = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");

TEST(FolderLock, OneHolderAtATimeAndAWaitThatEnds)
{
    const ScratchDir dir;
    auto first = std::make_unique<FolderLock>(dir.path());
    EXPECT_EQ(ErrorOf([&] { FolderLock second(dir.path(), 100); }),
              QStringLiteral("Another save is still writing the wallpaper in %1; try again when "
                             "it is done")
                  .arg(dir.path()));
    first.reset();
    EXPECT_EQ(ErrorOf([&] { FolderLock second(dir.path(), 100); }), QString());
    // Nothing to take turns on where nothing can be written.
    EXPECT_EQ(ErrorOf([&] { FolderLock missing(dir.file("missing"), 100); }), QString());
}

// Another user who may read the output folder (a home folder of mode 0755)
// can neither hold up a save nor touch the lock: it is a file of the user's
// alone, in a folder of theirs no one else may enter.
TEST(FolderLock, AnotherUserCannotHoldItUp)
{
    if (!CanActAsOtherUser() || !HaveProgram("flock"))
        GTEST_SKIP() << "needs root, setpriv and flock to act as another user";
    const ScratchDir run;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
    const ScratchDir output;
    ASSERT_EQ(::chmod(QFile::encodeName(output.path()).constData(), 0755), 0);

    QProcess holder;
    holder.start(QStringLiteral("setpriv"),
                 {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "flock", "--exclusive",
                  output.path(), "sh", "-c", "echo held; exec sleep 60"});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the other user never took the folder";
    ASSERT_EQ(holder.readAll(), QByteArray("held\n"));

    EXPECT_EQ(ErrorOf([&] { FolderLock save(output.path(), 1000); }), QString());
    holder.kill();
    holder.waitForFinished(5000);

    const QStringList locks =
        QDir(run.file("quillet")).entryList({"save-*.lock"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(locks.size(), 1);
    const QString lock = run.file("quillet/") + locks.front();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(run.file("quillet")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_FALSE(RunAsOtherUser({"flock", "--nonblock", lock, "true"}))
        << "the other user could open the lock";

    // Every spelling of the folder shares the one lock.
    const FolderLock first(output.path());
    EXPECT_NE(ErrorOf([&] { FolderLock second(output.path() + "/./", 100); }), QString());
}

TEST(ConcurrentSaves, ApplyRunsAtOnceLeaveTheDesktopsCopyInPlace)
{
    if (!HaveProgram("gsettings")) GTEST_SKIP() << "gsettings (libglib2.0-bin) is not installed";
    ASSERT_TRUE(QFileInfo(RenderProgram).isExecutable()) << "build quillet-render first";
    const ScratchDir config;
    const ScratchDir work;
    WriteBmp(work.file("picture.bmp"), QImage(64, 48, QImage::Format_RGB32));
    WriteAll(work.file("quillet.INI"), "[Option]\r\nWallStype=1\r\n");
    WriteAll(work.file("note.txt"), "Water the plants");
    QProcessEnvironment gnome = BareEnvironment();
    gnome.insert("XDG_CONFIG_HOME", config.path());
    gnome.insert("GSETTINGS_BACKEND", "keyfile");
    gnome.insert("XDG_CURRENT_DESKTOP", "GNOME");
    gnome.insert("QT_QPA_PLATFORM", "offscreen");

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 3; ++i) {
            auto run = std::make_unique<QProcess>();
            run->setProcessEnvironment(gnome);
            run->start(RenderProgram, {"--settings", work.file("quillet.INI"), "--picture",
                                       work.file("picture.bmp"), "--note", work.file("note.txt"),
                                       "--output", work.file("OutTest.BMP"), "--apply"});
            runs.push_back(std::move(run));
        }
        for (const auto& run : runs) {
            ASSERT_TRUE(run->waitForFinished(60000));
            EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().constData();
        }
        const ProgramRun get =
            RunProgram("gsettings", {"get", "org.gnome.desktop.background", "picture-uri"}, gnome);
        const QString shown = QUrl(QString::fromUtf8(get.out).trimmed().remove('\'')).toLocalFile();
        EXPECT_TRUE(QFileInfo(shown).isFile()) << "the desktop shows " << shown.toStdString();
        EXPECT_EQ(WallpaperCopies(work.path()), QStringList{QFileInfo(shown).fileName()});
    }
}

}  // namespace
