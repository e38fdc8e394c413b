// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdio>

// Writes `text` and a line break to a standard stream in the locale's
// encoding, as the command-line programs report paths and errors.
void PrintLine(FILE* stream, const QString& text);
