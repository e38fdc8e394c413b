// SPDX-License-Identifier: MIT
// Quillet's Save & Close on a real sway: quillet-render --apply inside the
// session, then what grim sees on each output. QUILLET_DESKTOP_SHOTS names a
// folder to keep the screenshots in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "SaveAndClose.h"
#include "SwaySession.h"
#include "WallpaperOnScreen.h"
#include "support/Checks.h"
#include "support/QtPrinters.h"

namespace {

constexpr QSize FirstOutputSize(1200, 900);
// New wallpapers are drawn by a freshly started swaybg, a moment after sway
// answered.
constexpr int ShowMs = 10000;

class SwayDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = SwaySession::MissingPiece();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        // swaybg runs as sway's user, which is another one under root: the
        // files Quillet writes must be readable to it, whatever umask the
        // test was started with.
        ::umask(022);
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(QFile::setPermissions(work_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadOther |
                                                            QFile::ExeOther));
        sway_ = std::make_unique<SwaySession>(FirstOutputSize);
        ASSERT_TRUE(sway_->started()) << sway_->log().toStdString();
    }

    // The user's Quillet folder: picture, settings, note, the composed
    // wallpaper and the copies handed to sway.
    QString MakeFolder(const QString& name) const
    {
        const QString folder = QDir(work_.path()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    SaveResult Apply(const QString& folder, int style, int variant) const
    {
        return SaveAndClose(folder, style, variant, sway_->clientEnvironment());
    }

    // Waits until `output` shows the known picture `variant` in `style`; on
    // failure, what still differs.
    ::testing::AssertionResult ScreenShows(const QString& output, int style, int variant,
                                           const QString& folder)
    {
        const QImage composed = ComposedWallpaper(folder);
        QStringList mismatches;
        WaitFor(
            [&] {
                shot_ = sway_->screenshot(output);
                mismatches =
                    KnownPictureMismatches(shot_, style, variant, composed, NoteSheetOnWallpaper());
                return mismatches.isEmpty();
            },
            ShowMs);
        if (mismatches.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << output.toStdString() << " does not show it:\n"
                                             << mismatches.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir work_;
    std::unique_ptr<SwaySession> sway_;
    QImage shot_;
};

TEST_F(SwayDesktop, ShowsTheWallpaperInEachStyle)
{
    const QString folder = MakeFolder(QStringLiteral("quillet"));
    for (const auto& style : DisplayStyles) {
        SCOPED_TRACE(style.name);
        const SaveResult run = Apply(folder, style.index, 0);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(ScreenShows(QStringLiteral("HEADLESS-1"), style.index, 0, folder));
        KeepScreenshot(shot_, QStringLiteral("sway-%1").arg(QLatin1String(style.name)));
        EXPECT_EQ(WallpaperCopies(folder).size(), 1);
    }
}

TEST_F(SwayDesktop, ANewPictureReplacesTheShownOneAndItsCopyAfterTheSwitch)
{
    const QString folder = MakeFolder(QStringLiteral("quillet"));
    ASSERT_EQ(Apply(folder, 2, 0).exitCode, 0);
    EXPECT_TRUE(ScreenShows(QStringLiteral("HEADLESS-1"), 2, 0, folder));
    const QStringList first = WallpaperCopies(folder);
    ASSERT_EQ(first.size(), 1);

    const SaveResult second = Apply(folder, 2, 1);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(ScreenShows(QStringLiteral("HEADLESS-1"), 2, 1, folder));
    const QStringList shown = WallpaperCopies(folder);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown, first);
    const QString shownPath = QDir(folder).filePath(shown.first());
    for (const QString& file : sway_->backgroundFiles()) EXPECT_EQ(file, shownPath);

    // A switch that does not happen leaves the shown picture and its copy.
    QProcessEnvironment unreachable = sway_->clientEnvironment();
    unreachable.insert(QStringLiteral("SWAYSOCK"), QDir(folder).filePath(QStringLiteral("gone")));
    const SaveResult failed = SaveAndClose(folder, 2, 0, unreachable);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("Could not set the desktop wallpaper")))
        << failed.err.toStdString();
    EXPECT_EQ(WallpaperCopies(folder), shown);
    EXPECT_TRUE(ScreenShows(QStringLiteral("HEADLESS-1"), 2, 1, folder));
}

// sway splits its commands at ";" and ",", reads quotes and brackets,
// replaces its own "$variables" and expands the picture's path like a shell
// word: none of it may touch the folder the user keeps Quillet in.
TEST_F(SwayDesktop, AnyFolderNameReachesSwayUnchanged)
{
    const QString folder =
        MakeFolder(QStringLiteral("it's a \"wall\"; $HOME $mod \\$mod, [x] (1) ~ * ` \\"));
    const SaveResult run = Apply(folder, 0, 0);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(ScreenShows(QStringLiteral("HEADLESS-1"), 0, 0, folder));
    const QStringList copies = WallpaperCopies(folder);
    ASSERT_EQ(copies.size(), 1);
    const QMap<QString, QString> shown = sway_->backgroundFiles();
    EXPECT_EQ(shown.value(QStringLiteral("HEADLESS-1")), QDir(folder).filePath(copies.first()));
    for (const QString& file : shown) EXPECT_EQ(file, QDir(folder).filePath(copies.first()));
}

