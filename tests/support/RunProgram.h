// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

struct ProgramRun {
    int exitCode = -1;  // -1 when it crashed, was killed or never started
    QByteArray out;
    QByteArray err;
};

struct RunOptions {
    int timeoutMs = 20000;
    QString workingDirectory;  // the test's own when empty
    // Runs in the child just before the program starts (a resource limit).
    std::function<void()> inChild;
    // Runs every few milliseconds while the program runs, to watch what it
    // does meanwhile.
    std::function<void()> whileRunning;
};

// Runs `program` to its end, or kills it after the timeout; a run that timed
// out says so in `err`.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const RunOptions& options = {});

inline ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, int timeoutMs)
{
    RunOptions options;
    options.timeoutMs = timeoutMs;
    return RunProgram(program, arguments, environment, options);
}

// Asks a program the test started to end, and kills it when it is still
// there after `graceMs`.
void StopProgram(QProcess& process, int graceMs);
