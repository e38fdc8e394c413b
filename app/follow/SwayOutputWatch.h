// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include "app/follow/MonitorWatch.h"

class QLocalSocket;

// sway's output events, subscribed to over its IPC socket. sway closing the
// socket is the session ending.
class SwayOutputWatch : public MonitorWatch {
    Q_OBJECT
public:
    explicit SwayOutputWatch(const QString& socketPath);

private:
    void readMessages();

    QLocalSocket* socket_;
    QByteArray pending_;
};
