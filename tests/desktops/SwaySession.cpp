// SPDX-License-Identifier: MIT
#include "SwaySession.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include "support/RunProgram.h"
#include "support/SessionProcesses.h"

namespace {

// Runs a sway compositor without a real screen in a scratch folder and lets a test drive it. The
// constructor writes the configuration, starts sway and waits until it answers over its IPC
// socket; if it gives up, socket_ is left empty. From then on swaymsg carries commands and
// queries, grim takes screenshots, and the command lines of swaybg tell which picture each output
// was given. sway and its clients get separate runtime folders, and sway's own folder in a
// process's environment is the mark by which the session's processes are found and ended.
constexpr int StartMs = 20000;
constexpr int OutputMs = 5000;

bool Have(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Only root can become another user, and sway will not run as root.
bool RunsAsOtherUser() { return ::geteuid() == 0; }

// swaymsg and grim answer at once, or not at all.
ProgramRun Run(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment)
{
    return RunProgram(program, arguments, environment, 10000);
}

// The processes whose environment names `runtime` as their XDG_RUNTIME_DIR:
// what sway started (swaybg) and whatever those started in turn.
QList<pid_t> ProcessesOfSession(const QString& runtime)
{
    // Programs started with clientEnvironment() carry the client's runtime folder instead, so they
    // are neither searched for swaybg nor ended along with sway.
    QList<pid_t> found;
    for (const int pid : ProcessesWith({"XDG_RUNTIME_DIR=" + QFile::encodeName(runtime)}))
        found << static_cast<pid_t>(pid);
    return found;
}

QStringList CommandLine(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // Fails when the process has ended since it was listed; the empty list tells the caller to
    // pass over it.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList arguments;
    // Arguments in /proc are each ended by a zero byte, so the split leaves an empty string after
    // the last one.
    for (const QByteArray& argument : file.readAll().split('\0'))
        arguments << QFile::decodeName(argument);
    return arguments;
}

bool GiveToOtherUser(const QString& path)
{
    // Needs both the user "nobody" and a group called "nogroup". Where either is absent this
    // returns false, and the constructor gives up before starting sway.
    const passwd* user = ::getpwnam("nobody");
    const group* group = ::getgrnam("nogroup");
    return user != nullptr && group != nullptr &&
           ::chown(QFile::encodeName(path).constData(), user->pw_uid, group->gr_gid) == 0;
}

}  // namespace

QString SwaySession::MissingPiece()
{
    // swaymsg comes in sway's own package, hence the exception in the message. Comparing with a
    // QByteArray compares the text, where two plain char pointers would compare addresses.
    for (const char* program : {"sway", "swaybg", "grim", "swaymsg"})
        if (!Have(program))
            return QStringLiteral("%1 is not installed (package %2)")
                .arg(QLatin1String(program),
                     QLatin1String(program == QByteArray("swaymsg") ? "sway" : program));
    if (RunsAsOtherUser() && !Have("setpriv"))
        return QStringLiteral(
            "sway refuses to run as root and setpriv (package util-linux) is not installed to "
            "start it as another user");
    return {};
}

SwaySession::SwaySession(QSize size)
{
    // Each early return from here on leaves socket_ empty, and sway not started or not known to
    // answer.
    if (!folder_.isValid()) return;
    const QDir base(folder_.path());
    runtime_ = base.filePath(QStringLiteral("runtime"));
    clientRuntime_ = base.filePath(QStringLiteral("client-runtime"));
    clientConfig_ = base.filePath(QStringLiteral("client-config"));
    const QString home = base.filePath(QStringLiteral("home"));
    for (const QString& path : {runtime_, clientRuntime_, clientConfig_, home}) base.mkpath(path);
    // A runtime folder is meant to be open to its owner alone, so both get mode 0700 whatever the
    // umask is.
    QFile::setPermissions(clientRuntime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (RunsAsOtherUser()) {
        // The other user passes through the scratch folder to its own two.
        QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ExeGroup | QFile::ExeOther);
        if (!GiveToOtherUser(runtime_) || !GiveToOtherUser(home)) return;
    }

    // "$mod" is set as in sway's sample configuration, so that a path naming
    // it shows whether sway's variables reach Quillet's paths.
    const QString config = base.filePath(QStringLiteral("config"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0\n"
                              "xwayland disable\n"
                              "set $mod Mod4\n")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    // Closing writes out what QFile still buffers; sway reads the file as soon as it starts.
    file.close();

    // Built from nothing rather than from the test's own environment, so no display or session bus
    // of the machine leaks into sway. The WLR_ settings make it run without a screen, input
    // devices or a graphics card: headless outputs, no demand for input, drawing in software.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    sway_.setProcessEnvironment(environment);
    sway_.setWorkingDirectory(home);
    sway_.setStandardOutputFile(base.filePath(QStringLiteral("sway.log")));
    // Both streams share one log; Append keeps opening it a second time from emptying it.
    sway_.setStandardErrorFile(base.filePath(QStringLiteral("sway.log")), QIODevice::Append);
    const QStringList command{QStringLiteral("sway"), QStringLiteral("-c"), config};
    // setpriv replaces itself with the command it is given, so in both cases sway_ is the sway
    // process itself, and its state and its end can be followed directly.
    if (RunsAsOtherUser())
        sway_.start(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                        command);
    else
        sway_.start(command.first(), command.mid(1));
    if (!sway_.waitForStarted(5000)) return;

    // sway names its sockets after its user and process; it answers once both
    // are there.
    const QDir run(runtime_);
    const QDeadlineTimer deadline(StartMs);
    // Also ends when sway quits, so a bad start does not use up the full 20 seconds.
    while (!deadline.hasExpired() && sway_.state() == QProcess::Running) {
        // QDir lists sockets only among system files; a search for ordinary files would not find
        // them.
        const QStringList ipc = run.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        QStringList sockets;
        for (const QString& name : run.entryList({QStringLiteral("wayland-*")}, QDir::System))
            if (!name.endsWith(QStringLiteral(".lock"))) sockets << name;
        if (!ipc.isEmpty() && !sockets.isEmpty()) {
            // Both paths must be set before outputs() is called, since it hands them to swaymsg. A
            // socket file can be there before sway answers on it; when no output comes back,
            // socket_ is cleared and the next round tries again.
            socket_ = run.filePath(ipc.first());
            wayland_ = run.filePath(sockets.first());
            if (!outputs().isEmpty()) return;
            socket_.clear();
        }
        QThread::msleep(50);
    }
}

SwaySession::~SwaySession() { stopEverythingStarted(); }

void SwaySession::stopEverythingStarted()
{
    StopProgram(sway_, 5000);
    // Empty when the constructor gave up before making its folders; there is then no session to
    // search for.
    if (runtime_.isEmpty()) return;
    // sway's children can outlive it, so they are asked to end, given two seconds, and then
    // killed. The list is read anew each time, which takes in processes started meanwhile and
    // leaves out those already gone.
    for (const pid_t pid : ProcessesOfSession(runtime_)) ::kill(pid, SIGTERM);
    const QDeadlineTimer deadline(2000);
    while (!ProcessesOfSession(runtime_).isEmpty() && !deadline.hasExpired()) QThread::msleep(20);
    for (const pid_t pid : ProcessesOfSession(runtime_)) ::kill(pid, SIGKILL);
}

QString SwaySession::log() const
{
    QFile file(QDir(folder_.path()).filePath(QStringLiteral("sway.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QString SwaySession::command(const QString& command) const
{
    const ProgramRun run =
        Run(QStringLiteral("swaymsg"),
            {QStringLiteral("-s"), socket_, QStringLiteral("-r"), command}, clientEnvironment());
    // sway answers with one result for each command in the string. The first failure is returned
    // as its error text; an empty string means success. Output that is not JSON gives an empty
    // list, which counts as a failure below even with exit code 0.
    const QJsonArray results = QJsonDocument::fromJson(run.out).array();
    for (const auto& result : results) {
        const QJsonObject object = result.toObject();
        if (!object.value(QStringLiteral("success")).toBool())
            return object.value(QStringLiteral("error")).toString(QStringLiteral("failed"));
    }
    return run.exitCode == 0 && !results.isEmpty() ? QString()
                                                   : QStringLiteral("swaymsg failed: ") + run.out;
}

QJsonArray SwaySession::outputs() const
{
    const ProgramRun run = Run(QStringLiteral("swaymsg"),
                               {QStringLiteral("-s"), socket_, QStringLiteral("-r"),
                                QStringLiteral("-t"), QStringLiteral("get_outputs")},
                               clientEnvironment());
    // A failed query looks the same as having no outputs; the constructor and addOutput() both
    // take that as not ready yet and ask again.
    return run.exitCode == 0 ? QJsonDocument::fromJson(run.out).array() : QJsonArray();
}

QString SwaySession::addOutput(QSize size)
{
    // The names known beforehand are what tells the new output apart, as create_output does not
    // return its name. `right` is the right edge of the outputs so far: with a single one 1920
    // wide at 0, the new one goes to x 1920.
    QStringList before;
    int right = 0;
    for (const auto& output : outputs()) {
        const QJsonObject object = output.toObject();
        before << object.value(QStringLiteral("name")).toString();
        const QJsonObject rect = object.value(QStringLiteral("rect")).toObject();
        right = std::max(right, rect.value(QStringLiteral("x")).toInt() +
                                    rect.value(QStringLiteral("width")).toInt());
    }
    if (!command(QStringLiteral("create_output")).isEmpty()) return {};
    const QDeadlineTimer deadline(OutputMs);
    while (!deadline.hasExpired()) {
        for (const auto& output : outputs()) {
            const QJsonObject object = output.toObject();
            const QString name = object.value(QStringLiteral("name")).toString();
            if (before.contains(name)) continue;
            const QJsonObject rect = object.value(QStringLiteral("rect")).toObject();
            // The new output first appears with a size and place of sway's choosing. It is
            // returned only once sway reports the wanted ones; until then the command below is
            // sent again on each round, for up to five seconds in all.
            if (rect.value(QStringLiteral("width")).toInt() == size.width() &&
                rect.value(QStringLiteral("height")).toInt() == size.height() &&
                rect.value(QStringLiteral("x")).toInt() == right)
                return name;
            const QString error = command(QStringLiteral("output %1 resolution %2x%3 position %4 0")
                                              .arg(name)
                                              .arg(size.width())
                                              .arg(size.height())
                                              .arg(right));
            // A refused command ends the wait at once, as with create_output; the empty name tells
            // the caller that no output is ready.
            if (!error.isEmpty()) return {};
        }
        QThread::msleep(50);
    }
    return {};
}

QImage SwaySession::screenshot(const QString& output) const
{
    const ProgramRun run = Run(QStringLiteral("grim"),
                               {QStringLiteral("-o"), output, QStringLiteral("-t"),
                                QStringLiteral("ppm"), QStringLiteral("-")},
                               clientEnvironment());
    // Null when grim fails or its output cannot be read as a picture; otherwise RGB32.
    return run.exitCode == 0
               ? QImage::fromData(run.out, "PPM").convertToFormat(QImage::Format_RGB32)
               : QImage();
}

QMap<QString, QString> SwaySession::backgroundFiles() const
{
    // swaybg -o NAME -i FILE -m MODE ... for each output.
    QMap<QString, QString> files;
    for (const pid_t pid : ProcessesOfSession(runtime_)) {
        const QStringList arguments = CommandLine(pid);
        if (arguments.isEmpty() || QFileInfo(arguments.first()).fileName() != "swaybg") continue;
        QString output;
        // An -i belongs to the last -o before it: "-o HEADLESS-1 -i a.png -o HEADLESS-2 -i b.png"
        // gives each output its own file. Stopping one short of the end keeps the look at the
        // following argument within the list.
        for (int i = 1; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == QStringLiteral("-o"))
                output = arguments[i + 1];
            else if (arguments[i] == QStringLiteral("-i"))
                files.insert(output, arguments[i + 1]);
        }
    }
    return files;
}

QProcessEnvironment SwaySession::clientEnvironment() const
{
    // Unlike sway, clients start from the test's own environment. The names removed here would
    // otherwise let a client reach the display, session bus or settings of the machine running the
    // tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GSETTINGS_BACKEND",
                             "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), clientRuntime_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), clientConfig_);
    // Both sockets by full path: they live in sway's runtime folder, not the
    // client's.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland_);
    environment.insert(QStringLiteral("SWAYSOCK"), socket_);
    return environment;
}
