// SPDX-License-Identifier: MIT
#include "app/follow/RunFollower.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/common/DisplayPlatform.h"
#include "app/follow/Follower.h"
#include "app/follow/MidnightTimer.h"
#include "app/follow/MonitorWatch.h"
#include "app/instance/InstanceDirectory.h"
#include "app/instance/InstanceLock.h"
#include "compose/ComposeWallpaper.h"
#include "desktop/DesktopFailure.h"
#include "desktop/DesktopMonitors.h"
#include "desktop/FollowerAutostart.h"
#include "desktop/PixelsPerInch.h"
#include "persist/NoteFile.h"
#include "util/ConsoleLine.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

// Larger files are not Quillet's; reading stops there.
constexpr qint64 LargestFollowedFile = 16 * 1024 * 1024;

struct FollowedFiles {
    QString settings;
    QString note;
    QString output;
};

FollowedFiles FilesOf(const RenderOptions& options)
{
    const bool allGiven = !options.settingsPath.isEmpty() && !options.notePath.isEmpty() &&
                          !options.outputPath.isEmpty();
    const QString appPath = allGiven ? QString() : GetAppPath();
    const auto absolute = [](const QString& path) { return QFileInfo(path).absoluteFilePath(); };
    return {absolute(!options.settingsPath.isEmpty()
                         ? options.settingsPath
                         : SettingsPathFor(appPath, QStringLiteral("quillet"))),
            absolute(!options.notePath.isEmpty() ? options.notePath : appPath + NoteFileName),
            absolute(!options.outputPath.isEmpty() ? options.outputPath : OutputPathFor(appPath))};
}

QByteArray FilesDigest(const FollowedFiles& files)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& path : {files.settings, files.note}) {
        QFile file(path);
        const QByteArray bytes =
            file.open(QIODevice::ReadOnly) ? file.read(LargestFollowedFile) : QByteArray();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result();
}

// What a composition would see of the monitors: their names, places and
// scales, and on X11 the density (Xft.dpi) the note is drawn at.
QByteArray MonitorsDigest(const QProcessEnvironment& session, SessionDisplay display)
{
    QByteArray digest;
    for (const Monitor& monitor : DesktopMonitors(session)) {
        const QRect& g = monitor.geometry;
        digest += QStringLiteral("%1 %2,%3 %4x%5 @%6\n")
                      .arg(monitor.name)
                      .arg(g.x())
                      .arg(g.y())
                      .arg(g.width())
                      .arg(g.height())
                      .arg(monitor.scale)
                      .toUtf8();
    }
    if (display == SessionDisplay::X11) {
        try {
            digest += "Xft.dpi " +
                      QByteArray::number(
                          XftPixelsPerInch(session.value(QStringLiteral("DISPLAY"))).value_or(0));
        } catch (const DesktopFailure&) {
            // The display is going; its watch ends the follower.
        }
    }
    return digest;
}

// The window holds its lock for its whole life, a crash ending it too. A
// lock file that cannot be opened keeps every window from starting, so no
// window is open then.
bool WindowOpen(const QString& instances)
{
    bool held = false;
    if (const auto error =
            CaughtError([&] { held = InstanceLock::IsHeld(instances, WindowLockName); }))
        PrintLine(stderr, QStringLiteral("quillet-render: %1").arg(*error));
    return held;
}

// Runs this program again with --apply in the session's own environment, so
// it starts on the session's platform at its density, as the window does.
void ComposeWithRender(const QString& program, const QProcessEnvironment& session,
                       const RenderOptions& options, const QDate& date)
{
    QStringList arguments = {QStringLiteral("--apply"), QStringLiteral("--date"),
                             date.toString(Qt::ISODate)};
    const std::pair<const char*, QString> passed[] = {{"--settings", options.settingsPath},
                                                      {"--note", options.notePath},
                                                      {"--picture", options.picturePath},
                                                      {"--output", options.outputPath}};
    for (const auto& [name, value] : passed)
        if (!value.isEmpty()) arguments << QLatin1String(name) << value;
    QProcess render;
    render.setProcessEnvironment(session);
    render.setProcessChannelMode(QProcess::ForwardedChannels);
    std::fflush(nullptr);
    render.start(program, arguments);
    if (!render.waitForStarted(-1)) {
        PrintLine(stderr, QStringLiteral("quillet-render: cannot run %1: %2")
                              .arg(render.program(), render.errorString()));
        return;
    }
    render.waitForFinished(-1);
}

