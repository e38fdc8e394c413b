// SPDX-License-Identifier: MIT
#include "compose/picture/PictureDraw.h"

#include <exception>
#include <thread>
#include <utility>

#include "compose/picture/BmpPicture.h"
#include "compose/picture/JpegPicture.h"
#include "compose/picture/LargeBlock.h"
#include "compose/picture/PictureFile.h"
#include "compose/picture/PlacePicture.h"
#include "compose/picture/QtPicture.h"

namespace {

// Draws the picture when its reader needs no Qt object: JPEG content and
// plain bitmaps. Returns false, having drawn nothing, for every other file.
bool DrawWithoutQtReaders(const QString& path, const PictureTargets& targets)
{
    switch (ReaderByNameAndSignature(path)) {
        case PictureReader::Bitmap:
            return DrawPlainBmpFile(path, targets);
        case PictureReader::Jpeg:
            DrawJpegFile(path, targets);
            return true;
        default:
            return false;
    }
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

PictureCanvases NewPictureCanvases(const CanvasSizes& sizes)
{
    PictureCanvases canvases;
    if (sizes.wallpaper) {
        canvases.wallpaper = NewLargeImage(WallCanvasWidth, WallCanvasHeight);
        canvases.wallpaper.fill(Qt::black);
    }
    for (const QSize& size : sizes.covers) {
        canvases.covers.push_back(NewLargeImage(size.width(), size.height()));
        canvases.covers.back().fill(Qt::black);
    }
    return canvases;
}

PictureTargets TargetsOf(PictureCanvases& canvases)
{
    PictureTargets targets;
    if (!canvases.wallpaper.isNull())
        targets.push_back({&canvases.wallpaper, PictureFit::Wallpaper});
    for (QImage& canvas : canvases.covers) targets.push_back({&canvas, PictureFit::Cover});
    return targets;
}

PictureCanvases DrawnPictureCanvases(const QString& path, const CanvasSizes& sizes)
{
    PictureCanvases canvases = NewPictureCanvases(sizes);
    DrawPictureFile(path, TargetsOf(canvases));
    return canvases;
}

struct PictureDrawing::Worker {
    QString path;
    CanvasSizes sizes;
    PictureCanvases canvases;
    bool drawn = false;
    std::exception_ptr failure;
    std::thread thread;
};

PictureDrawing::PictureDrawing(const QString& path, CanvasSizes sizes)
    : worker_(std::make_unique<Worker>())
{
    Worker* worker = worker_.get();
    worker->path = path;
    worker->sizes = std::move(sizes);
    worker->thread = std::thread([worker] {
        try {
            // The canvases are made here too: their first touch costs page
            // faults the caller's thread need not wait for.
            worker->canvases = NewPictureCanvases(worker->sizes);
            worker->drawn = DrawWithoutQtReaders(worker->path, TargetsOf(worker->canvases));
        } catch (...) {
            worker->failure = std::current_exception();
        }
    });
}

PictureDrawing::~PictureDrawing()
{
    if (worker_->thread.joinable()) worker_->thread.join();
}

PictureCanvases PictureDrawing::takeAll()
{
    if (worker_->thread.joinable()) worker_->thread.join();
    if (worker_->failure) std::rethrow_exception(std::exchange(worker_->failure, nullptr));
    if (!worker_->drawn) DrawPictureFile(worker_->path, TargetsOf(worker_->canvases));
    return std::move(worker_->canvases);
}

QImage PictureDrawing::take() { return takeAll().wallpaper; }

const CanvasSizes& PictureDrawing::sizes() const { return worker_->sizes; }
