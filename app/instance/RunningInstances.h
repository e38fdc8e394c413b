// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// Every running Quillet listens on a local socket in the per-user instance
// directory, so that another start can find one: "quillet /quit" asks it to
// close, a plain start asks it to come to the front instead of opening a
// second window on the same note (whichever closed last would overwrite the
// other's words).
//
// Each exchange is one line each way. "quit\n": the instance closes its window
// (which saves the note and the settings) and only then answers "closed\n".
// A window that stays open answers "refused\n" instead. "show\n": an instance
// the user works in brings its window to the front and answers "shown\n". An
// instance that cannot do what is asked (a second "quit" while it closes, a
// "show" while it works unattended) drops the connection without an answer;
// anything else on the socket is ignored.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    // `closeWindow` runs the window's whole close and says whether the window
    // did close; only then is the answer sent. `bringToFront` says whether
    // the window is one the user works in, and if so brings it to the front.
    InstanceListener(const QString& directory, std::function<bool()> closeWindow,
                     std::function<bool()> bringToFront, QObject* parent = nullptr);
    ~InstanceListener() override;

    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Publishes this instance's socket; false when it cannot listen.
    bool listen();

private:
    void acceptClient();
    void readRequest(QLocalSocket* client);
    bool handleQuit();
    bool handleShow();

    QString directory_;
    QString socketPath_;
    std::function<bool()> closeWindow_;
    std::function<bool()> bringToFront_;
    QLocalServer* server_;
    bool closing_ = false;
};

enum class QuitResult {
    NoInstance,  // nothing listening: nothing to do
    Closed,      // an instance closed and confirmed it
    Refused,     // an instance took the request, and its window stayed open
    NoAnswer,    // an instance took the request but did not confirm in time
};

// Asks the most recently started live instance in `directory` to close and
// waits (at most `timeoutMs`) for its confirmation. Sockets of instances that
// died are removed on the way.
QuitResult QuitRunningInstance(const QString& directory, int timeoutMs = 10000);

enum class ShowResult {
    NoInstance,  // no instance the user works in: this start opens the window
    Shown,       // an instance brought its window to the front
};

// Asks the live instances in `directory`, the most recently started first, to
// bring their window to the front, until one does; each gets at most
// `timeoutMs` to answer. Sockets of instances that died are removed on the
// way.
ShowResult ShowRunningInstance(const QString& directory, int timeoutMs = 5000);
