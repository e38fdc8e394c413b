// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

// The note font as the settings file and the font dialog know it.
struct NoteFont {
    QString name = QStringLiteral("Tahoma");
    int size = 9;             // points
    int height = -12;         // pixels, signed: negative = character height, positive = cell height
    int charset = 1;          // 0..255: 0 ANSI, 1 default, 134 GB2312, ...
    std::uint32_t color = 0;  // 0x00BBGGRR
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const NoteFont& a, const NoteFont& b)
    {
        return a.name == b.name && a.size == b.size && a.height == b.height &&
               a.charset == b.charset && a.color == b.color && a.bold == b.bold &&
               a.italic == b.italic && a.underline == b.underline && a.strikeOut == b.strikeOut;
    }
};

// Height that setting a point size gives: -(size * ppi / 72), rounded.
int HeightForSize(int points, int pixelsPerInch);

// Sets the size and the height that goes with it.
void SetNoteFontSize(NoteFont& font, int points, int pixelsPerInch);
