// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The names of the active monitors of an X display ("HDMI-1", "eDP-1"), as
// RandR reports them; empty when the display or RandR cannot tell.
QStringList X11MonitorNames(const QString& display);
