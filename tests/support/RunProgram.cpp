// SPDX-License-Identifier: MIT
#include "support/RunProgram.h"

#include <QDeadlineTimer>
#include <QProcess>

// Starts a program and blocks until it ends, then collects its exit code and both output streams.
// With a whileRunning callback it alternates between that and 2 ms waits; otherwise it makes one
// long wait. A run that fails to start or times out returns early with exit code -1 and the reason
// in err.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const RunOptions& options)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!options.workingDirectory.isEmpty()) process.setWorkingDirectory(options.workingDirectory);
    if (options.inChild) process.setChildProcessModifier(options.inChild);
    process.start(program, arguments);
    ProgramRun run;
    bool ended = false;
    if (options.whileRunning) {
        const QDeadlineTimer deadline(options.timeoutMs);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            options.whileRunning();
            process.waitForFinished(2);
        }
        // A program that never started is also NotRunning, so the error tells the two apart.
        ended =
            process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart;
    } else {
        ended = process.waitForFinished(options.timeoutMs);
    }
    if (!ended) {
        process.kill();
        process.waitForFinished();
        run.err = process.error() == QProcess::FailedToStart ? "failed to start" : "timed out";
        return run;
    }
    // After a crash exitCode() has no meaning, so -1 replaces it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void StopProgram(QProcess& process, int graceMs)
{
    // Nothing to signal or wait for once the program has ended.
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished();
    }
}
