// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

#include "app/follow/MonitorWatch.h"

class QSocketNotifier;
class XcbConnection;

// RandR's screen, CRTC and output changes, the root window reconfigured (a
// monitor set or deleted) and a new RESOURCE_MANAGER on it (where Xft.dpi,
// the desktop's scale, lives), read from a connection of our own as they
// come.
class X11MonitorWatch : public MonitorWatch {
    Q_OBJECT
public:
    explicit X11MonitorWatch(const QString& display);
    ~X11MonitorWatch() override;

private:
    // Connects and asks for the events; throws DesktopFailure.
    void select(const QString& display);
    void readEvents();

    std::unique_ptr<XcbConnection> x_;
    unsigned int randrFirstEvent_ = 0;
    unsigned int resourceManager_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};
