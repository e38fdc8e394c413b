// SPDX-License-Identifier: MIT
#include "util/ConsoleLine.h"

// Writes text as one C string, so an embedded null cuts it short before the line break.
void PrintLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}
