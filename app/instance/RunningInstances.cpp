#include "app/instance/RunningInstances.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

const QByteArray QuitRequest = QByteArrayLiteral("quit");
const QByteArray ClosedAnswer = QByteArrayLiteral("closed\n");

// Longest line worth reading; anything longer is not ours.
constexpr qint64 MaxRequestBytes = 64;

// A client that says nothing useful is dropped after this long.
constexpr int IdleClientMs = 5000;

QString SocketNameForNow()
{
    // Zero-padded start time first, so the names sort in start order.
    return QStringLiteral("instance-%1-%2.sock")
        .arg(QDateTime::currentMSecsSinceEpoch(), 16, 10, QLatin1Char('0'))
        .arg(QCoreApplication::applicationPid());
}

}  // namespace

InstanceListener::InstanceListener(const QString& directory, std::function<bool()> closeWindow,
                                   QObject* parent)
    : QObject(parent),
      directory_(directory),
      closeWindow_(std::move(closeWindow)),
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
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequest(client); });
        QTimer::singleShot(IdleClientMs, client, [client] { client->abort(); });
    }
}

void InstanceListener::readRequest(QLocalSocket* client)
{
    if (!client->canReadLine()) {
        if (client->bytesAvailable() > MaxRequestBytes) client->abort();
        return;
    }
    const QByteArray line = client->readLine(MaxRequestBytes + 1).trimmed();
    if (line != QuitRequest || closing_) {
        client->abort();
        return;
    }
    closing_ = true;
    if (!closeWindow_()) {
        // The close failed and the user was told; this instance lives on.
        closing_ = false;
        client->abort();
        return;
    }
    client->write(ClosedAnswer);
    client->flush();
    client->waitForBytesWritten(1000);
    client->disconnectFromServer();
}

namespace {

QStringList InstanceSocketsNewestFirst(const QString& directory)
{
    QDir dir(directory);
    QStringList names = dir.entryList({QStringLiteral("instance-*.sock")},
                                      QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    std::reverse(names.begin(), names.end());
    QStringList paths;
    for (const QString& name : names) paths.append(dir.filePath(name));
    return paths;
}

bool IsStale(QLocalSocket::LocalSocketError error)
{
    return error == QLocalSocket::ConnectionRefusedError ||
           error == QLocalSocket::ServerNotFoundError;
}

}  // namespace

QuitResult QuitRunningInstance(const QString& directory, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString& path : InstanceSocketsNewestFirst(directory)) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(1000)) {
            if (IsStale(socket.error())) QFile::remove(path);
            continue;
        }
        socket.write(QuitRequest + '\n');
        socket.flush();
        QByteArray answer;
        while (!answer.contains('\n') && clock.elapsed() < timeoutMs) {
            const int left = static_cast<int>(timeoutMs - clock.elapsed());
            if (!socket.waitForReadyRead(std::max(1, left))) break;
            answer += socket.read(MaxRequestBytes);
        }
        return answer.startsWith(ClosedAnswer) ? QuitResult::Closed : QuitResult::NoAnswer;
    }
    return QuitResult::NoInstance;
}
