// SPDX-License-Identifier: MIT
#include "DesktopSession.h"

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/Checks.h"
#include "support/SessionProcesses.h"

namespace {

// What every program of the session gets besides its folders: no
// accessibility bus, no virtual file systems or portals mounted under the
// runtime folder, and no desktop named until the test names one.
void AddQuietDefaults(QProcessEnvironment& environment)
{
    // The environment passed in is a copy of the one the test itself runs in, so these names would
    // otherwise point programs at the developer's own desktop. A tool that finds WAYLAND_DISPLAY
    // or SWAYSOCK, for instance, could talk to the real compositor instead of the private X
    // server.
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP", "WAYLAND_DISPLAY",
          "SWAYSOCK", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID",
          "GSETTINGS_BACKEND", "SESSION_MANAGER", "QT_QPA_PLATFORM", "DBUS_STARTER_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    environment.insert(QStringLiteral("GVFS_DISABLE_FUSE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GTK_USE_PORTAL"), QStringLiteral("0"));
}

// Reads the state letter from /proc; a pid whose entry cannot be opened counts as ended.
bool Alive(int pid)
{
    // A zombie has ended; its parent reaps it.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = status.readAll();
    // The program name stands in parentheses and may itself hold spaces or a ')', so the last one
    // is taken. In "42 (a) b) Z 1" the state letter follows two places after it, hence close + 2.
    const int close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

// The replies of xcb are allocated with malloc, so a unique_ptr must hand them to free() and not
// to delete.
struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};

// The 0 asks the server to create the atom when nobody has used the name yet, so XCB_ATOM_NONE
// comes back only when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether a mapped child of the root says it is the desktop and covers the
// screen.
bool DesktopWindowShown(const QString& display)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect returns an object even when connecting failed, and that one must be released
    // too, so the closer is set up before the error check.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(connection,
                                                                              xcb_disconnect);
    if (xcb_connection_has_error(connection)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t type = Atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = Atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    // Only direct children of the root are listed, and each one is then asked for its state, its
    // size and its type, the cheap refusals first.
    const std::unique_ptr<xcb_query_tree_reply_t, Free> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, Free> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        // A window may be destroyed after the tree was read. Its reply is then null, and the
        // search goes on with the next child.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const std::unique_ptr<xcb_get_geometry_reply_t, Free> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr));
        // A larger window passes as well, and its position is not looked at. On a 1280x960 screen
        // one of 1280x936 is passed over.
        if (!geometry || geometry->width < screen->width_in_pixels ||
            geometry->height < screen->height_in_pixels)
            continue;
        // The offset and the length count units of four bytes, so up to 16 atoms are read. A
        // property that is absent or of another type gives a reply with no value, and the count
        // below is 0.
        const std::unique_ptr<xcb_get_property_reply_t, Free> property(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], type, XCB_ATOM_ATOM, 0, 16),
            nullptr));
        if (!property) continue;
        const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get()));
        // The length is in bytes and an atom takes four: 8 bytes are two types. A window may list
        // several, and one match is enough.
        const int count = xcb_get_property_value_length(property.get()) / 4;
        for (int t = 0; t < count; ++t)
            if (types[t] == desktop) return true;
    }
    return false;
}

}  // namespace

// Each step needs the one before it: folders, X server, bus. The first that fails leaves its
// reason in failure_ and ends the set-up, so callers must look at failure() before they start
// anything.
DesktopSession::DesktopSession(QSize screen)
{
    if (!folder_.isValid()) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    environment_ = QProcessEnvironment::systemEnvironment();
    AddQuietDefaults(environment_);
    const QString base = folder_.path();
    const std::pair<const char*, const char*> folders[] = {{"HOME", "/home"},
                                                           {"XDG_CONFIG_HOME", "/config"},
                                                           {"XDG_DATA_HOME", "/data"},
                                                           {"XDG_CACHE_HOME", "/cache"},
                                                           {"XDG_STATE_HOME", "/state"},
                                                           {"XDG_RUNTIME_DIR", "/runtime"}};
    // home() and configHome() in the header build the same paths again, so a folder renamed here
    // must be renamed there.
    for (const auto& [name, sub] : folders) {
        const QString path = base + QLatin1String(sub);
        QDir().mkpath(path);
        environment_.insert(QString::fromLatin1(name), path);
    }
    runtime_ = base + QStringLiteral("/runtime");
    // The XDG rules want the runtime folder open to its owner alone, and programs may complain
    // about or refuse one that is not.
    QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    display_ = std::make_unique<VirtualDisplay>(
        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()));
    if (display_->display().isEmpty()) {
        failure_ = QStringLiteral("Xvfb did not start");
        return;
    }
    environment_.insert(QStringLiteral("DISPLAY"), display_->display());

    // A bus address chosen here, so that the bus daemon and every service it
    // starts carry it in their environment from the first moment.
    busAddress_ = QStringLiteral("unix:path=") + runtime_ + QStringLiteral("/bus");
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    // The process takes a copy of the environment here. What insert() adds later reaches programs
    // started afterwards, but not the bus or the services it launches.
    bus_.setProcessEnvironment(environment_);
    bus_.setStandardOutputFile(QProcess::nullDevice());
    bus_.setStandardErrorFile(base + QStringLiteral("/dbus.log"));
    // Without --nofork the daemon could detach, and bus_ would then no longer stand for the
    // running bus.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--address=") + busAddress_});
    // A started process does not listen yet; the socket file appears once the daemon has bound its
    // address.
    if (!bus_.waitForStarted(5000) ||
        !WaitFor([&] { return QFile::exists(runtime_ + QStringLiteral("/bus")); }, 10000))
        failure_ = QStringLiteral("dbus-daemon did not start");
}

