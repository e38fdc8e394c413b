// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

#include "persist/NoteFont.h"

// Display style index of the style list: 0 Center, 1 Tile, 2 Stretch,
// 3 Full Screen (a picture composed for each monitor at its own size), -1 none.
constexpr int CenterDisplay = 0;
constexpr int TileDisplay = 1;
constexpr int StretchDisplay = 2;
constexpr int FullScreenDisplay = 3;
constexpr int NoDisplayStyle = -1;

// Ranges the spin controls hold their positions in, from 0.
constexpr int NoteXMax = 1024;
constexpr int NoteYMax = 768;
constexpr int SpacingMax = 50;

// The note font's largest size read from the settings, in points either way:
// 1000 points are 1333 pixels at 96 pixels per inch, taller than the
// 768-pixel wallpaper, so no larger note could show one whole character.
constexpr int NoteFontSizeMost = 1000;

// The working state the window's controls hold and the settings file keeps.
// These defaults are the only ones: a missing settings file, or a key
// missing from it, gives them.
struct WallSettings {
    int top = 100;
    int left = 100;
    bool maximized = false;
    std::int16_t noteX = 828;
    std::int16_t noteY = 50;
    std::int16_t spacing = 3;
    int styleIndex = CenterDisplay;
    NoteFont font;
    QString picturePath;
    QString wallFolder;
};
