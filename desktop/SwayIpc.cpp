// SPDX-License-Identifier: MIT
#include "desktop/SwayIpc.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <cmath>
#include <cstring>

#include "desktop/DesktopCallTimeout.h"
#include "desktop/DesktopFailure.h"

namespace {

// Exchanges messages with sway over its i3-ipc socket and turns its output list into monitors.
// Each request opens its own connection, writes a header and payload, then reads a header and as
// many bytes as that announces, with one deadline across all the waits. A failed exchange throws
// DesktopFailure, whereas the parsing of outputs throws nothing of its own and falls back to
// defaults for absent fields.
const QByteArray Magic = "i3-ipc";
constexpr int HeaderSize = 14;  // magic, payload length, message type
// In bytes. A longer announced length is refused before any of the payload is read.
constexpr quint32 LargestReply = 16 * 1024 * 1024;

QByteArray Message(quint32 type, const QByteArray& payload)
{
    QByteArray message = Magic;
    const quint32 header[2] = {static_cast<quint32>(payload.size()), type};
    // Both integers go out in the machine's own byte order, as i3-ipc expects. A payload of 5
    // bytes makes a message of 6 + 8 + 5 = 19.
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    return message + payload;
}

QByteArray ReadExactly(QLocalSocket& socket, qsizetype size, const QDeadlineTimer& deadline)
{
    QByteArray data;
    while (data.size() < size) {
        // Waits only when nothing is buffered. The wait also fails when sway closes the
        // connection, so a reply cut short throws instead of looping.
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            throw DesktopFailure(QStringLiteral("sway did not answer"));
        // Asks for no more than is still missing, so reading the header leaves the payload in the
        // socket for the next call.
        data += socket.read(size - data.size());
    }
    return data;
}

int Scaled(double logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

}  // namespace

QByteArray SwayRequest(const QString& socketPath, quint32 type, const QByteArray& payload)
{
    if (socketPath.isEmpty()) throw DesktopFailure(QStringLiteral("no sway socket (SWAYSOCK)"));
    const QDeadlineTimer deadline(DesktopCallTimeoutMs());
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        throw DesktopFailure(
            QStringLiteral("sway cannot be reached: %1").arg(socket.errorString()));
    socket.write(Message(type, payload));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            throw DesktopFailure(QStringLiteral("sway did not take the command"));
    }

    const QByteArray header = ReadExactly(socket, HeaderSize, deadline);
    if (!header.startsWith(Magic))
        throw DesktopFailure(QStringLiteral("sway answered something else"));
    quint32 fields[2];
    // Copied rather than cast, because the integers start at byte 6, which is not aligned for a
    // quint32. Field 0 is the payload length, field 1 the type.
    std::memcpy(fields, header.constData() + Magic.size(), sizeof fields);
    if (fields[1] != type || fields[0] > LargestReply)
        throw DesktopFailure(QStringLiteral("sway answered something else"));
    return ReadExactly(socket, fields[0], deadline);
}

Monitors SwayOutputs(const QByteArray& reply)
{
    Monitors monitors;
    // A reply that is not a JSON array gives an empty array here, and so no monitors.
    const QJsonArray outputs = QJsonDocument::fromJson(reply).array();
    for (const auto& entry : outputs) {
        const QJsonObject output = entry.toObject();
        // An output without the "active" field counts as active.
        if (!output.value(QStringLiteral("active")).toBool(true)) continue;
        const QJsonObject rect = output.value(QStringLiteral("rect")).toObject();
        double scale = output.value(QStringLiteral("scale")).toDouble(1);
        if (!(scale > 0)) scale = 1;
        Monitor monitor;
        monitor.name = output.value(QStringLiteral("name")).toString();
        monitor.scale = scale;
        // Position and size are scaled alike: x 1920, width 1280 and height 720 at scale 1.5
        // become 2880, 1920 and 1080.
        monitor.geometry = QRect(Scaled(rect.value(QStringLiteral("x")).toDouble(), scale),
                                 Scaled(rect.value(QStringLiteral("y")).toDouble(), scale),
                                 Scaled(rect.value(QStringLiteral("width")).toDouble(), scale),
                                 Scaled(rect.value(QStringLiteral("height")).toDouble(), scale));
        if (!monitor.geometry.isEmpty()) monitors.push_back(monitor);
    }
    return monitors;
}