DesktopSession::~DesktopSession() { endEverything(); }

void DesktopSession::insert(const QString& name, const QString& value)
{
    environment_.insert(name, value);
}

// The geometry has the form width/mm x height/mm + x + y. The factor 254 / 960 is 25.4 mm per 96
// pixels in whole numbers, rounded down: 1280x960 at the origin gives "1280/338x960/254+0+0".
bool DesktopSession::setMonitor(const QString& name, const QRect& area, const QString& output)
{
    // Physical size at 96 pixels per inch.
    const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(area.width())
                                 .arg(area.width() * 254 / 960)
                                 .arg(area.height())
                                 .arg(area.height() * 254 / 960)
                                 .arg(area.x())
                                 .arg(area.y());
    return run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), name, geometry, output})
               .exitCode == 0;
}

// The vector holds pointers, so the returned reference stays good while more programs are started,
// until endEverything() clears the list.
QProcess& DesktopSession::start(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setStandardInputFile(QProcess::nullDevice());
    // The number is the index the program is about to get in programs_, and log() finds the file
    // by it, so this must come before push_back.
    const QString log = folder_.path() + QStringLiteral("/%1.log").arg(programs_.size());
    // Both streams go to one file, and appending keeps either from overwriting the other.
    process->setStandardOutputFile(log, QIODevice::Append);
    process->setStandardErrorFile(log, QIODevice::Append);
    process->start(program, arguments);
    process->waitForStarted(5000);
    programs_.push_back(std::move(process));
    return *programs_.back();
}

ProgramRun DesktopSession::run(const QString& program, const QStringList& arguments,
                               int timeoutMs) const
{
    return RunProgram(program, arguments, environment_, timeoutMs);
}

bool DesktopSession::waitForDesktopWindow(int timeoutMs, const std::function<void()>& nudge) const
{
    // The nudge runs only after a look that found nothing, so a desktop that is already drawn is
    // not disturbed.
    return WaitFor(
        [&] {
            if (DesktopWindowShown(display())) return true;
            if (nudge) nudge();
            return false;
        },
        timeoutMs);
}

bool DesktopSession::waitForBusName(const QString& name, int timeoutMs) const
{
    // Qt keeps connections by name and returns the existing one for a known name, so a fresh name
    // makes sure of a new connection.
    const QString connectionName = QUuid::createUuid().toString();
    bool owned = false;
    {
        // The inner scope ends this object before disconnectFromBus, since the connection closes
        // only when no QDBusConnection refers to it.
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, connectionName);
        owned =
            bus.isConnected() &&
            WaitFor([&] { return bus.interface()->isServiceRegistered(name).value(); }, timeoutMs);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return owned;
}

QString DesktopSession::log() const
{
    QString text;
    for (size_t i = 0; i < programs_.size(); ++i) {
        QFile file(folder_.path() + QStringLiteral("/%1.log").arg(i));
        // Only the last 4000 bytes of each log are kept, to hold failure messages to a readable
        // length.
        if (file.open(QIODevice::ReadOnly))
            text +=
                QStringLiteral("== %1\n%2")
                    .arg(programs_[i]->program(), QString::fromUtf8(file.readAll().right(4000)));
    }
    return text;
}

std::vector<int> DesktopSession::processes() const
{
    // Without a runtime folder the constructor stopped before it started anything, and there is no
    // value to search for.
    if (runtime_.isEmpty()) return {};
    return ProcessesWith({"XDG_RUNTIME_DIR=" + runtime_.toUtf8(),
                          "DBUS_SESSION_BUS_ADDRESS=" + busAddress_.toUtf8()});
}

void DesktopSession::endEverything()
{
    // The desktop's helpers outlive their parents and the bus: each one is
    // found by the session it carries and ended by its own number.
    for (const int signal : {SIGTERM, SIGKILL}) {
        // The list is read anew for each signal, so the SIGKILL round also reaches processes that
        // appeared after SIGTERM was sent.
        const std::vector<int> left = processes();
        for (const int pid : left) kill(pid, signal);
        // Each round waits at most about three seconds and ends as soon as every process it
        // signalled is gone.
        const QDeadlineTimer grace(3000);
        while (!grace.hasExpired()) {
            bool any = false;
            for (const int pid : left) any = any || Alive(pid);
            if (!any) break;
            QThread::msleep(50);
        }
    }
    // Lets QProcess collect the exit of children that have already ended, before their objects are
    // destroyed.
    for (auto& program : programs_) program->waitForFinished(1000);
    programs_.clear();
    bus_.waitForFinished(1000);
    // The display goes last, after the programs that draw on it.
    display_.reset();
}
