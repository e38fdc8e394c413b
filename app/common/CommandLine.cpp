// SPDX-License-Identifier: MIT
#include "app/common/CommandLine.h"

#include <cstdio>

#include "util/ConsoleLine.h"

// Turns main's arguments into Qt strings and writes complaints about them to standard error.
QStringList CommandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The usage text goes out through fputs, which adds no newline, so it must bring its own.
int RefuseCommandLine(const QString& program, const QString& error, const QString& usage)
{
    PrintLine(stderr, QStringLiteral("%1: %2").arg(program, error));
    std::fputs(usage.toLocal8Bit().constData(), stderr);
    return 2;
}

void SayIgnored(const QString& program, const QStringList& ignored)
{
    // With nothing ignored it prints nothing, so callers need no check.
    if (ignored.isEmpty()) return;
    PrintLine(stderr,
              QStringLiteral("%1: ignoring unknown %2 %3")
                  .arg(program,
                       ignored.size() == 1 ? QStringLiteral("option") : QStringLiteral("options"),
                       ignored.join(QLatin1Char(' '))));
}
