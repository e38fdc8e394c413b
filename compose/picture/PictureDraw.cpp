// SPDX-License-Identifier: MIT
#include "compose/picture/PictureDraw.h"

#include "compose/picture/BmpPicture.h"
#include "compose/picture/JpegPicture.h"
#include "compose/picture/LargeBlock.h"
#include "compose/picture/PictureFile.h"
#include "compose/picture/PictureLayerCache.h"
#include "compose/picture/PlacePicture.h"
#include "compose/picture/QtPicture.h"

namespace {

// Fresh black canvases of those sizes (Format_RGB32).
PictureCanvases NewPictureCanvases(const CanvasSizes& sizes)
{
    PictureCanvases canvases;
    // Without a wallpaper the image stays null, which is what TargetsOf tests to leave that target
    // out.
    if (sizes.wallpaper) {
        canvases.wallpaper = NewLargeImage(WallCanvasWidth, WallCanvasHeight);
        // The block comes from aligned_alloc with undefined contents, so any pixel the picture
        // does not reach needs this fill to be black.
        canvases.wallpaper.fill(Qt::black);
    }
    for (const QSize& size : sizes.covers) {
        canvases.covers.push_back(NewLargeImage(size.width(), size.height()));
        canvases.covers.back().fill(Qt::black);
    }
    return canvases;
}

// The targets that draw onto those canvases and the ones given by rows.
PictureTargets TargetsOf(PictureCanvases& canvases, const std::vector<CanvasRows*>& coveredRows)
{
    // The targets point into `canvases`, so its vector must not grow or be moved while they are in
    // use.
    PictureTargets targets;
    if (!canvases.wallpaper.isNull())
        targets.push_back({&canvases.wallpaper, PictureFit::Wallpaper});
    for (QImage& canvas : canvases.covers) targets.push_back({&canvas, PictureFit::Cover});
    // A target given by rows has no image: its canvas pointer is null and the CanvasRows stands in
    // its place.
    for (CanvasRows* rows : coveredRows) targets.push_back({nullptr, PictureFit::Cover, rows});
    return targets;
}

}  // namespace

void DrawPictureFile(const QString& path, const PictureTargets& targets)
{
    const PictureKind kind = PictureKindOf(path);
    switch (kind.reader) {
        case PictureReader::Bitmap:
            DrawBmpFile(path, targets);
            break;
        case PictureReader::Qt:
            // PictureKindOf sets a format for this reader alone; for the others it stays empty.
            DrawQtPicture(path, kind.format, targets);
            break;
        case PictureReader::Jpeg:
        case PictureReader::Unknown:
            DrawJpegFile(path, targets);
            break;
    }
}

void DrawPictureFile(const QString& path, QImage& canvas)
{
    DrawPictureFile(path, {{&canvas, PictureFit::Wallpaper}});
}

PictureCanvases DrawnPictureCanvases(const QString& path, const CanvasSizes& sizes)
{
    PictureCanvases canvases = NewPictureCanvases(sizes);
    PictureLayers layers(path, sizes);
    // On success the canvases are already filled and the file is not decoded.
    if (layers.fill(canvases, sizes.coveredRows)) return canvases;
    DrawPictureFile(path, TargetsOf(canvases, layers.recording(sizes.coveredRows)));
    // Reached after a complete draw only: a decoder that throws skips this, so half-drawn canvases
    // are never handed over to be kept.
    layers.keep(canvases);
    return canvases;
}
