// SPDX-License-Identifier: MIT
// Cinnamon's real session (cinnamon-session starting the cinnamon shell on
// muffin and its settings daemon's background plugin) in a private session:
// the wallpaper Quillet sets in org.cinnamon.desktop.background is the one
// on screen, in each style, and a new one replaces it, also through the
// window's Save & Close. The background plugin draws only once a session
// manager says the session runs, so the whole session is started, not the
// shell alone.
#include <gtest/gtest.h>

#include <QUrl>

#include "RealDesktop.h"
#include "support/Checks.h"

namespace {

const QRect Screen(0, 0, 1280, 960);
// The panel along the bottom edge, and the notice in the top right corner
// that applets of the full desktop (network, power) found no service here.
const QList<QRect> Covered = {QRect(0, 915, 1280, 45), QRect(800, 0, 480, 260)};

class CinnamonDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = MissingProgram(
            {{QStringLiteral("cinnamon-session"), QStringLiteral("cinnamon-session")},
             {QStringLiteral("cinnamon"), QStringLiteral("cinnamon")},
             {QStringLiteral("csd-background"), QStringLiteral("cinnamon-settings-daemon")},
             {QStringLiteral("gsettings"), QStringLiteral("libglib2.0-bin")}});
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(session_.failure().isEmpty()) << session_.failure().toStdString();
        session_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Cinnamon"));
        session_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        session_.start(QStringLiteral("cinnamon-session"),
                       {QStringLiteral("--session"), QStringLiteral("cinnamon")});
        // The background is drawn once the session manager says the session
        // runs; the shell takes no clicks until it says it runs (state 2,
        // after its start-up animation).
        ASSERT_TRUE(WaitFor(
            [&] {
                return Call(QStringLiteral("org.gnome.SessionManager"),
                            QStringLiteral("/org/gnome/SessionManager"),
                            QStringLiteral("org.gnome.SessionManager.IsSessionRunning")) ==
                           "(true,)" &&
                       Call(QStringLiteral("org.Cinnamon"), QStringLiteral("/org/Cinnamon"),
                            QStringLiteral("org.Cinnamon.GetRunState")) == "(2,)";
            },
            90000))
            << session_.log().toStdString();
    }

    // What a method without arguments answers on the session's bus, as
    // gdbus prints it.
    QByteArray Call(const QString& service, const QString& object, const QString& method) const
    {
        return session_
            .run(QStringLiteral("gdbus"),
                 {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                  service, QStringLiteral("--object-path"), object, QStringLiteral("--method"),
                  method})
            .out.trimmed();
    }

    QString Get(const QString& key) const
    {
        return QString::fromUtf8(session_
                                     .run(QStringLiteral("gsettings"),
                                          {QStringLiteral("get"),
                                           QStringLiteral("org.cinnamon.desktop.background"), key})
                                     .out)
            .trimmed()
            .remove(QLatin1Char('\''));
    }

    // The picture Cinnamon is set to show.
    QString Picture() const
    {
        const QUrl url(Get(QStringLiteral("picture-uri")));
        return url.isLocalFile() ? url.toLocalFile() : url.toString();
    }

    RealDesktop Desktop() const
    {
        return {QStringLiteral("cinnamon"),
                {ShownStyle::Stretch, ShownStyle::Center, ShownStyle::Tile},
                {Screen},
                Covered,
                [this] { return Picture(); }};
    }

    DesktopSession session_;
};

TEST_F(CinnamonDesktop, ShowsEachStyleAndEachNewPicture)
{
    const RenderAndApply quillet(session_);
    CheckEveryStyle(session_, quillet, Desktop());
}

// Cinnamon shows one picture on every monitor: the one composed for the
// largest, zoomed, which on its own monitor is unscaled.
TEST_F(CinnamonDesktop, FullScreenShowsThePictureComposedForTheScreen)
{
    const RenderAndApply quillet(session_);
    CheckFullScreen(session_, quillet, Desktop());
    EXPECT_EQ(Get(QStringLiteral("picture-options")), QStringLiteral("zoom"));
}

TEST_F(CinnamonDesktop, SaveAndCloseInTheWindowSetsTheWallpaper)
{
    const RenderAndApply quillet(session_);
    CheckSaveAndClose(session_, quillet, Desktop());
}

}  // namespace
