// SPDX-License-Identifier: MIT
// KDE Plasma on Wayland: the real shell (plasmashell) inside kwin_wayland on
// its virtual backend (no GPU, no seat), with two outputs side by side, in a
// private session. The screen is read through KWin's own screenshot
// interface. The wallpaper Quillet sets is the one on both outputs in each
// style, and Full Screen Display gives each output its own picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include "PlasmaShellSettings.h"
#include "RealDesktop.h"
#include "support/Checks.h"

namespace {

const QList<QRect> Outputs = {QRect(0, 0, 1280, 960), QRect(1280, 0, 1280, 960)};
// The panel along the bottom edge of the first output; the second has none.
const QList<QRect> Panels = {QRect(0, 900, 1280, 60)};
const QString Socket = QStringLiteral("wayland-quillet");

// The activity manager lives in the multiarch library folder.
QString ActivityManager()
{
    for (const QString& folder :
         QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString program = QStringLiteral("/usr/lib/%1/libexec/kactivitymanagerd").arg(folder);
        if (QFileInfo(program).isExecutable()) return program;
    }
    return {};
}

class PlasmaWaylandDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing =
            MissingProgram({{QStringLiteral("kwin_wayland"), QStringLiteral("kwin-wayland")},
                            {QStringLiteral("plasmashell"), QStringLiteral("plasma-workspace")}});
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        const QString activities = ActivityManager();
        if (activities.isEmpty())
            GTEST_SKIP() << "kactivitymanagerd (package kactivitymanagerd) is not installed";
        ASSERT_TRUE(session_.failure().isEmpty()) << session_.failure().toStdString();
        for (const auto& [name, value] :
             {std::pair<const char*, const char*>{"XDG_CURRENT_DESKTOP", "KDE"},
              {"KDE_FULL_SESSION", "true"},
              {"KDE_SESSION_VERSION", "5"},
              {"XDG_SESSION_TYPE", "wayland"},
              {"QT_QPA_PLATFORM", "wayland"},
              {"DISPLAY", ""},
              // Only this test reads the screen; KWin otherwise asks which
              // program is allowed to.
              {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1"}})
            session_.insert(QLatin1String(name), QLatin1String(value));
        // The package gives kwin_wayland a file capability (to raise its
        // limits), which a container refuses to grant at exec: a copy
        // carries none.
        const QString kwin = session_.home() + QStringLiteral("/kwin_wayland");
        ASSERT_TRUE(
            QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), kwin));
        session_.start(
            kwin, {QStringLiteral("--virtual"), QStringLiteral("--width"), QStringLiteral("1280"),
                   QStringLiteral("--height"), QStringLiteral("960"),
                   QStringLiteral("--output-count"), QStringLiteral("2"),
                   QStringLiteral("--socket"), Socket, QStringLiteral("--no-lockscreen")});
        ASSERT_TRUE(session_.waitForBusName(QStringLiteral("org.kde.KWin.ScreenShot2"), 60000))
            << session_.log().toStdString();
        session_.insert(QStringLiteral("WAYLAND_DISPLAY"), Socket);
        // plasmashell gives up at once without its activity manager, which
        // the bus does not start for it here.
        session_.start(activities, {});
        ASSERT_TRUE(session_.waitForBusName(QStringLiteral("org.kde.ActivityManager"), 30000))
            << session_.log().toStdString();
        session_.start(QStringLiteral("plasmashell"), {QStringLiteral("--no-respawn")});
        ASSERT_TRUE(WaitFor(
            [&] {
                return session_
                           .run(QStringLiteral("dbus-send"),
                                {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                 QStringLiteral("--reply-timeout=20000"),
                                 QStringLiteral("--dest=org.kde.plasmashell"),
                                 QStringLiteral("/PlasmaShell"),
                                 QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                                 QStringLiteral("string:desktops();")},
                                30000)
                           .exitCode == 0;
            },
            90000))
            << session_.log().toStdString();
    }

