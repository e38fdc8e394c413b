// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Every CR LF, lone CR and lone LF of `text` as one "\n": how the note file,
// a paste and the wrapping all read a line break.
QString UnifyLineBreaks(const QString& text);
