// SPDX-License-Identifier: MIT
// GNOME, Cinnamon and MATE keep the wallpaper in GSettings. These tests run
// the real GIO settings store with its keyfile backend in a scratch
// XDG_CONFIG_HOME, one quillet-render --apply per apply (GIO picks its store
// once per process), and read the keys back with the gsettings program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <ostream>

#include "DesktopPeers.h"

namespace {

const QString RenderProgram = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");

struct GSettingsDesktop {
    const char* name;
    const char* currentDesktop;
    const char* schema;
    const char* pictureKey;
    // True where the picture key holds a file URI, false where it holds a plain path.
    bool takesUri;
    // True where the schema also has picture-uri-dark, which must always name the same picture as
    // the main key.
    bool hasDarkKey;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const GSettingsDesktop& c, std::ostream* out) { *out << c.name; }

class GSettingsWallpaperTest : public ::testing::TestWithParam<GSettingsDesktop> {
protected:
    // Skipping or failing here also keeps the test body from running. The gsettings program is
    // checked first because the schema check runs it: list-keys ends with an error for a schema
    // that is not installed.
    void SetUp() override
    {
        if (!HaveProgram("gsettings"))
            GTEST_SKIP() << "gsettings (libglib2.0-bin) is not installed";
        if (RunProgram("gsettings", {"list-keys", GetParam().schema}, Environment()).exitCode != 0)
            GTEST_SKIP() << GetParam().schema << " is not installed";
        ASSERT_TRUE(QFileInfo(RenderProgram).isExecutable()) << "build quillet-render first";
        picture_ = WriteOutputPicture(work_.path());
        WriteAll(work_.file("note.txt"), "Edit here...");
        // The source picture is called OutTest.BMP too, so the output needs a folder of its own or
        // the save would overwrite its input. It also keeps pictures_ free of everything but what
        // a save writes.
        output_ = pictures_.file("OutTest.BMP");
    }

    // Shared by the saves and by the gsettings reads: both must use the same keyfile store under
    // config_, or Get would not see what Apply stored.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = BareEnvironment();
        environment.insert("XDG_CONFIG_HOME", config_.path());
        environment.insert("GSETTINGS_BACKEND", "keyfile");
        environment.insert("XDG_CURRENT_DESKTOP", GetParam().currentDesktop);
        return environment;
    }

    // Composes the output in display style `style` (-1: none) and sets it.
    ProgramRun Apply(int style, const QProcessEnvironment& environment,
                     const QStringList& more = {}) const
    {
        // Written afresh for each call, so successive saves in one test can use different styles.
        WriteAll(work_.file("quillet.INI"),
                 QStringLiteral("[Option]\r\nWallStype=%1\r\n").arg(style).toUtf8());
        QProcessEnvironment offscreen = environment;
        // Lets the program run without a display, since the bare environment has neither DISPLAY
        // nor WAYLAND_DISPLAY.
        offscreen.insert("QT_QPA_PLATFORM", "offscreen");
        return RunProgram(
            RenderProgram,
            QStringList{"--settings", work_.file("quillet.INI"), "--picture", picture_, "--note",
                        work_.file("note.txt"), "--output", output_, "--apply"} +
                more,
            offscreen);
    }

    // Reads through the ordinary Environment(), whatever environment the save itself was given.
    QString Get(const char* key) const
    {
        const ProgramRun run =
            RunProgram("gsettings", {"get", GetParam().schema, key}, Environment());
        QString value = QString::fromUtf8(run.out).trimmed();
        // gsettings prints strings in single quotes, so 'zoom' comes back as six characters and is
        // cut to the four inside. Values without quotes are returned as they are.
        if (value.startsWith('\'') && value.endsWith('\'')) value = value.mid(1, value.size() - 2);
        return value;
    }

    // The copy the desktop was handed, from the stored picture key.
    QString HandedPath() const
    {
        const QString picture = Get(GetParam().pictureKey);
        return GetParam().takesUri ? QUrl(picture).toLocalFile() : picture;
    }

    ScratchDir config_;
    ScratchDir work_;
    ScratchDir pictures_;
    QString picture_;
    QString output_;
};

TEST_P(GSettingsWallpaperTest, StoresPictureAndStyleAndRefreshesTheName)
{
    const GSettingsDesktop& desktop = GetParam();
    // The steps share one store and run in this order, so each must replace what the one before
    // left. Style -1 comes straight after 0, and the options key is expected to read "centered"
    // after both.
    const struct {
        int style;
        const char* options;
    } steps[] = {{2, "stretched"}, {1, "wallpaper"}, {0, "centered"}, {-1, "centered"}};
    QStringList handed;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.style);
        const ProgramRun run = Apply(step.style, Environment());
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();

        const QString copy = HandedPath();
        EXPECT_TRUE(QFileInfo(copy).isAbsolute());
        EXPECT_EQ(QFileInfo(copy).absolutePath(), pictures_.path());
        EXPECT_FALSE(handed.contains(copy)) << "every apply hands a new name";
        handed << copy;
        if (desktop.takesUri) {
            // The URI must be stored fully encoded, with a space in the path as %20 for instance.
            // Comparing the raw key catches this, where HandedPath would decode it.
            EXPECT_EQ(Get(desktop.pictureKey),
                      QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded));
        }
        if (desktop.hasDarkKey) {
            EXPECT_EQ(Get("picture-uri-dark"), Get(desktop.pictureKey));
        }
        EXPECT_EQ(Get("picture-options"), step.options);

        EXPECT_EQ(WallpaperCopies(pictures_.path()), QStringList{QFileInfo(copy).fileName()})
            << "only the copy in use remains";
        const QImage png(copy, "PNG");
        // The PNG and the BMP may load in different pixel formats, and QImage treats images of
        // different formats as unequal. Converting both leaves only the pixels to compare.
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
                  QImage(output_).convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_TRUE(QFileInfo::exists(output_)) << "OutTest.BMP stays";
}

