#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// Every running Quillet listens on a local socket in the per-user instance
// directory, so that "quillet /quit" can find one and ask it to close.
//
// The exchange is one line each way: the client sends "quit\n"; the instance
// closes its window (which saves the note and the settings) and only then
// answers "closed\n". Anything else on the socket is ignored.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    // `closeWindow` runs the window's whole close and says whether the window
    // did close; only then is the answer sent.
    InstanceListener(const QString& directory, std::function<bool()> closeWindow,
                     QObject* parent = nullptr);
    ~InstanceListener() override;

    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Publishes this instance's socket; false when it cannot listen.
    bool listen();

private:
    void acceptClient();
    void readRequest(QLocalSocket* client);

    QString directory_;
    QString socketPath_;
    std::function<bool()> closeWindow_;
    QLocalServer* server_;
    bool closing_ = false;
};

enum class QuitResult {
    NoInstance,  // nothing listening: nothing to do
    Closed,      // an instance closed and confirmed it
    NoAnswer,    // an instance took the request but did not confirm in time
};

// Asks the most recently started live instance in `directory` to close and
// waits (at most `timeoutMs`) for its confirmation. Sockets of instances that
// died are removed on the way.
QuitResult QuitRunningInstance(const QString& directory, int timeoutMs = 10000);
