// SPDX-License-Identifier: MIT
#include "support/RunProgram.h"

#include <QProcess>

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const RunOptions& options)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!options.workingDirectory.isEmpty()) process.setWorkingDirectory(options.workingDirectory);
    if (options.inChild) process.setChildProcessModifier(options.inChild);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = process.error() == QProcess::FailedToStart ? "failed to start" : "timed out";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
