// SPDX-License-Identifier: MIT
#include "compose/PictureDraw.h"

#include <exception>
#include <thread>
#include <utility>

#include "compose/BmpPicture.h"
#include "compose/JpegPicture.h"
#include "compose/LargeBlock.h"
#include "compose/PictureFile.h"
#include "compose/PlacePicture.h"
#include "compose/QtPicture.h"

namespace {

// Draws the picture when its reader needs no Qt object: JPEG content and
// plain bitmaps. Returns false, having drawn nothing, for every other file.
bool DrawWithoutQtReaders(const QString& path, QImage& canvas)
{
    switch (ReaderByNameAndSignature(path)) {
        case PictureReader::Bitmap:
            return DrawPlainBmpFile(path, canvas);
        case PictureReader::Jpeg:
            DrawJpegFile(path, canvas);
            return true;
        default:
            return false;
    }
}

}  // namespace

void DrawPictureFile(const QString& path, QImage& canvas)
{
    const PictureKind kind = PictureKindOf(path);
    switch (kind.reader) {
        case PictureReader::Bitmap:
            DrawBmpFile(path, canvas);
            break;
        case PictureReader::Qt:
            DrawQtPicture(path, kind.format, canvas);
            break;
        case PictureReader::Jpeg:
        case PictureReader::Unknown:
            DrawJpegFile(path, canvas);
            break;
    }
}

struct PictureDrawing::Worker {
    QString path;
    QImage canvas;
    bool drawn = false;
    std::exception_ptr failure;
    std::thread thread;
};

PictureDrawing::PictureDrawing(const QString& path) : worker_(std::make_unique<Worker>())
{
    Worker* worker = worker_.get();
    worker->path = path;
    worker->thread = std::thread([worker] {
        try {
            // The canvas is made here too: its first touch costs page faults
            // the caller's thread need not wait for.
            worker->canvas = NewLargeImage(WallCanvasWidth, WallCanvasHeight);
            worker->canvas.fill(Qt::black);
            worker->drawn = DrawWithoutQtReaders(worker->path, worker->canvas);
        } catch (...) {
            worker->failure = std::current_exception();
        }
    });
}

PictureDrawing::~PictureDrawing()
{
    if (worker_->thread.joinable()) worker_->thread.join();
}

QImage PictureDrawing::take()
{
    if (worker_->thread.joinable()) worker_->thread.join();
    if (worker_->failure) std::rethrow_exception(std::exchange(worker_->failure, nullptr));
    if (!worker_->drawn) DrawPictureFile(worker_->path, worker_->canvas);
    return std::move(worker_->canvas);
}
