// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include "compose/Monitor.h"

// sway's IPC message types we use.
constexpr quint32 SwayRunCommand = 0;
constexpr quint32 SwayGetOutputs = 3;

// Sends one message over the i3-ipc socket at `socketPath` and returns the
// reply's payload, all within DesktopCallTimeoutMs(). Throws DesktopFailure.
QByteArray SwayRequest(const QString& socketPath, quint32 type, const QByteArray& payload);

// The active outputs of a GET_OUTPUTS reply, in its order: the name, the
// layout rectangle (logical pixels) times the output's scale, the scale.
Monitors SwayOutputs(const QByteArray& reply);
