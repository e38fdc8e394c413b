// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The program's arguments, its own name left out, in the locale's encoding.
QStringList CommandLineArguments(int argc, char** argv);

// Says on standard error what is wrong with the command line of `program`,
// then how to use it; returns the exit code for a command line refused.
int RefuseCommandLine(const QString& program, const QString& error, const QString& usage);

// Says on standard error, in one line, which arguments `program` ignored.
void SayIgnored(const QString& program, const QStringList& ignored);
