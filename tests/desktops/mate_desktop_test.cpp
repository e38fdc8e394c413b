// SPDX-License-Identifier: MIT
// MATE's real desktop (caja drawing the background from org.mate.background,
// kept by dconf on the session's own bus) in a private session: the
// wallpaper Quillet sets is the one on screen, in each style, and a new one
// replaces it, also through the window's Save & Close.
#include <gtest/gtest.h>

#include "RealDesktop.h"

namespace {

const QRect Screen(0, 0, 1280, 960);

class MateDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing =
            MissingProgram({{QStringLiteral("caja"), QStringLiteral("caja")},
                            {QStringLiteral("dconf"), QStringLiteral("dconf-cli")},
                            {QStringLiteral("gsettings"), QStringLiteral("libglib2.0-bin")}});
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(session_.failure().isEmpty()) << session_.failure().toStdString();
        session_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("MATE"));
        session_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        session_.start(QStringLiteral("caja"),
                       {QStringLiteral("-n"), QStringLiteral("--force-desktop")});
        ASSERT_TRUE(session_.waitForDesktopWindow(30000)) << session_.log().toStdString();
    }

    QString PictureFilename() const
    {
        const ProgramRun run =
            session_.run(QStringLiteral("gsettings"),
                         {QStringLiteral("get"), QStringLiteral("org.mate.background"),
                          QStringLiteral("picture-filename")});
        return QString::fromUtf8(run.out).trimmed().remove(QLatin1Char('\''));
    }

    DesktopSession session_;
};

TEST_F(MateDesktop, ShowsEachStyleAndEachNewPicture)
{
    const QuilletApply quillet(session_);
    CheckEveryStyle(session_, quillet,
                    {QStringLiteral("mate"),
                     {ShownStyle::Stretch, ShownStyle::Center, ShownStyle::Tile},
                     {Screen},
                     {},
                     [this] { return PictureFilename(); }});
}

TEST_F(MateDesktop, SaveAndCloseInTheWindowSetsTheWallpaper)
{
    const QuilletApply quillet(session_);
    CheckSaveAndClose(session_, quillet, {QStringLiteral("mate"), {}, {Screen}, {}, [this] {
                                              return PictureFilename();
                                          }});
}

}  // namespace
