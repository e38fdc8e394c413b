// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "persist/NoteFont.h"
#include "persist/WallSettings.h"

// Everything one composition needs, read from the working state.
struct CompositionInputs {
    QString picturePath;
    std::int16_t noteX = 0;
    std::int16_t noteY = 0;
    std::int16_t spacing = 0;
    NoteFont font;
    int pixelsPerInch = 96;  // what a font without a height is sized at
    QStringList noteLines;   // display lines, already wrapped
    QDate today;
    QString outputPath;  // normally AppPath + "OutTest.BMP"
};

// The inputs of one composition: the picture, note position, spacing and font
// of the working state, with the note's display lines, the day and the output.
CompositionInputs CompositionInputsFrom(const WallSettings& settings, const QStringList& noteLines,
                                        const QDate& today, const QString& outputPath,
                                        int pixelsPerInch);

// "OutTest.BMP" in the given program directory (ending with "/").
QString OutputPathFor(const QString& appPath);

// How many of the note's lines the sheet holds: the lines whose character
// cells end above the date. Later lines are drawn all the same, over the
// date and below the sheet.
int NoteLinesThatFit(const NoteFont& font, int spacing, int pixelsPerInch);

// The wallpaper's second half, once its picture is drawn on `canvas` (by
// DrawnPictureCanvases, with the monitors' pictures in the same decode):
// the note sheet, the date and the note's lines drawn on it, then written as
// a 24-bit BMP to inputs.outputPath, replacing the previous file atomically;
// returns that path. inputs.picturePath is not used.
// Throws QuilletError "Cannot create file %s".
QString DrawNoteAndWrite(QImage& canvas, const CompositionInputs& inputs);
