// SPDX-License-Identifier: MIT
#include "app/follow/SwayOutputWatch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <cstring>
#include <functional>

#include "util/QuilletError.h"

namespace {

// Follows sway's outputs over two IPC connections, one subscribed to workspace events and one to
// output events. Bytes gather in each Subscription until a whole message is there; its type and
// payload then go to a callback both share, which raises monitorsMayHaveChanged for events that
// may concern outputs. The end of the workspace connection is reported as the session's end.
const QByteArray Magic = "i3-ipc";
constexpr qsizetype HeaderSize = 14;  // magic, payload length, message type
constexpr quint32 Subscribe = 2;
constexpr quint32 WorkspaceEvent = 0x80000000;
constexpr quint32 OutputEvent = 0x80000001;
constexpr quint32 LargestMessage = 16 * 1024 * 1024;
constexpr int ConnectMs = 5000;

// The length and type go out in the host's byte order, as the protocol wants: a 10-byte payload
// makes a 24-byte message.
QByteArray Message(quint32 type, const QByteArray& payload)
{
    QByteArray message = Magic;
    const quint32 header[2] = {static_cast<quint32>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    return message + payload;
}

// Workspace changes that come with an output added or removed: a workspace
// made for a new output, or moved off one that went.
bool MayMeanOutputs(const QByteArray& payload)
{
    // A payload that does not parse gives an empty change and so counts as one: a needless look
    // costs less than a missed output.
    const QString change =
        QJsonDocument::fromJson(payload).object().value(QStringLiteral("change")).toString();
    return change != QLatin1String("focus") && change != QLatin1String("urgent") &&
           change != QLatin1String("rename");
}

}  // namespace

class SwayOutputWatch::Subscription {
public:
    // `event` gets each event's type and payload.
    Subscription(const QString& socketPath, const QByteArray& events,
                 std::function<void(quint32, const QByteArray&)> event)
        : event_(std::move(event))
    {
        socket_.connectToServer(socketPath);
        if (!socket_.waitForConnected(ConnectMs))
            throw QuilletError(
                QStringLiteral("sway cannot be reached: %1").arg(socket_.errorString()));
        QObject::connect(&socket_, &QLocalSocket::readyRead, [this] { read(); });
        socket_.write(Message(Subscribe, events));
    }

    QLocalSocket& socket() { return socket_; }

private:
    void read()
    {
        pending_ += socket_.readAll();
        // One read may bring several messages or part of one. With 40 bytes pending and a payload
        // length of 20, the first 34 are handed on and 6 stay for the next read.
        while (pending_.size() >= HeaderSize) {
            quint32 fields[2];
            // Copied out, as the bytes at this offset need not be aligned for a quint32.
            std::memcpy(fields, pending_.constData() + Magic.size(), sizeof fields);
            if (!pending_.startsWith(Magic) || fields[0] > LargestMessage) {
                // Not sway's framing: nothing more on this socket can be trusted.
                socket_.abort();
                return;
            }
            const qsizetype size = HeaderSize + static_cast<qsizetype>(fields[0]);
            if (pending_.size() < size) break;
            event_(fields[1], pending_.mid(HeaderSize, fields[0]));
            pending_.remove(0, size);
        }
    }

    QLocalSocket socket_;
    QByteArray pending_;
    std::function<void(quint32, const QByteArray&)> event_;
};

SwayOutputWatch::SwayOutputWatch(const QString& socketPath)
{
    const auto event = [this](quint32 type, const QByteArray& payload) {
        // The reply to the subscription itself arrives here too, with the request's type, and is
        // passed over.
        if (type == OutputEvent || (type == WorkspaceEvent && MayMeanOutputs(payload)))
            Q_EMIT monitorsMayHaveChanged();
    };
    workspaces_ = std::make_unique<Subscription>(socketPath, "[\"workspace\"]", event);
    outputs_ = std::make_unique<Subscription>(socketPath, "[\"output\"]", event);
    connect(&workspaces_->socket(), &QLocalSocket::disconnected, this, &MonitorWatch::sessionEnded);
}

// Defined here, where Subscription is complete and unique_ptr can delete it.
SwayOutputWatch::~SwayOutputWatch() = default;
