// SPDX-License-Identifier: MIT
#pragma once

class QPainter;

// Paints the note sheet artwork by code: a pale yellow sheet with a darker
// title strip carrying "Quillet 2.0" and a folded lower-right corner, over
// the 151 x 179 units of the sheet (NoteSheetWidth x NoteSheetHeight) in the
// painter's coordinates. At scale 1 on a 151 x 179 Format_RGB32 picture it
// paints exactly the built-in NoteSheet(); under a larger scale every edge
// and the title's letters are drawn at that scale, not enlarged. Needs the
// application object (the title's font).
void PaintNoteSheet(QPainter& painter);
