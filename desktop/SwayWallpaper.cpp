// SPDX-License-Identifier: MIT
#include "desktop/SwayWallpaper.h"

#include <QByteArrayList>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <cstring>

#include "desktop/DesktopFailure.h"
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

// The path as one argument of a sway command, made only of plain characters
// and quoted ones. sway splits its command list at ";" and ",", a command at
// blanks, and reads brackets, outside quotes; then it replaces its own
// variables ("$mod") and expands the argument like a shell word. A backslash
// escape cannot be used: when sway splits the command list, one escaped
// character leaves the next backslash unread. So every other character is
// single-quoted, which keeps it from each step, except two: a single quote,
// and a backslash, which sway would read as escaping the closing quote; they
// go in double quotes, the backslash doubled.
// A newline cannot be carried at all: sway's IPC turns every line break of a
// command into a command separator.
QByteArray PathArgument(const QByteArray& path)
{
    QByteArray argument;
    for (const char ch : path) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x80 || std::isalnum(byte) || std::strchr("/._-+:@%=_", ch))
            argument += ch;
        else if (ch == '\'')
            argument += "\"'\"";
        else if (ch == '\\')
            argument += "\"\\\\\"";
        else if (ch == '\n')
            throw DesktopFailure(QStringLiteral("sway cannot take a path with a line break"));
        else
            argument += QByteArray("'") + ch + '\'';
    }
    return argument;
}

// An output's name as one argument. Unlike the path it is not expanded like
// a shell word: sway only takes the quotes off an argument that begins with
// one. Output names are connector names ("DP-1", "HDMI-A-1"); one with a
// blank is double-quoted, and one with a character sway would read as
// syntax (quotes, "$", ";", a backslash …) is refused rather than guessed at.
QByteArray OutputArgument(const QByteArray& name)
{
    bool blank = false;
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == ' ')
            blank = true;
        else if (!(byte >= 0x80 || std::isalnum(byte) || std::strchr("/._-+:@%=", ch)))
            throw DesktopFailure(QStringLiteral("sway cannot be told about the output \"%1\"")
                                     .arg(QString::fromUtf8(name)));
    }
    return blank ? '"' + name + '"' : name;
}

}  // namespace

QByteArray SwayBackgroundCommand(const QString& path, int style)
{
    return "output * bg " + PathArgument(QFile::encodeName(path)) + ' ' + SwayMode(style) +
           " #000000";
}

namespace {

// What sway is told: with pictures composed per monitor, one
// `output NAME bg PATH fill #000000` for each named monitor, joined by "; "
// (the name quoted as the path is); otherwise the one command above.
QByteArray SwayBackgroundCommands(const WallpaperTarget& target)
{
    QByteArrayList commands;
    for (const MonitorPicture& picture : target.pictures) {
        if (picture.monitor.name.isEmpty()) continue;
        commands << "output " + OutputArgument(picture.monitor.name.toUtf8()) + " bg " +
                        PathArgument(QFile::encodeName(picture.path)) + ' ' +
                        SwayMode(target.style) + " #000000";
    }
    if (commands.isEmpty()) return SwayBackgroundCommand(target.imagePath, target.style);
    return commands.join("; ");
}

}  // namespace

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