TEST_F(SwayDesktop, EveryOutputShowsIt)
{
    const QString second = sway_->addOutput(QSize(800, 600));
    ASSERT_FALSE(second.isEmpty()) << sway_->log().toStdString();
    const QString folder = MakeFolder(QStringLiteral("quillet"));
    for (const int style : {0, 2}) {
        SCOPED_TRACE(style);
        const SaveResult run = Apply(folder, style, style == 0 ? 0 : 1);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList copies = WallpaperCopies(folder);
        ASSERT_EQ(copies.size(), 1);
        for (const QString& output : {QStringLiteral("HEADLESS-1"), second}) {
            SCOPED_TRACE(output.toStdString());
            EXPECT_TRUE(ScreenShows(output, style, style == 0 ? 0 : 1, folder));
            EXPECT_EQ(sway_->backgroundFiles().value(output),
                      QDir(folder).filePath(copies.first()));
            KeepScreenshot(shot_, QStringLiteral("sway-two-outputs-%1-%2").arg(output).arg(style));
        }
    }
}

// Full Screen Display: Quillet composes a picture at each output's own
// size, and swaybg draws one of exactly the output's size pixel for pixel in
// "fill" mode, so each output shows its own copy unchanged.
TEST_F(SwayDesktop, FullScreenGivesEachOutputItsOwnPicture)
{
    const QSize secondSize(800, 600);
    const QString second = sway_->addOutput(secondSize);
    ASSERT_FALSE(second.isEmpty()) << sway_->log().toStdString();
    const QString folder = MakeFolder(QStringLiteral("quillet"));
    const SaveResult run = Apply(folder, 3, 0);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList copies = WallpaperCopies(folder);
    ASSERT_EQ(copies.size(), 2) << copies.join(QLatin1Char(' ')).toStdString();

    const QMap<QString, QSize> outputs = {{QStringLiteral("HEADLESS-1"), FirstOutputSize},
                                          {second, secondSize}};
    QMap<QString, QString> shown;
    WaitFor(
        [&] {
            shown = sway_->backgroundFiles();
            return shown.contains(QStringLiteral("HEADLESS-1")) && shown.contains(second);
        },
        ShowMs);
    for (auto output = outputs.cbegin(); output != outputs.cend(); ++output) {
        SCOPED_TRACE(output.key().toStdString());
        const QString file = shown.value(output.key());
        ASSERT_TRUE(copies.contains(QFileInfo(file).fileName())) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
        const QImage own(file);
        EXPECT_EQ(own.size(), output.value());
        ::testing::AssertionResult same = ::testing::AssertionFailure();
        WaitFor(
            [&] {
                shot_ = sway_->screenshot(output.key());
                same = SamePixels(shot_, own);
                return bool(same);
            },
            ShowMs);
        EXPECT_TRUE(same);
        KeepScreenshot(shot_, QStringLiteral("fullscreen-sway-%1").arg(output.key()));
    }
    EXPECT_NE(shown.value(QStringLiteral("HEADLESS-1")), shown.value(second));
}

// The follower in a sway session: an output created while it runs gets its
// own picture, composed at its size, without anyone saving again.
TEST_F(SwayDesktop, FollowerGivesAnAddedOutputItsOwnPicture)
{
    const QString folder = MakeFolder(QStringLiteral("quillet"));
    const SaveResult run = Apply(folder, 3, 0);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QDir dir(folder);
    const QString output = dir.filePath(QStringLiteral("OutTest.BMP"));
    QProcess follower;
    follower.setProcessEnvironment(sway_->clientEnvironment());
    follower.start(
        QStringLiteral(QUILLET_BINARY_DIR "/quillet-render"),
        {QStringLiteral("--follow"), QStringLiteral("--settings"),
         dir.filePath(QStringLiteral("quillet.INI")), QStringLiteral("--picture"),
         dir.filePath(QStringLiteral("picture.bmp")), QStringLiteral("--note"),
         dir.filePath(QStringLiteral("project.txt")), QStringLiteral("--output"), output});
    ASSERT_TRUE(follower.waitForStarted(5000));
    const auto cleanup = qScopeGuard([&] {
        follower.kill();
        follower.waitForFinished();
    });
    QThread::msleep(1000);  // subscribed to sway's output events

    const QSize secondSize(640, 480);
    const QString second = sway_->addOutput(secondSize);
    ASSERT_FALSE(second.isEmpty()) << sway_->log().toStdString();
    bool composed = false;
    QString said;
    const QDeadlineTimer deadline(30000);
    while (!composed && !deadline.hasExpired() && follower.state() == QProcess::Running) {
        follower.waitForReadyRead(100);
        while (follower.canReadLine()) {
            const QString line = QString::fromLocal8Bit(follower.readLine());
            said += line;
            composed = composed || line.trimmed() == output;
        }
    }
    ASSERT_TRUE(composed) << said.toStdString() << follower.readAllStandardError().toStdString();

    const QStringList copies = WallpaperCopies(folder);
    ASSERT_EQ(copies.size(), 2) << copies.join(QLatin1Char(' ')).toStdString();
    QMap<QString, QString> shown;
    WaitFor(
        [&] {
            shown = sway_->backgroundFiles();
            return copies.contains(QFileInfo(shown.value(second)).fileName()) &&
                   copies.contains(QFileInfo(shown.value(QStringLiteral("HEADLESS-1"))).fileName());
        },
        ShowMs);
    const QImage own(shown.value(second));
    EXPECT_EQ(own.size(), secondSize);
    ::testing::AssertionResult same = ::testing::AssertionFailure();
    WaitFor(
        [&] {
            shot_ = sway_->screenshot(second);
            same = SamePixels(shot_, own);
            return bool(same);
        },
        ShowMs);
    EXPECT_TRUE(same);
    EXPECT_EQ(QImage(shown.value(QStringLiteral("HEADLESS-1"))).size(), FirstOutputSize);
}

}  // namespace
