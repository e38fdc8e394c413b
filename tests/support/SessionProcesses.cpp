// SPDX-License-Identifier: MIT
#include "support/SessionProcesses.h"

#include <unistd.h>

#include <QDir>
#include <QFile>

// Walks the numeric folders of /proc and compares each process's environment, entry by entry, with
// the markers.
std::vector<int> ProcessesWith(const QList<QByteArray>& markers)
{
    std::vector<int> found;
    const int self = static_cast<int>(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number || pid == self) continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        // Fails for processes of other users or ones that ended since the listing; they are
        // skipped.
        if (!environment.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> variables = environment.readAll().split('\0');
        for (const QByteArray& variable : variables) {
            if (markers.contains(variable)) {
                found.push_back(pid);
                // One match is enough, so a process with several markers is listed once.
                break;
            }
        }
    }
    return found;
}
