// SPDX-License-Identifier: MIT
#include "GnomeSession.h"

#include <signal.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include "support/RunProgram.h"
#include "support/SessionProcesses.h"

namespace {

// Runs a headless GNOME Shell on a bus and in folders of its own, and lets a test photograph its
// monitors and read its settings. start() launches the bus, reads the address it prints, hands
// that to the shell, waits for the shell's log to report the start and then opens a named
// connection. Screenshots and overview calls go through that connection, so they need a completed
// start. The bus address is also how leftover processes are found when stopEverythingStarted()
// takes things down, between attempts and at the end.
constexpr int StartMs = 60000;
constexpr int StartAttempts = 2;
// Limits a single D-Bus call, a gsettings run and the wait for the overview to animate away.
constexpr int CallMs = 10000;
// The name serves twice in the property calls: as the bus name they are sent to and as the
// interface that owns OverviewActive.
const QString Shell = QStringLiteral("org.gnome.Shell");

bool Have(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The processes whose environment names `address` as their session bus:
// everything the shell and its bus started (gvfs, the accessibility bus,
// dconf), which outlive both otherwise.
QList<pid_t> ProcessesOfSession(const QString& address)
{
    QList<pid_t> found;
    for (const int pid : ProcessesWith({"DBUS_SESSION_BUS_ADDRESS=" + address.toUtf8()}))
        found << static_cast<pid_t>(pid);
    return found;
}

}  // namespace

QString GnomeSession::MissingPiece()
{
    if (!Have("gnome-shell"))
        return QStringLiteral("gnome-shell is not installed (package gnome-shell)");
    if (!Have("dbus-daemon")) return QStringLiteral("dbus-daemon is not installed (package dbus)");
    if (!Have("gsettings"))
        return QStringLiteral("gsettings is not installed (package libglib2.0-bin)");
    return {};
}

GnomeSession::GnomeSession(const QList<QSize>& monitors)
{
    // GNOME Shell 43 headless now and then stalls half-started (its log
    // ends after the PolicyKit warning); a second start gets through.
    for (int attempt = 0; attempt < StartAttempts && !started_; ++attempt) {
        // A further attempt uses the same folder and the same two QProcess objects, which cannot
        // be started again while they still run.
        if (attempt > 0) stopEverythingStarted();
        started_ = start(monitors);
    }
}

bool GnomeSession::start(const QList<QSize>& monitors)
{
    if (!folder_.isValid()) return false;
    const QDir base(folder_.path());
    for (const char* name : {"home", "runtime", "config", "data", "cache"})
        base.mkpath(QString::fromLatin1(name));
    QFile::setPermissions(base.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The bus first: the services it starts (dconf, gvfs) take its
    // environment, so they keep the settings in the scratch folder.
    bus_.setProcessEnvironment(sessionEnvironment());
    bus_.setStandardErrorFile(base.filePath(QStringLiteral("bus.log")));
    // The address is printed on descriptor 1, the daemon's standard output, so that stream must
    // stay a pipe to bus_ and not go to a file.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
    if (!bus_.waitForStarted(5000)) return false;
    // When no line arrives within ten seconds, readLine() below returns nothing and the empty
    // address makes the attempt fail.
    const QDeadlineTimer busDeadline(10000);
    while (!bus_.canReadLine() && !busDeadline.hasExpired()) bus_.waitForReadyRead(100);
    busAddress_ = QString::fromUtf8(bus_.readLine()).trimmed();
    if (busAddress_.isEmpty()) return false;

    // GNOME Shell asks logind on the system bus wherever systemd keeps
    // seats, and stops when there is no system bus to ask; the session bus
    // stands in, and the questions it cannot answer only print warnings.
    QProcessEnvironment environment = sessionEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress_);
    // Where it stalled, its start-up stopped short of the accessibility
    // registry, which no test needs.
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    shell_.setProcessEnvironment(environment);
    shell_.setWorkingDirectory(base.filePath(QStringLiteral("home")));
    const QString log = base.filePath(QStringLiteral("shell.log"));
    // Opening this one truncates the log at each start, so a second attempt cannot take the first
    // one's start message for its own. The error stream then appends to the same file.
    shell_.setStandardOutputFile(log);
    shell_.setStandardErrorFile(log, QIODevice::Append);
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--wayland"),
                          QStringLiteral("--no-x11")};
    // Each size becomes its own pair of arguments, such as "--virtual-monitor 1280x960".
    for (const QSize& monitor : monitors)
        arguments << QStringLiteral("--virtual-monitor")
                  << QStringLiteral("%1x%2").arg(monitor.width()).arg(monitor.height());
    shell_.start(QStringLiteral("gnome-shell"), arguments);
    if (!shell_.waitForStarted(5000)) return false;