// Ends the follower when its autostart entry, there before, is removed:
// "Keep Date Current" was turned off.
class EntryWatch : public QObject {
public:
    EntryWatch(const QString& entryPath, QObject* parent) : QObject(parent), path_(entryPath)
    {
        const QString folder = QFileInfo(entryPath).path();
        QDir().mkpath(folder);
        watcher_.addPath(folder);
        seen_ = QFileInfo::exists(path_);
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
            const bool there = QFileInfo::exists(path_);
            if (seen_ && !there) {
                PrintLine(stdout, QStringLiteral("quillet-render: Keep Date Current was turned "
                                                 "off; the follower ends"));
                QCoreApplication::quit();
            }
            seen_ = seen_ || there;
        });
    }

private:
    QString path_;
    QFileSystemWatcher watcher_;
    bool seen_ = false;
};

std::unique_ptr<QCoreApplication> StartFollowerApplication(int& argc, char** argv,
                                                           SessionDisplay display)
{
    // Only Qt's own Wayland platform tells a Wayland desktop's screens; the
    // others need no platform at all, which keeps the follower small.
    if (display != SessionDisplay::Wayland) return std::make_unique<QCoreApplication>(argc, argv);
    return StartApplication<QGuiApplication>(
        argc, argv,
        QStringLiteral("quillet-render: cannot follow the session: %1")
            .arg(NoSessionPlatformStarted()));
}

}  // namespace

int RunFollower(int& argc, char** argv, const RenderOptions& options)
{
    const QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    const SessionDisplay display = SessionDisplayOf(session);
    const auto app = StartFollowerApplication(argc, argv, display);
    // Taken now: an update that replaces the program file while the follower
    // runs leaves this process's own file deleted, and the path names the
    // new one.
    const QString program = QCoreApplication::applicationFilePath();

    const QString instances = InstanceDirectory();
    const std::optional<InstanceLock> lock =
        InstanceLock::TryTake(instances, QStringLiteral("follower"));
    if (!lock) {
        PrintLine(stdout, QStringLiteral("quillet-render: a follower already runs"));
        return 0;
    }
    const FollowedFiles files = FilesOf(options);
    const std::unique_ptr<MonitorWatch> monitors = WatchMonitors(display, session);
    const MidnightTimer midnight;

    Follower follower(FollowerWorld{
        [] { return QDate::currentDate(); },
        [&session, display] { return MonitorsDigest(session, display); },
        [&files] { return FilesDigest(files); }, [&instances] { return WindowOpen(instances); },
        [&files] { return QFileInfo(files.output).lastModified(); },
        [&program, &session, &options](const QDate& date) {
            ComposeWithRender(program, session, options, date);
        }});

    QObject::connect(&midnight, &MidnightTimer::dateMayHaveChanged, &follower,
                     &Follower::dateMayHaveChanged);
    QObject::connect(monitors.get(), &MonitorWatch::monitorsMayHaveChanged, &follower,
                     &Follower::monitorsMayHaveChanged);
    QObject::connect(monitors.get(), &MonitorWatch::sessionEnded, app.get(), [] {
        PrintLine(stdout, QStringLiteral("quillet-render: the session has ended"));
        QCoreApplication::quit();
    });

    // The folders, not only the files: a file replaced in one step is a
    // new file, which a watch on the old one would miss.
    QFileSystemWatcher fileWatch;
    for (const QString& path : {files.settings, files.note}) {
        fileWatch.addPath(QFileInfo(path).path());
        if (QFileInfo::exists(path)) fileWatch.addPath(path);
    }
    QObject::connect(&fileWatch, &QFileSystemWatcher::directoryChanged, &follower,
                     &Follower::filesMayHaveChanged);
    QObject::connect(&fileWatch, &QFileSystemWatcher::fileChanged, &follower,
                     &Follower::filesMayHaveChanged);

    // A window opening adds its socket here; its close is found by looking.
    QFileSystemWatcher windowWatch({instances});
    QObject::connect(&windowWatch, &QFileSystemWatcher::directoryChanged, &follower,
                     &Follower::windowMayHaveChanged);

    const EntryWatch entry(FollowerAutostart().entryPath(), nullptr);

    follower.start();
    return QCoreApplication::exec();
}
