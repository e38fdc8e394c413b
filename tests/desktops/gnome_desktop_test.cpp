// SPDX-License-Identifier: MIT
// Quillet's Save & Close on a real GNOME Shell: quillet-render --apply
// inside the session, then what the shell's own screenshot shows, and what
// its settings store holds. QUILLET_DESKTOP_SHOTS names a folder to keep the
// screenshots in.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "GnomeSession.h"
#include "SaveAndClose.h"
#include "WallpaperOnScreen.h"
#include "support/Checks.h"
#include "support/QtPrinters.h"

namespace {

constexpr QSize MonitorSize(1280, 800);
// The shell loads a new background and fades it in.
constexpr int ShowMs = 15000;
const QString Background = QStringLiteral("org.gnome.desktop.background");

// The string value `gsettings get` printed, without its quotes.
QString Unquoted(const QString& value)
{
    return value.size() >= 2 && value.startsWith('\'') && value.endsWith('\'')
               ? value.mid(1, value.size() - 2)
               : value;
}

class GnomeDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = GnomeSession::MissingPiece();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(work_.isValid());
        gnome_ = std::make_unique<GnomeSession>(Monitors());
        ASSERT_TRUE(gnome_->started()) << gnome_->log().toStdString();
        folder_ = QDir(work_.path()).filePath(QStringLiteral("quillet"));
        ASSERT_TRUE(QDir().mkpath(folder_));
    }

    // The monitors the shell starts with.
    virtual QList<QSize> Monitors() const { return {MonitorSize}; }

    SaveResult Apply(int style, int variant) const
    {
        return SaveAndClose(folder_, style, variant, gnome_->clientEnvironment());
    }

    // Waits until the monitor at `area` of the screen shows the known picture
    // `variant` in `style`; on failure, what still differs.
    ::testing::AssertionResult ScreenShows(int style, int variant,
                                           QRect area = QRect(QPoint(0, 0), MonitorSize))
    {
        const QImage composed = ComposedWallpaper(folder_);
        // The shell keeps its top bar over the background, and, for a
        // session of root's, a banner below it that stays while nobody uses
        // the session. What the picture leaves bare it shows black.
        ScreenAround around;
        if (area.topLeft() == QPoint(0, 0))
            around.covered = {QRect(0, 0, MonitorSize.width(), TopBarHeight),
                              QRect(MonitorSize.width() / 2 - 270, 0, 540, 130)};
        QStringList mismatches;
        WaitFor(
            [&] {
                // The shell opens its overview once it has started up, a
                // moment after it answers.
                gnome_->leaveOverview();
                shot_ = gnome_->screenshot().copy(area);
                // mutter tiles at a scale and origin of its own.
                mismatches = style == 1 ? TiledPictureMismatches(shot_, variant, around)
                                        : KnownPictureMismatches(shot_, style, variant, composed,
                                                                 NoteSheetOnWallpaper(), around);
                return mismatches.isEmpty();
            },
            ShowMs);
        if (mismatches.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the screen does not show it:\n"
                                             << mismatches.join(QLatin1Char('\n')).toStdString();
    }

    // The copy the settings store names, as a path.
    QString ShownCopy() const
    {
        return QUrl(Unquoted(gnome_->setting(Background, "picture-uri"))).toLocalFile();
    }

    static constexpr int TopBarHeight = 40;
    QTemporaryDir work_;
    std::unique_ptr<GnomeSession> gnome_;
    QString folder_;
    QImage shot_;
};

TEST_F(GnomeDesktop, ShowsTheWallpaperInEachStyle)
{
    const char* options[] = {"'centered'", "'wallpaper'", "'stretched'"};
    for (const auto& style : DisplayStyles) {
        SCOPED_TRACE(style.name);
        const SaveResult run = Apply(style.index, 0);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(ScreenShows(style.index, 0));
        KeepScreenshot(shot_, QStringLiteral("gnome-%1").arg(QLatin1String(style.name)));
        const QStringList copies = WallpaperCopies(folder_);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(ShownCopy(), QDir(folder_).filePath(copies.first()));
        EXPECT_EQ(gnome_->setting(Background, "picture-options"),
                  QString::fromLatin1(options[style.index]));
    }
}

TEST_F(GnomeDesktop, ANewPictureReplacesTheShownOneAndItsCopy)
{
    ASSERT_EQ(Apply(2, 0).exitCode, 0);
    EXPECT_TRUE(ScreenShows(2, 0));
    const QStringList first = WallpaperCopies(folder_);
    ASSERT_EQ(first.size(), 1);

    const SaveResult second = Apply(2, 1);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(ScreenShows(2, 1));
    const QStringList shown = WallpaperCopies(folder_);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown, first);
    EXPECT_EQ(ShownCopy(), QDir(folder_).filePath(shown.first()));
    EXPECT_EQ(Unquoted(gnome_->setting(Background, "picture-uri-dark")),
              Unquoted(gnome_->setting(Background, "picture-uri")));
}

// GNOME has one background for every monitor: in Full Screen Display the
// picture composed for the largest, zoomed to fill each; on a single
// monitor that is its own picture, unscaled.
TEST_F(GnomeDesktop, FullScreenShowsThePictureComposedForTheMonitor)
{
    const SaveResult run = Apply(3, 0);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList copies = WallpaperCopies(folder_);
    ASSERT_EQ(copies.size(), 1) << copies.join(QLatin1Char(' ')).toStdString();
    const QString copy = QDir(folder_).filePath(copies.first());
    EXPECT_TRUE(copy.endsWith(QStringLiteral("-screen0.png"))) << copy.toStdString();
    EXPECT_EQ(ShownCopy(), copy);
    EXPECT_EQ(gnome_->setting(Background, "picture-options"), QStringLiteral("'zoom'"));
    const QImage own(copy);
    EXPECT_EQ(own.size(), MonitorSize);
    ScreenAround around;
    around.covered = {QRect(0, 0, MonitorSize.width(), TopBarHeight),
                      QRect(MonitorSize.width() / 2 - 270, 0, 540, 130)};
    QStringList mismatches;
    WaitFor(
        [&] {
            gnome_->leaveOverview();
            shot_ = gnome_->screenshot();
            mismatches = UnscaledPictureMismatches(shot_, own, around);
            return mismatches.isEmpty();
        },
        ShowMs);
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(QLatin1Char('\n')).toStdString();
    KeepScreenshot(shot_, QStringLiteral("fullscreen-gnome"));
}

// mutter draws the background on each monitor by itself, in the one style.
class GnomeTwoMonitors : public GnomeDesktop {
protected:
    QList<QSize> Monitors() const override { return {MonitorSize, SecondSize}; }

    static constexpr QSize SecondSize{800, 600};
};

TEST_F(GnomeTwoMonitors, EveryMonitorShowsIt)
{
    for (const int style : {0, 2}) {
        SCOPED_TRACE(style);
        const SaveResult run = Apply(style, style == 0 ? 0 : 1);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(ScreenShows(style, style == 0 ? 0 : 1));
        EXPECT_TRUE(ScreenShows(style, style == 0 ? 0 : 1,
                                QRect(QPoint(MonitorSize.width(), 0), SecondSize)));
        KeepScreenshot(shot_, QStringLiteral("gnome-second-monitor-%1").arg(style));
    }
}

}  // namespace
