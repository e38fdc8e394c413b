// SPDX-License-Identifier: MIT
#include "util/LineBreaks.h"

// Copies the text in one pass, writing LF for each CR.
QString UnifyLineBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            // Skips the LF of a pair, so CR CR LF gives two breaks.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            out += c;
        }
    }
    return out;
}
