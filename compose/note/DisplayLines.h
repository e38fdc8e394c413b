// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Longest display line handed on; longer ones keep their first characters.
constexpr int MaxDisplayLineLength = 4096;

// Inner width of the note box: 137 pixels less a 2-pixel margin each side.
constexpr int NoteBoxTextWidth = 133;

// The note's display lines: split at hard line breaks, each paragraph
// word-wrapped to `width` pixels in `font`; an empty last line after a final
// line break is not counted. The note box wraps with this same function, so
// the wallpaper shows exactly the lines the box shows.
QStringList DisplayLines(const QString& note, const QFont& font, int width);
