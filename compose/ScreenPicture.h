// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

#include "compose/ComposeWallpaper.h"
#include "compose/Monitor.h"
#include "compose/picture/AreaShrink.h"

// The pictures composed for each monitor at its own size ("Full Screen
// Display"): the picture covering the monitor, the note at the place it has
// on the 1024 x 768 wallpaper and at the size the note box showed it, moved
// inside where it would cross the monitor's edge (ScreenNotePlace.h).

// Where the note sheet's top-left corner sits on a monitor's picture: the
// note position carried from the 1024 x 768 wallpaper to the picture's size,
// rounded down, before the note is moved inside the picture.
QPoint NoteOriginOn(const QSize& picture, int noteX, int noteY);

// Draws the note sheet, the date and the note's lines on a monitor's picture
// at the monitor's scale, the whole sheet on the picture: the sheet by code, the text in the scaled
// font, each display line as given (wrapped at scale 1) at its scaled place. Needs the application
// object; it only paints a QImage, so any thread may.
void DrawScreenNote(QImage& canvas, const CompositionInputs& inputs, double scale);

// The rows of a monitor's picture that DrawScreenNote may paint: those of
// the sheet and of each line drawn, with room to spare for glyphs that
// reach past their cells.
Span ScreenNoteRows(const QSize& canvas, const CompositionInputs& inputs, double scale);

// "OutTest-screen<index>.png" in the output's folder.
QString ScreenPicturePath(const QString& outputPath, int index);

// Draws the note on each monitor's canvas (canvases[i] belongs to
// monitors[i]) and keeps the canvases as the pictures' pixels, for a
// desktop that takes them: nothing is encoded or written. Returns the
// pictures in monitor order.
MonitorPictures DrawScreenPictures(std::vector<QImage> canvases, const Monitors& monitors,
                                   const CompositionInputs& inputs);
