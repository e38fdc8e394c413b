// SPDX-License-Identifier: MIT
#include "support/WholeComposition.h"

#include <QImage>

#include "compose/picture/LargeBlock.h"
#include "compose/picture/PictureDraw.h"
#include "compose/picture/PlacePicture.h"

// Layers one canvas in order, black, picture, note, so whatever the picture leaves uncovered stays
// black and the note lies on top.
QString ComposeWallpaper(const CompositionInputs& inputs)
{
    QImage canvas = NewLargeImage(WallCanvasWidth, WallCanvasHeight);
    canvas.fill(Qt::black);
    DrawPictureFile(inputs.picturePath, canvas);
    return DrawNoteAndWrite(canvas, inputs);
}
