#include "compose/PictureDraw.h"

#include <QFileInfo>
#include <exception>
#include <thread>
#include <utility>

#include "compose/BmpPicture.h"
#include "compose/JpegPicture.h"
#include "compose/LargeBlock.h"
#include "compose/PlacePicture.h"

namespace {

// The file name's text from its last "." on, ASCII letters lowered, is
// ".bmp": only then is the file a bitmap.
bool HasBitmapExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || name.size() - dot != 4) return false;
    static const char bitmap[] = ".bmp";
    for (int i = 0; i < 4; ++i) {
        char16_t c = name.at(dot + i).unicode();
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(bitmap[i])) return false;
    }
    return true;
}

}  // namespace

void DrawPictureFile(const QString& path, QImage& canvas)
{
    if (HasBitmapExtension(path))
        DrawBmpFile(path, canvas);
    else
        DrawJpegFile(path, canvas);
}

struct PictureDrawing::Worker {
    QImage canvas;
    std::exception_ptr failure;
    std::thread thread;
};

PictureDrawing::PictureDrawing(const QString& path) : worker_(std::make_unique<Worker>())
{
    Worker* worker = worker_.get();
    worker_->thread = std::thread([worker, path] {
        try {
            // The canvas is made here too: its first touch costs page faults
            // the caller's thread need not wait for.
            worker->canvas = NewLargeImage(WallCanvasWidth, WallCanvasHeight);
            worker->canvas.fill(Qt::black);
            DrawPictureFile(path, worker->canvas);
        } catch (...) {
            worker->failure = std::current_exception();
        }
    });
}

PictureDrawing::~PictureDrawing()
{
    if (worker_->thread.joinable()) worker_->thread.join();
}

QImage PictureDrawing::Take()
{
    if (worker_->thread.joinable()) worker_->thread.join();
    if (worker_->failure) std::rethrow_exception(std::exchange(worker_->failure, nullptr));
    return std::move(worker_->canvas);
}
