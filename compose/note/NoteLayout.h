// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>

#include "persist/NoteFont.h"

// Offsets of the note's text from the note position, in wallpaper pixels.
constexpr int NoteTextLeft = 10;
constexpr int NoteDateTop = 163;
constexpr int NoteFirstLineTop = 25;

// Heights are signed: a negative character height makes the advance from
// line to line the spacing plus the character height.
inline std::int64_t NoteLineAdvance(const NoteFont& font, int spacing)
{
    return std::int64_t{spacing} - font.height;
}

// The date as the note shows it.
inline QString NoteDateText(const QDate& today)
{
    return QLocale().toString(today, QLocale::ShortFormat);
}
