// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// Another local user for the security cases: "nobody", reached through
// setpriv. Only root can become someone else, so these cases skip otherwise.
inline bool CanActAsOtherUser()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

// Runs `command` as the other user; whether it ran and ended with 0.
inline bool RunAsOtherUser(const QStringList& command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups")} +
                      command);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