    // The whole workspace, both outputs, as KWin composes it; null when it
    // cannot be read.
    QImage Grab() const
    {
        const QString name = QUuid::createUuid().toString();
        QImage image;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(session_.busAddress(), name);
            int fds[2];
            if (!bus.isConnected() || pipe2(fds, O_CLOEXEC) != 0) return {};
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureWorkspace"));
            call << QVariantMap() << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
            close(fds[1]);
            const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
            call = QDBusMessage();
            QFile pipe;
            pipe.open(fds[0], QIODevice::ReadOnly, QFile::AutoCloseHandle);
            const QByteArray data = pipe.readAll();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return {};
            const QVariantMap results =
                qdbus_cast<QVariantMap>(reply.arguments().constFirst().value<QDBusArgument>());
            const int width = results.value(QStringLiteral("width")).toInt();
            const int height = results.value(QStringLiteral("height")).toInt();
            const int stride = results.value(QStringLiteral("stride")).toInt();
            const auto format =
                static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
            if (width > 0 && height > 0 && data.size() >= qsizetype(stride) * height)
                image = QImage(reinterpret_cast<const uchar*>(data.constData()), width, height,
                               stride, format)
                            .convertToFormat(QImage::Format_RGB32);
        }
        QDBusConnection::disconnectFromBus(name);
        return image;
    }

    QString Setting(const QString& key) const
    {
        return PlasmaShellSetting(session_.configHome(), key);
    }
    QString Image() const { return PlasmaShellImage(session_.configHome()); }

    DesktopSession session_;
};

TEST_F(PlasmaWaylandDesktop, ShowsEachStyleOnBothOutputs)
{
    const RenderAndApply quillet(session_);
    const QList<ShownStyle> styles = {ShownStyle::Stretch, ShownStyle::Center,
                                      ShownStyle::CentredTile};
    for (int i = 0; i < styles.size(); ++i) {
        const ShownStyle style = styles.at(i);
        SCOPED_TRACE(StyleName(style));
        const ProgramRun run = i == 0 ? quillet.apply(i, style)
                                      : quillet.switchTo(i, style, [this] { return Image(); });
        ASSERT_EQ(run.exitCode, 0) << run.err.constData() << "\n" << session_.log().toStdString();
        ASSERT_EQ(quillet.copies().size(), 1);
        EXPECT_EQ(Image(), quillet.copies().value(0));
        ::testing::AssertionResult result = ::testing::AssertionFailure() << "not looked";
        QImage screen;
        WaitFor(
            [&] {
                screen = Grab();
                for (const QRect& output : Outputs) {
                    result = Shows(screen, ShownPicture{quillet.output(), style, output, Panels});
                    if (!result) return false;
                }
                return true;
            },
            20000);
        EXPECT_TRUE(result);
        KeepScreenshot(screen,
                       QStringLiteral("plasma-wayland-%1").arg(QLatin1String(StyleName(style))));
    }
}

// Full Screen Display: a picture composed for each output (Qt's screens on
// Wayland), each output showing its own unscaled.
TEST_F(PlasmaWaylandDesktop, FullScreenGivesEachOutputItsOwnPicture)
{
    const RenderAndApply quillet(session_);
    const ProgramRun run = quillet.applyFullScreen(0);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData() << "\n" << session_.log().toStdString();
    const QStringList copies = quillet.copies();
    ASSERT_EQ(copies.size(), Outputs.size()) << copies.join(QLatin1Char(' ')).toStdString();
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "not looked";
    QImage screen;
    WaitFor(
        [&] {
            screen = Grab();
            for (int i = 0; i < copies.size(); ++i) {
                result = ShowsUnscaled(screen, QImage(copies[i]), Outputs.value(i), Panels);
                if (!result) return false;
            }
            return true;
        },
        20000);
    EXPECT_TRUE(result);
    EXPECT_EQ(Setting(QStringLiteral("FillMode")), QStringLiteral("2"));
    KeepScreenshot(screen, QStringLiteral("fullscreen-plasma-wayland"));
}

}  // namespace