// Full Screen Display on a desktop that shows one picture everywhere: one
// monitor's picture is composed, and the desktop zooms it.
TEST_P(GSettingsWallpaperTest, FullScreenGetsTheMonitorsPictureZoomed)
{
    const GSettingsDesktop& desktop = GetParam();
    QStringList handed;
    // The second run is the one that proves something about names: it must hand over a different
    // one and remove the first run's copy.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Gives the monitor's size directly, as no window system is there to ask. The picture is
        // composed at exactly that size, 160x90, and not at the source's 80x60.
        const ProgramRun apply = Apply(3, Environment(), {"--screen", "160x90"});
        ASSERT_EQ(apply.exitCode, 0) << apply.err.constData();

        const QString copy = HandedPath();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), pictures_.path());
        EXPECT_TRUE(QFileInfo(copy).fileName().endsWith("-screen0.png")) << copy.toStdString();
        EXPECT_EQ(QImage(copy).size(), QSize(160, 90));
        EXPECT_FALSE(handed.contains(copy)) << "every apply hands a new name";
        handed << copy;
        EXPECT_FALSE(QFileInfo::exists(pictures_.file("OutTest-screen0.png")))
            << "moved to the fresh name";
        EXPECT_EQ(WallpaperCopies(pictures_.path()), QStringList{QFileInfo(copy).fileName()});
        EXPECT_EQ(Get("picture-options"), "zoom");
        if (desktop.hasDarkKey) {
            EXPECT_EQ(Get("picture-uri-dark"), Get(desktop.pictureKey));
        }
    }
}

TEST_P(GSettingsWallpaperTest, MissingSchemaOrStoreIsAnErrorNotACrash)
{
    QProcessEnvironment noSchemas = Environment();
    // GIO looks for compiled schemas below the folders in XDG_DATA_DIRS; pointing it at one that
    // does not exist hides every installed schema.
    noSchemas.insert("XDG_DATA_DIRS", config_.file("nothing-here"));
    QProcessEnvironment memoryStore = Environment();
    // The memory backend keeps values only within the process, so a picture stored there would be
    // gone when the program ends. It has to be reported as having no store.
    memoryStore.insert("GSETTINGS_BACKEND", "memory");
    // dconf takes the write, then drops it when its service cannot be reached.
    QProcessEnvironment dconfWithoutBus = Environment();
    dconfWithoutBus.insert("GSETTINGS_BACKEND", "dconf");
    // No socket exists at this path, so the connection to the bus fails and the write is lost. The
    // save can notice this only by checking the stored value afterwards.
    dconfWithoutBus.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + config_.file("no-bus"));
    bool haveDconf = false;  // dconf-gsettings-backend, in the multiarch folder
    // The folder's name depends on the architecture, x86_64-linux-gnu for example, so each one is
    // tried. Without this module GIO would pick another backend and the expected message would not
    // appear, so that row is left out.
    for (const QString& folder : QDir("/usr/lib").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        haveDconf |= QFileInfo::exists("/usr/lib/" + folder + "/gio/modules/libdconfsettings.so");
    const struct {
        QProcessEnvironment environment;
        QString cause;
        bool runs;
    } cases[] = {
        {noSchemas,
         QStringLiteral("the settings schema %1 is not installed").arg(GetParam().schema), true},
        {memoryStore, "no settings store is installed (dconf)", true},
        {dconfWithoutBus, "the settings store did not keep the picture", haveDconf},
    };
    for (const auto& c : cases) {
        if (!c.runs) continue;
        const ProgramRun run = Apply(2, c.environment);
        EXPECT_EQ(run.exitCode, 1);
        // Only the last line is compared, because libraries may print warnings before the
        // program's own message.
        EXPECT_EQ(LastLine(run.err), "Could not set the desktop wallpaper (" + c.cause +
                                         "); the picture is at " + output_);
        // Each failed save must clean up its copy; with none succeeding, the folder stays free of
        // copies throughout.
        EXPECT_TRUE(WallpaperCopies(pictures_.path()).isEmpty());
    }
}

// Runs every test above once per desktop. Only GNOME has the dark key, and MATE stores a plain
// path under picture-filename. The lambda's result becomes part of the test's name, so each name
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Desktops, GSettingsWallpaperTest,
    ::testing::Values(GSettingsDesktop{"Gnome", "ubuntu:GNOME", "org.gnome.desktop.background",
                                       "picture-uri", true, true},
                      GSettingsDesktop{"Cinnamon", "X-Cinnamon", "org.cinnamon.desktop.background",
                                       "picture-uri", true, false},
                      GSettingsDesktop{"Mate", "MATE", "org.mate.background", "picture-filename",
                                       false, false}),
    [](const ::testing::TestParamInfo<GSettingsDesktop>& row) { return row.param.name; });

}  // namespace
