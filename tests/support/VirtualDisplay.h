// SPDX-License-Identifier: MIT
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

#include "support/RunProgram.h"

// A headless X server that keeps its resources when the last client leaves
// (-noreset), so a retained root pixmap survives the setter's exit. It picks a
// free display number itself (-displayfd), so tests side by side never race.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const QString& geometry = QStringLiteral("320x240x24"))
    {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
             QStringLiteral("0"), geometry});
        if (!server_.waitForStarted(5000)) return;
        // A loaded machine can take a while to start one.
        const QDeadlineTimer deadline(30000);
        while (!server_.canReadLine() && !deadline.hasExpired()) server_.waitForReadyRead(100);
        const QString number = QString::fromUtf8(server_.readLine()).trimmed();
        if (!number.isEmpty()) display_ = QLatin1Char(':') + number;
    }
    ~VirtualDisplay() { StopProgram(server_, 2000); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};
