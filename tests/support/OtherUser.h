// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <iostream>

#include "support/RunProgram.h"

// Another local user for the security cases: "nobody", reached through
// setpriv. Only root can become someone else, so these cases skip otherwise.
inline bool CanActAsOtherUser()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

// Runs `command` as the other user; whether it ran and ended with 0.
inline bool RunAsOtherUser(const QStringList& command)
{
    const ProgramRun run =
        RunProgram(QStringLiteral("setpriv"),
                   QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                               QStringLiteral("--clear-groups")} +
                       command,
                   QProcessEnvironment::systemEnvironment(), 10000);
    if (run.exitCode != 0) std::cerr << run.out.toStdString() << run.err.toStdString();
    return run.exitCode == 0;
}
