// SPDX-License-Identifier: MIT
#include "app/follow/RunFollower.h"

#include <QCoreApplication>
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
#include "app/follow/DesktopShowsOutput.h"
#include "app/follow/FollowedFiles.h"
#include "app/follow/Follower.h"
#include "app/follow/MidnightTimer.h"
#include "app/follow/MonitorWatch.h"
#include "app/instance/InstanceDirectory.h"
#include "app/instance/InstanceLock.h"
#include "desktop/DesktopFailure.h"
#include "desktop/DesktopMonitors.h"
#include "desktop/FollowerAutostart.h"
#include "desktop/PixelsPerInch.h"
#include "persist/FollowerLog.h"
#include "util/ConsoleLine.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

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
// Throws QuilletError with what it said when it failed.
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
    render.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    std::fflush(nullptr);
    render.start(program, arguments);
    if (!render.waitForStarted(-1))
        throw QuilletError(
            QStringLiteral("Cannot run %1: %2").arg(render.program(), render.errorString()));
    render.waitForFinished(-1);
    const QString said = QString::fromLocal8Bit(render.readAllStandardError()).trimmed();
    if (render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0)
        throw QuilletError(
            !said.isEmpty()
                ? said
                : QStringLiteral("%1 --apply ended with %2").arg(program).arg(render.exitCode()));
    if (!said.isEmpty()) PrintLine(stderr, said);
}

// The waits a test sets, as "monitor settle,file settle,window poll,retry,…"
// in milliseconds; the follower's own otherwise.
FollowerWaits WaitsOf(const QProcessEnvironment& session)
{
    FollowerWaits waits;
    const QStringList given =
        session.value(QStringLiteral("QUILLET_TEST_FOLLOWER_WAITS")).split(QLatin1Char(','));
    QList<int> numbers;
    for (const QString& one : given) {
        bool ok = false;
        const int ms = one.toInt(&ok);
        if (!ok || ms < 0) return waits;
        numbers << ms;
    }
    if (numbers.size() < 4) return waits;
    waits.monitorSettle = numbers[0];
    waits.fileSettle = numbers[1];
    waits.windowPoll = numbers[2];
    waits.retries = numbers.mid(3);
    return waits;
}

// Watches the followed files' folders and the files themselves: a folder
// tells of a file replaced, renamed onto or deleted, the file of a write in
// place. A file's watch ends with the file it was set on, so every event
// sets them again on the files there now.
class FilesWatch : public QObject {
public:
    FilesWatch(const FollowedFiles& files, Follower& follower) : files_(files)
    {
        rearm();
        const auto changed = [this, &follower] {
            rearm();
            follower.filesMayHaveChanged();
        };
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
        connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    }

private:
    void rearm()
    {
        const QStringList folders = files_.folders();
        for (const QString& folder : watcher_.directories())
            if (!folders.contains(folder)) watcher_.removePath(folder);
        for (const QString& folder : folders)
            if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir())
                watcher_.addPath(folder);
        // Set again even where the path is still listed: a watch on a file
        // renamed over stays on the old one, which nothing writes any more.
        if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
        for (const QString& path : files_.paths())
            if (QFileInfo(path).isFile()) watcher_.addPath(path);
    }

    const FollowedFiles& files_;
    QFileSystemWatcher watcher_;
};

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
    const FollowedFiles files = FollowedFiles::Of(options);
    const std::unique_ptr<MonitorWatch> monitors = WatchMonitors(display, session);
    const MidnightTimer midnight;
    const FollowerLog log;
    const auto logged = [&log](const auto& write) {
        if (const auto error = CaughtError(write))
            PrintLine(stderr, QStringLiteral("quillet-render: %1").arg(*error));
    };

    Follower follower(
        FollowerWorld{
            [] { return QDate::currentDate(); },
            [&session, display] { return MonitorsDigest(session, display); },
            [&files] { return FilesDigest(files); }, [&instances] { return WindowOpen(instances); },
            [&files] { return QFileInfo(files.output).lastModified(); },
            [&session, &files] { return DesktopShowsOutput(session, files.output); },
            [&program, &session, &options, &files](const QDate& date) {
                RequireRegularFiles(files);
                // Checked at each redraw: the folder may have been opened since.
                RequireTrustedFollower(program);
                ComposeWithRender(program, session, options, date);
            },
            [&log, &logged](const QString& text) {
                PrintLine(stderr, QStringLiteral("quillet-render: %1").arg(text));
                logged([&] { log.failed(QDateTime::currentDateTime(), text); });
            },
            [&log, &logged] { logged([&] { log.recovered(QDateTime::currentDateTime()); }); }},
        WaitsOf(session));

    QObject::connect(&midnight, &MidnightTimer::dateMayHaveChanged, &follower,
                     &Follower::dateMayHaveChanged);
    QObject::connect(monitors.get(), &MonitorWatch::monitorsMayHaveChanged, &follower,
                     &Follower::monitorsMayHaveChanged);
    QObject::connect(monitors.get(), &MonitorWatch::sessionEnded, app.get(), [] {
        PrintLine(stdout, QStringLiteral("quillet-render: the session has ended"));
        QCoreApplication::quit();
    });

    const FilesWatch fileWatch(files, follower);

    // A window opening adds its socket here; its close is found by looking.
    QFileSystemWatcher windowWatch({instances});
    QObject::connect(&windowWatch, &QFileSystemWatcher::directoryChanged, &follower,
                     &Follower::windowMayHaveChanged);

    const EntryWatch entry(FollowerAutostart().entryPath(), nullptr);

    follower.start();
    return QCoreApplication::exec();
}
