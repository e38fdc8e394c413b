// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>

#include "persist/NoteFont.h"

// The QFont that draws like the note font: a negative height is the pixel
// size of the characters, a positive one the whole cell (ascent + descent);
// a zero height takes the size at `pixelsPerInch`.
QFont ToQFont(const NoteFont& font, int pixelsPerInch);

// A 0x00BBGGRR colour as Qt's, and back.
QColor ColorFromBgr(std::uint32_t bgr);
std::uint32_t BgrFromColor(const QColor& color);

// The text colour of the note font.
inline QColor NoteFontColor(const NoteFont& font) { return ColorFromBgr(font.color); }
