// SPDX-License-Identifier: MIT
#include "desktop/SwayWallpaper.h"

#include <QByteArrayList>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <cstring>

#include "desktop/SwayIpc.h"
#include "persist/WallSettings.h"

namespace {

QByteArray SwayMode(int style)
{
    switch (style) {
        case CenterDisplay:
            return "center";
        case TileDisplay:
            return "tile";
        case FullScreenDisplay:
            return "fill";
        default:
            return "stretch";
    }
}

// The shell-word step: plain path characters stay, every other ASCII
// character gets a backslash. A newline cannot be carried at all: sway's IPC
// turns every line break of a command into a command separator.
QByteArray ShellWord(const QByteArray& path)
{
    QByteArray word;
    for (const char ch : path) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x80 || std::isalnum(byte) || std::strchr("/._-+,:@%=", ch))
            word += ch;
        else if (ch == '\n')
            throw DesktopFailure(QStringLiteral("sway cannot take a path with a line break"));
        else
            word += QByteArray("\\") + ch;
    }
    return word;
}

// The command-parser step: a double-quoted argument in which backslash and
// double quote are backslash-escaped and "$" is doubled (a lone "$" would
// start one of sway's own variables).
QByteArray CommandArgument(const QByteArray& text)
{
    QByteArray argument = "\"";
    for (const char ch : text) {
        if (ch == '\\' || ch == '"')
            argument += '\\';
        else if (ch == '$')
            argument += '$';
        argument += ch;
    }
    return argument + '"';
}

}  // namespace

QByteArray SwayBackgroundCommand(const QString& path, int style)
{
    return "output * bg " + CommandArgument(ShellWord(QFile::encodeName(path))) + ' ' +
           SwayMode(style) + " #000000";
}

QByteArray SwayBackgroundCommands(const WallpaperTarget& target)
{
    QByteArrayList commands;
    for (const MonitorPicture& picture : target.pictures) {
        if (picture.monitor.name.isEmpty()) continue;
        if (picture.monitor.name.contains(QLatin1Char('\n')))
            throw DesktopFailure(
                QStringLiteral("sway cannot take an output name with a line break"));
        commands << "output " + CommandArgument(picture.monitor.name.toUtf8()) + " bg " +
                        CommandArgument(ShellWord(QFile::encodeName(picture.path))) + ' ' +
                        SwayMode(target.style) + " #000000";
    }
    if (commands.isEmpty()) return SwayBackgroundCommand(target.imagePath, target.style);
    return commands.join("; ");
}

void ApplySwayWallpaper(const WallpaperTarget& target)
{
    const QByteArray payload = SwayRequest(target.environment.value(QStringLiteral("SWAYSOCK")),
                                           SwayRunCommand, SwayBackgroundCommands(target));
    const QJsonArray results = QJsonDocument::fromJson(payload).array();
    if (results.isEmpty()) throw DesktopFailure(QStringLiteral("sway answered something else"));
    for (const auto& result : results) {
        const QJsonObject object = result.toObject();
        if (!object.value(QStringLiteral("success")).toBool())
            throw DesktopFailure(QStringLiteral("sway refused the wallpaper: %1")
                                     .arg(object.value(QStringLiteral("error")).toString()));
    }
}
