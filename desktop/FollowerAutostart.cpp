// SPDX-License-Identifier: MIT
#include "desktop/FollowerAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "QuilletBuild.h"
#include "desktop/DesktopDetect.h"
#include "util/AtomicFile.h"
#include "util/Ownership.h"
#include "util/QuilletError.h"

namespace {

// Records whether a program starts at login as two files under one configuration folder: a desktop
// entry that means on, and a refusal file that means the user said no. The class holds just the
// two paths, and each question is answered by looking at the disk, so a change made outside it is
// seen at once. Turning it on or off changes both files in a set order and throws QuilletError at
// the first step that fails. The free functions build the entry's text, judge the program and word
// the advice for sessions that need a line added by hand.
QString UserConfigHome()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The base directory specification ignores a relative XDG_CONFIG_HOME.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QDir::homePath() + QStringLiteral("/.config");
    // cleanPath drops a trailing slash, so "/home/a/.config/" and "/home/a/.config" lead to the
    // same file paths once the constructor appends its own "/".
    return QDir::cleanPath(base);
}

// A string value of a desktop entry.
QString EntryString(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
            // The value is escaped in one pass over its characters, so the backslashes added for a
            // tab or a line break are not themselves doubled.
            case '\\':
                escaped += QStringLiteral("\\\\");
                break;
            case '\n':
                escaped += QStringLiteral("\\n");
                break;
            case '\t':
                escaped += QStringLiteral("\\t");
                break;
            case '\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                escaped += c;
        }
    }
    // A reader skips blanks after the "=", so a space in front would be lost; spaces further in
    // are kept as they are. " a b" becomes "\sa b".
    if (escaped.startsWith(QLatin1Char(' '))) escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

// One argument of an Exec line: quoted, with the characters the quoting
// reserves escaped, and "%" doubled so it is no field code.
QString ExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        // For example, /opt/a$b% comes out as "/opt/a\$b%%", with the outer quotes included.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%')) quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One word of a shell command line, quoted only where it needs to be.
QString ShellWord(const QString& word)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%=");
    // all_of is true for an empty range, so without the first test an empty word would vanish from
    // the command line instead of becoming ''.
    if (!word.isEmpty() &&
        std::all_of(word.begin(), word.end(), [](const QChar c) { return plain.contains(c); }))
        return word;
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so each quote in the word closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool IsOpenbox(const QProcessEnvironment& environment)
{
    const QStringList desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'));
    const bool named = std::any_of(desktops.begin(), desktops.end(), [](const QString& name) {
        return name.compare(QLatin1String("openbox"), Qt::CaseInsensitive) == 0;
    });
    // Openbox counts only where the session is detected as X11, so another desktop that mentions
    // it is left out. The name may be one part of XDG_CURRENT_DESKTOP, but must be the whole of
    // DESKTOP_SESSION.
    return DetectDesktop(environment) == DesktopKind::X11 &&
           (named || environment.value(QStringLiteral("DESKTOP_SESSION"))
                             .compare(QLatin1String("openbox"), Qt::CaseInsensitive) == 0);
}

void Write(const QString& path, const QByteArray& bytes)
{
    // The folder may not exist yet. One that cannot be made shows up as the failed write below,
    // which names the file.
    QDir().mkpath(QFileInfo(path).path());
    if (!WriteFileAtomically(path, bytes))
        throw QuilletError(QStringLiteral("Cannot create file %1").arg(path));
}

void Remove(const QString& path)
{
    QFile file(path);
    // exists() follows a link and is false for one whose target is gone, so links are asked about
    // separately and removed as well. A path with nothing there counts as removed, which lets both
    // switches be repeated.
    if (QFileInfo(path).isSymLink() || file.exists()) {
        if (!file.remove()) throw QuilletError(QStringLiteral("Cannot remove file %1").arg(path));
    }
}

}  // namespace

FollowerAutostart::FollowerAutostart() : FollowerAutostart(UserConfigHome()) {}

FollowerAutostart::FollowerAutostart(const QString& configHome)
    : entryPath_(configHome + QStringLiteral("/autostart/quillet-follow.desktop")),
      refusalPath_(configHome + QStringLiteral("/quillet/keep-date-current-off"))
{
}

