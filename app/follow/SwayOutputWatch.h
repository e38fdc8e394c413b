// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "app/follow/MonitorWatch.h"

class QLocalSocket;

// sway's output events, subscribed to over its IPC socket. sway before 1.9
// sends none; there an output coming or going shows as workspaces created on
// it or moved off it, so workspace events other than focus changes count
// too. sway closing the socket is the session ending.
class SwayOutputWatch : public MonitorWatch {
    Q_OBJECT
public:
    explicit SwayOutputWatch(const QString& socketPath);
    ~SwayOutputWatch() override;

private:
    // One subscription on a connection of its own: a sway that does not know
    // an event type refuses the whole request it came in.
    class Subscription;

    std::unique_ptr<Subscription> workspaces_;
    std::unique_ptr<Subscription> outputs_;
};
