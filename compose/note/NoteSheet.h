// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

constexpr int NoteSheetWidth = 151;
constexpr int NoteSheetHeight = 179;

// The note sheet picture built into the program (151 x 179, drawn opaque on
// the wallpaper and shown under the note box), as QImage::Format_RGB32.
QImage NoteSheet();