    // Nothing is asked of the shell before it says it has started: its
    // D-Bus interface answers before the parts behind it exist.
    const QDeadlineTimer deadline(StartMs);
    // The shell goes on writing to the log, so each look opens and reads it from the beginning.
    auto hasStarted = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("GNOME Shell started");
    };
    while (!hasStarted()) {
        // A shell that has exited ends the wait at once instead of using up the whole minute.
        if (deadline.hasExpired() || shell_.state() != QProcess::Running) return false;
        QThread::msleep(100);
    }

    // Only the name is stored; the other methods get the same connection back from Qt through it.
    connectionName_ = QUuid::createUuid().toString();
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, connectionName_);
    // The shell takes screenshots only for its own tools: this connection
    // goes by the name of one.
    if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.gnome.Screenshot")))
        return false;
    // Once started it opens its overview.
    while (!overviewActive()) {
        // The deadline is the one used for the log above, so both waits together share StartMs.
        if (deadline.hasExpired() || shell_.state() != QProcess::Running) return false;
        QThread::msleep(100);
    }
    // The session counts as started only once the overview is gone, so that the first screenshot
    // shows the plain desktop.
    return leaveOverview();
}

GnomeSession::~GnomeSession() { stopEverythingStarted(); }

// The order matters: the connection and the shell go first, then the helpers that outlive them,
// and the bus last. It also works on a half-finished start, where the connection name or the
// address may still be empty.
void GnomeSession::stopEverythingStarted()
{
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
    connectionName_.clear();
    StopProgram(shell_, 10000);
    if (!busAddress_.isEmpty()) {
        // The bus daemon is not in this list: it was started before its address was known, so its
        // environment does not carry it, and StopProgram ends it below.
        for (const pid_t pid : ProcessesOfSession(busAddress_)) ::kill(pid, SIGTERM);
        const QDeadlineTimer deadline(3000);
        // The processes are searched for again on each pass, so one started during the shutdown is
        // waited for too. Whatever is left after three seconds gets SIGKILL.
        while (!ProcessesOfSession(busAddress_).isEmpty() && !deadline.hasExpired())
            QThread::msleep(20);
        for (const pid_t pid : ProcessesOfSession(busAddress_)) ::kill(pid, SIGKILL);
    }
    StopProgram(bus_, 2000);
    // Emptied so that another call does not search for processes of a bus that has ended.
    busAddress_.clear();
}

// Built from nothing, with only PATH taken from the test's own environment, so the user's session
// does not leak in. There is no bus address in it because start() needs it for the bus itself; the
// callers add the address afterwards.
QProcessEnvironment GnomeSession::sessionEnvironment() const
{
    const QDir base(folder_.path());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("HOME"), base.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), base.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), base.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), base.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), base.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return environment;
}

QProcessEnvironment GnomeSession::clientEnvironment() const
{
    QProcessEnvironment environment = sessionEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    // Clients look for this socket name under XDG_RUNTIME_DIR, which leads them to the private
    // runtime folder and not to the user's compositor.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    return environment;
}

// A failed call or an empty answer reads as not active; during start() that simply means another
// look.
bool GnomeSession::overviewActive() const
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        Shell, QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << Shell << QStringLiteral("OverviewActive");
    const QDBusMessage reply = QDBusConnection(connectionName_).call(get, QDBus::Block, CallMs);
    // Properties.Get returns its value wrapped in a D-Bus variant, so that wrapper has to come off
    // before the boolean can be read.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool GnomeSession::leaveOverview()
{
    QDBusMessage set = QDBusMessage::createMethodCall(
        Shell, QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Set expects a variant as its third argument; a bare false would be sent as a plain boolean
    // and not match the method's signature.
    set << Shell << QStringLiteral("OverviewActive") << QVariant::fromValue(QDBusVariant(false));
    if (QDBusConnection(connectionName_).call(set, QDBus::Block, CallMs).type() !=
        QDBusMessage::ReplyMessage)
        return false;
    // It stays active while it animates away.
    const QDeadlineTimer deadline(CallMs);
    while (overviewActive()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

QImage GnomeSession::screenshot()
{
    // The counter rises first, so the files are screenshot-1.png, screenshot-2.png and so on, and
    // no two calls share a name.
    const QString path =
        QDir(folder_.path()).filePath(QStringLiteral("screenshot-%1.png").arg(++shots_));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
    // The two flags leave out the mouse pointer and the flash, either of which would change the
    // pixels a test compares.
    call << false << false << path;
    const QDBusMessage reply = QDBusConnection(connectionName_).call(call, QDBus::Block, CallMs);
    // The call can succeed while the screenshot does not: the first value returned says whether it
    // was taken.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !reply.arguments().first().toBool())
        return {};
    QImage shot(path);
    // The constructor above has already read the pixels into memory, so the file is no longer
    // needed.
    QFile::remove(path);
    return shot.convertToFormat(QImage::Format_RGB32);
}

QString GnomeSession::setting(const QString& schema, const QString& key) const
{
    // The client environment points gsettings at the scratch settings store. It prints values in
    // GVariant text form, so a string comes back in its single quotes, as in 'zoom'.
    const ProgramRun run =
        RunProgram(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key},
                   clientEnvironment(), CallMs);
    return QString::fromUtf8(run.out).trimmed();
}

QString GnomeSession::log() const
{
    QString text;
    for (const char* name : {"bus.log", "shell.log"}) {
        QFile file(QDir(folder_.path()).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::ReadOnly)) text += QString::fromLocal8Bit(file.readAll());
    }
    return text;
}
