// SPDX-License-Identifier: MIT
#include "app/instance/RunningInstances.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Both ends of the talk between running instances: the listening side answers requests on a socket
// file, and the asking side finds those files by name and sends a request. A request travels from
// acceptClient to readRequest, which runs the matching callback before it writes the answer, so
// the asker learns the outcome and not just the receipt. The asking functions go through the
// sockets newest first and rely on Ask to tell an unreachable instance from one that was reached
// but stayed silent.
const QByteArray QuitRequest = QByteArrayLiteral("quit");
const QByteArray ClosedAnswer = QByteArrayLiteral("closed\n");
const QByteArray RefusedAnswer = QByteArrayLiteral("refused\n");
const QByteArray ShowRequest = QByteArrayLiteral("show");
const QByteArray ShownAnswer = QByteArrayLiteral("shown\n");

// Longest line worth reading; anything longer is not ours.
constexpr qint64 MaxRequestBytes = 64;

// A client that says nothing useful is dropped after this long.
constexpr int IdleClientMs = 5000;

// A start at 1700000000000 ms gives "instance-0001700000000000-" and then the process id, which
// keeps two starts in the same millisecond apart.
QString SocketNameForNow()
{
    // Zero-padded start time first, so the names sort in start order.
    return QStringLiteral("instance-%1-%2.sock")
        .arg(QDateTime::currentMSecsSinceEpoch(), 16, 10, QLatin1Char('0'))
        .arg(QCoreApplication::applicationPid());
}

}  // namespace

InstanceListener::InstanceListener(const QString& directory, std::function<bool()> closeWindow,
                                   std::function<bool()> bringToFront, QObject* parent)
    : QObject(parent),
      directory_(directory),
      closeWindow_(std::move(closeWindow)),
      bringToFront_(std::move(bringToFront)),
      server_(new QLocalServer(this))
{
    connect(server_, &QLocalServer::newConnection, this, &InstanceListener::acceptClient);
}

InstanceListener::~InstanceListener() { server_->close(); }

bool InstanceListener::listen()
{
    socketPath_ = QDir(directory_).filePath(SocketNameForNow());
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    return server_->listen(socketPath_);
}

void InstanceListener::acceptClient()
{
    // One signal may stand for several waiting clients, so the queue is emptied until it gives
    // null.
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequest(client); });
        // With the client as its context, the timer dies with a client that is deleted earlier.
        QTimer::singleShot(IdleClientMs, client, [client] { client->abort(); });
    }
}

void InstanceListener::readRequest(QLocalSocket* client)
{
    // A request may arrive in pieces; an unfinished line stays buffered until the next readyRead.
    if (!client->canReadLine()) {
        if (client->bytesAvailable() > MaxRequestBytes) client->abort();
        return;
    }
    const QByteArray line = client->readLine(MaxRequestBytes + 1).trimmed();
    QByteArray answer;
    if (line == QuitRequest && !closing_)
        answer = handleQuit() ? ClosedAnswer : RefusedAnswer;
    else if (line == ShowRequest && handleShow())
        answer = ShownAnswer;
    // Unknown lines, a repeated quit and a declined show all end here with an empty answer.
    if (answer.isEmpty()) {
        client->abort();
        return;
    }
    client->write(answer);
    client->flush();
    // A successful quit may already have asked the message loop to end, so the answer is pushed
    // out here instead of being left to the loop.
    client->waitForBytesWritten(1000);
    client->disconnectFromServer();
}

bool InstanceListener::handleQuit()
{
    // Set before the callback, because closing may run a nested message loop in which further
    // requests arrive; those must not start a second close.
    closing_ = true;
    // A failed close was shown to the user; this instance lives on.
    closing_ = closeWindow_();
    return closing_;
}

bool InstanceListener::handleShow() { return !closing_ && bringToFront_(); }

namespace {

QStringList InstanceSocketsNewestFirst(const QString& directory)
{
    QDir dir(directory);
    // Sockets are not regular files; QDir lists them only with the System filter.
    QStringList names = dir.entryList({QStringLiteral("instance-*.sock")},
                                      QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    std::reverse(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : names) paths.append(dir.filePath(name));
    return paths;
}

// A timeout does not count as stale: a busy instance must keep its socket file.
bool IsStale(QLocalSocket::LocalSocketError error)
{
    return error == QLocalSocket::ConnectionRefusedError ||
           error == QLocalSocket::ServerNotFoundError;
}

// The answer of the instance at `path` to `request`, read until a whole line
// came or `deadline` passed (empty when it gave none); nothing when no
// instance could be reached there. A socket nobody listens on any more is
// removed.
std::optional<QByteArray> Ask(const QString& path, const QByteArray& request,
                              const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000)) {
        if (IsStale(socket.error())) QFile::remove(path);
        return std::nullopt;
    }
    socket.write(request + '\n');
    socket.flush();
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        // At least 1 ms, since the time may run out after the loop's check. A failed wait, such as
        // a dropped connection, leaves the answer as it is, possibly empty.
        if (!socket.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        answer += socket.read(MaxRequestBytes);
    }
    return answer;
}

}  // namespace

QuitResult QuitRunningInstance(const QString& directory, int timeoutMs)
{
    // One deadline covers the whole search, and the first instance reached settles the result,
    // even by silence.
    const QDeadlineTimer deadline(timeoutMs);
    for (const QString& path : InstanceSocketsNewestFirst(directory)) {
        const std::optional<QByteArray> answer = Ask(path, QuitRequest, deadline);
        if (!answer) continue;
        if (answer->startsWith(ClosedAnswer)) return QuitResult::Closed;
        return answer->startsWith(RefusedAnswer) ? QuitResult::Refused : QuitResult::NoAnswer;
    }
    return QuitResult::NoInstance;
}

ShowResult ShowRunningInstance(const QString& directory, int timeoutMs)
{
    for (const QString& path : InstanceSocketsNewestFirst(directory)) {
        // The time starts anew for each instance, so three silent ones at 5000 ms can take about
        // 15 seconds.
        const std::optional<QByteArray> answer = Ask(path, ShowRequest, QDeadlineTimer(timeoutMs));
        if (answer && answer->startsWith(ShownAnswer)) return ShowResult::Shown;
    }
    return ShowResult::NoInstance;
}
