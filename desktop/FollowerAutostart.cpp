// SPDX-License-Identifier: MIT
#include "desktop/FollowerAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "util/AtomicFile.h"
#include "util/QuilletError.h"

namespace {

QString UserConfigHome()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The base directory specification ignores a relative XDG_CONFIG_HOME.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base);
}

// A string value of a desktop entry.
QString EntryString(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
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
    if (escaped.startsWith(QLatin1Char(' '))) escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

// One argument of an Exec line: quoted, with the characters the quoting
// reserves escaped, and "%" doubled so it is no field code.
QString ExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%')) quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    if (!WriteFileAtomically(path, bytes))
        throw QuilletError(QStringLiteral("Cannot create file %1").arg(path));
}

void Remove(const QString& path)
{
    QFile file(path);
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
    Write(entryPath_, FollowerAutostartEntry(renderProgram));
    Remove(refusalPath_);
}

void FollowerAutostart::turnOff() const
{
    Remove(entryPath_);
    Write(refusalPath_, QByteArrayLiteral("Keep Date Current was turned off in Quillet's menu.\n"));
}

QByteArray FollowerAutostartEntry(const QString& renderProgram)
{
    const QString text =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quillet: Keep Date Current\n"
            "Comment=Redraws the note wallpaper at midnight, when the monitors change and when "
            "the note changes\n"
            "Exec=%1 --follow\n"
            "TryExec=%2\n"
            "Icon=quillet\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n")
            .arg(EntryString(ExecArgument(renderProgram)), EntryString(renderProgram));
    return text.toUtf8();
}