bool FollowerAutostart::on() const { return QFileInfo::exists(entryPath_); }

bool FollowerAutostart::refused() const { return QFileInfo::exists(refusalPath_); }

void FollowerAutostart::turnOn(const QString& renderProgram) const
{
    // If the entry cannot be written, the refusal is still in place and refused() answers as
    // before.
    Write(entryPath_, FollowerAutostartEntry(renderProgram));
    Remove(refusalPath_);
}

void FollowerAutostart::turnOff() const
{
    // If the entry cannot be removed, no refusal is recorded. If the refusal then cannot be
    // written, this throws too, with the entry already gone.
    Remove(entryPath_);
    Write(refusalPath_, QByteArrayLiteral("Keep Date Current was turned off in Quillet's menu.\n"));
}

QByteArray FollowerAutostartEntry(const QString& renderProgram)
{
    // The Exec path is escaped twice because a reader undoes the string escapes first and the
    // quoting second: a "$" is "\$" after ExecArgument and "\\$" in the file. TryExec is a plain
    // path and gets the string escapes alone. One arg() call fills all three places, so a "%2"
    // inside the path is not taken for a placeholder.
    const QString text =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quillet: Keep Date Current\n"
            "Comment=Redraws the note wallpaper at midnight, when the monitors change and when "
            "the note changes\n"
            "Exec=%1 --follow\n"
            "TryExec=%2\n"
            "Icon=%3\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n")
            .arg(EntryString(ExecArgument(renderProgram)), EntryString(renderProgram),
                 QLatin1String(QuilletAppId));
    return text.toUtf8();
}

QString FollowerDistrust(const QString& renderProgram)
{
    const QFileInfo program(renderProgram);
    // A missing path, a folder and a file without execute permission share this answer, given
    // before the question of trust is put.
    if (!program.isFile() || !program.isExecutable())
        return QStringLiteral("Keep Date Current needs %1, which is not there")
            .arg(QDir::toNativeSeparators(renderProgram));
    if (!IsTrustedProgram(renderProgram))
        return QStringLiteral(
                   "Keep Date Current stays off: other users can change %1 or its folder, so "
                   "Quillet does not run it for you")
            .arg(QDir::toNativeSeparators(renderProgram));
    return {};
}

void RequireTrustedFollower(const QString& renderProgram)
{
    const QString distrust = FollowerDistrust(renderProgram);
    if (!distrust.isEmpty()) throw QuilletError(distrust);
}

QString FollowerAutostartHint(const QProcessEnvironment& environment, const QString& renderProgram)
{
    // Debian's openbox runs the entries with openbox-xdg-autostart, a
    // script of python3-xdg's module.
    const bool runner =
        QFileInfo::exists(QStringLiteral("/usr/lib/python3/dist-packages/xdg/DesktopEntry.py"));
    return FollowerAutostartHint(environment, renderProgram, runner);
}

QString FollowerAutostartHint(const QProcessEnvironment& environment, const QString& renderProgram,
                              bool xdgAutostartRunner)
{
    // The path is quoted for a shell, so /opt/my app/r is shown as '/opt/my app/r' --follow.
    const QString command = ShellWord(renderProgram) + QStringLiteral(" --follow");
    if (DetectDesktop(environment) == DesktopKind::Sway)
        return QStringLiteral(
                   "sway does not start the programs in ~/.config/autostart. To keep the date "
                   "current after you log in again, add this line to your sway config "
                   "(~/.config/sway/config):\n\nexec %1")
            .arg(command);
    // The "&" at the end of the suggested line keeps openbox's autostart script from waiting for
    // the follower, which goes on running.
    if (IsOpenbox(environment) && !xdgAutostartRunner)
        return QStringLiteral(
                   "Openbox starts the programs in ~/.config/autostart only with python3-xdg "
                   "installed. To keep the date current after you log in again, install it or "
                   "add this line to ~/.config/openbox/autostart:\n\n%1 &")
            .arg(command);
    return {};
}
