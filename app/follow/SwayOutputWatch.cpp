// SPDX-License-Identifier: MIT
#include "app/follow/SwayOutputWatch.h"

#include <QLocalSocket>
#include <cstring>

#include "util/QuilletError.h"

namespace {

const QByteArray Magic = "i3-ipc";
constexpr qsizetype HeaderSize = 14;  // magic, payload length, message type
constexpr quint32 Subscribe = 2;
constexpr quint32 OutputEvent = 0x80000001;
constexpr quint32 LargestMessage = 16 * 1024 * 1024;
constexpr int ConnectMs = 5000;

QByteArray Message(quint32 type, const QByteArray& payload)
{
    QByteArray message = Magic;
    const quint32 header[2] = {static_cast<quint32>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    return message + payload;
}

}  // namespace

SwayOutputWatch::SwayOutputWatch(const QString& socketPath) : socket_(new QLocalSocket(this))
{
    socket_->connectToServer(socketPath);
    if (!socket_->waitForConnected(ConnectMs))
        throw QuilletError(
            QStringLiteral("sway cannot be reached: %1").arg(socket_->errorString()));
    connect(socket_, &QLocalSocket::readyRead, this, &SwayOutputWatch::readMessages);
    connect(socket_, &QLocalSocket::disconnected, this, &MonitorWatch::sessionEnded);
    socket_->write(Message(Subscribe, QByteArrayLiteral("[\"output\"]")));
}

void SwayOutputWatch::readMessages()
{
    pending_ += socket_->readAll();
    bool changed = false;
    while (pending_.size() >= HeaderSize) {
        quint32 fields[2];
        std::memcpy(fields, pending_.constData() + Magic.size(), sizeof fields);
        if (!pending_.startsWith(Magic) || fields[0] > LargestMessage) {
            // Not sway's framing: nothing more on this socket can be trusted.
            socket_->abort();
            return;
        }
        if (pending_.size() < HeaderSize + static_cast<qsizetype>(fields[0])) break;
        if (fields[1] == OutputEvent) changed = true;
        pending_.remove(0, HeaderSize + fields[0]);
    }
    if (changed) Q_EMIT monitorsMayHaveChanged();
}
