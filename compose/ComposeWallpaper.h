#pragma once

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "compose/NoteFont.h"

// Everything one composition needs, read from the working state.
struct CompositionInputs {
    QString picturePath;
    std::int16_t noteX = 0;
    std::int16_t noteY = 0;
    std::int16_t spacing = 0;
    NoteFont font;
    QStringList noteLines;  // display lines, already wrapped
    QDate today;
    QString outputPath;  // normally AppPath + "OutTest.BMP"
};

// "OutTest.BMP" in the given program directory (ending with "/").
QString OutputPathFor(const QString& appPath);

// Draws the wallpaper and writes it as a 24-bit BMP to inputs.outputPath,
// replacing the previous file atomically; returns that path.
// Throws QuilletError: "Cannot open file %s", "Bitmap image is not valid",
// "JPEG error #%d", "Cannot create file %s".
QString ComposeWallpaper(const CompositionInputs& inputs);

// The second half of ComposeWallpaper, for a caller that drew the picture
// itself (PictureDrawing, while the application started): the note sheet, the
// date and the note's lines drawn on `canvas`, then the file written.
// inputs.picturePath is not used.
// How many of the note's lines the sheet holds: the lines whose character
// cells end above the date. Later lines are drawn all the same, over the
// date and below the sheet.
int NoteLinesThatFit(const NoteFont& font, int spacing);

QString DrawNoteAndWrite(QImage& canvas, const CompositionInputs& inputs);
