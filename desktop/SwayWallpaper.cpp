// SPDX-License-Identifier: MIT
#include "desktop/SwayWallpaper.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <cctype>
#include <cstring>

#include "persist/WallSettings.h"

namespace {

const QByteArray Magic = "i3-ipc";
constexpr quint32 RunCommand = 0;
constexpr int HeaderSize = 14;  // magic, payload length, message type

QByteArray SwayMode(int style)
{
    switch (style) {
        case CenterDisplay:
            return "center";
        case TileDisplay:
            return "tile";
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

QByteArray Message(quint32 type, const QByteArray& payload)
{
    QByteArray message = Magic;
    const quint32 header[2] = {static_cast<quint32>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    return message + payload;
}

QByteArray ReadExactly(QLocalSocket& socket, qsizetype size, const QDeadlineTimer& deadline)
{
    QByteArray data;
    while (data.size() < size) {
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            throw DesktopFailure(QStringLiteral("sway did not answer"));
        data += socket.read(size - data.size());
    }
    return data;
}

}  // namespace

QByteArray SwayBackgroundCommand(const QString& path, int style)
{
    return "output * bg " + PathArgument(QFile::encodeName(path)) + ' ' + SwayMode(style) +
           " #000000";
}

void ApplySwayWallpaper(const WallpaperTarget& target)
{
    const QString socketPath = target.environment.value(QStringLiteral("SWAYSOCK"));
    if (socketPath.isEmpty()) throw DesktopFailure(QStringLiteral("no sway socket (SWAYSOCK)"));
    const QDeadlineTimer deadline(DesktopCallTimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        throw DesktopFailure(
            QStringLiteral("sway cannot be reached: %1").arg(socket.errorString()));
    socket.write(Message(RunCommand, SwayBackgroundCommand(target.imagePath, target.style)));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            throw DesktopFailure(QStringLiteral("sway did not take the command"));
    }

    const QByteArray header = ReadExactly(socket, HeaderSize, deadline);
    if (!header.startsWith(Magic))
        throw DesktopFailure(QStringLiteral("sway answered something else"));
    quint32 fields[2];
    std::memcpy(fields, header.constData() + Magic.size(), sizeof fields);
    if (fields[1] != RunCommand || fields[0] > 1024 * 1024)
        throw DesktopFailure(QStringLiteral("sway answered something else"));
    const QByteArray payload = ReadExactly(socket, fields[0], deadline);

    const QJsonArray results = QJsonDocument::fromJson(payload).array();
    if (results.isEmpty()) throw DesktopFailure(QStringLiteral("sway answered something else"));
    for (const auto& result : results) {
        const QJsonObject object = result.toObject();
        if (!object.value(QStringLiteral("success")).toBool())
            throw DesktopFailure(QStringLiteral("sway refused the wallpaper: %1")
                                     .arg(object.value(QStringLiteral("error")).toString()));
    }
}
