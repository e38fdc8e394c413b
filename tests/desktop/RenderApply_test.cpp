// SPDX-License-Identifier: MIT
// quillet-render --apply, as a daily timer runs it: desktop values, then the
// composition, then the wallpaper, here on GNOME's real settings store
// (keyfile backend in a scratch XDG_CONFIG_HOME).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QUrl>

#include "DesktopPeers.h"

namespace {

const QString RenderProgram = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");

// Two folders keep the sides apart: config_ receives the settings store and the recorded desktop
// values, work_ holds the inputs, the output and the wallpaper copies that are counted.
class RenderApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveProgram("gsettings"))
            GTEST_SKIP() << "gsettings (libglib2.0-bin) is not installed";
        // A missing gsettings skips the test, but a missing quillet-render fails it, as it belongs
        // to this build.
        ASSERT_TRUE(QFileInfo(RenderProgram).isExecutable()) << "build quillet-render first";
        WriteBmp(work_.file("picture.bmp"), QImage(64, 48, QImage::Format_RGB32));
        // This 1 is the value the first test follows through: into WallPaperStyle=1 in desktop.ini
        // and on to GNOME's "wallpaper" option.
        WriteAll(work_.file("quillet.INI"), "[Option]\r\nWallStype=1\r\n");
        WriteAll(work_.file("note.txt"), "Edit here...");
    }

    // Get() must read with the same environment that Render() was given, or gsettings would look
    // into a different store.
    QProcessEnvironment Gnome() const
    {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("XDG_CONFIG_HOME", config_.path());
        environment.insert("GSETTINGS_BACKEND", "keyfile");
        environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    ProgramRun Render(const QProcessEnvironment& environment) const
    {
        return RunProgram(
            RenderProgram,
            {"--settings", work_.file("quillet.INI"), "--picture", work_.file("picture.bmp"),
             "--note", work_.file("note.txt"), "--output", work_.file("OutTest.BMP"), "--apply"},
            environment);
    }

    QString Get(const char* key) const
    {
        const ProgramRun run =
            RunProgram("gsettings", {"get", "org.gnome.desktop.background", key}, Gnome());
        // gsettings prints a string value in single quotes; they are removed so that callers
        // compare the bare value.
        return QString::fromUtf8(run.out).trimmed().remove('\'');
    }

    ScratchDir config_;
    ScratchDir work_;
};

TEST_F(RenderApplyTest, RecordsStyleComposesAndSetsTheWallpaper)
{
    const ProgramRun run = Render(Gnome());
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(LastLine(run.out), work_.file("OutTest.BMP"));
    EXPECT_EQ(
        ReadAll(config_.file("quillet/desktop.ini")),
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\nTileWallPaper=0\r\nWallPaperStyle=1\r\n");
    EXPECT_EQ(Get("picture-options"), "wallpaper");
    const QStringList copies = WallpaperCopies(work_.path());
    ASSERT_EQ(copies.size(), 1);
    // GNOME is pointed at the copy, not at OutTest.BMP itself, and that copy is the only one in
    // the folder.
    EXPECT_EQ(QUrl(Get("picture-uri")).toLocalFile(), work_.file(copies.at(0)));
}

TEST_F(RenderApplyTest, NoDesktopFailsAfterWritingValuesAndPicture)
{
    QProcessEnvironment nowhere = Gnome();
    // Everything else stays as in the successful run, so the failure comes from desktop detection
    // alone.
    nowhere.remove("XDG_CURRENT_DESKTOP");
    const ProgramRun run = Render(nowhere);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        LastLine(run.err),
        "Could not set the desktop wallpaper (no supported desktop found); the picture is at " +
            work_.file("OutTest.BMP"));
    // Values and picture are written before the wallpaper step fails and stay in place; the error
    // message refers the user to this very file.
    EXPECT_TRUE(QFileInfo::exists(work_.file("OutTest.BMP")));
    EXPECT_TRUE(QFileInfo::exists(config_.file("quillet/desktop.ini")));
}

}  // namespace
