// SPDX-License-Identifier: MIT
#include "compose/ScreenPictureFile.h"

#include <algorithm>
#include <memory>

#include "compose/ScreenPicture.h"
#include "compose/picture/LargeBlock.h"
#include "compose/picture/PictureDraw.h"
#include "util/FileErrors.h"
#include "util/QuilletError.h"

namespace {

constexpr QRgb Black = 0xFF000000u;

}  // namespace

ScreenPictureFile::ScreenPictureFile(const QString& path, const Monitor& monitor,
                                     const CompositionInputs& inputs)
    : size_(monitor.geometry.size()), inputs_(inputs), scale_(monitor.scale), file_(path)
{
    // A file that cannot be opened fails at finish(), in its turn among
    // the steps of the save; the picture is drawn all the same.
    if (file_.open()) png_.emplace(size_.width(), size_.height(), file_.sink());
    noteRows_ = ScreenNoteRows(size_, inputs, scale_);
    // Only the note's rows are ever written: the rest of the block is never
    // touched, so it takes no memory.
    if (noteRows_.end > noteRows_.first) noteCanvas_ = NewLargeImage(size_.width(), size_.height());
    for (std::vector<QRgb>& row : rows_) row.resize(static_cast<std::size_t>(size_.width()));
}

QRgb* ScreenPictureFile::rowToDraw(int y)
{
    // Rows skipped on the way are black.
    while (nextRow_ < y) {
        blackRow(nextRow_);
        rowDrawn(nextRow_);
    }
    return blackRow(y);
}

QRgb* ScreenPictureFile::blackRow(int y)
{
    drawing_ = y >= noteRows_.first && y < noteRows_.end
                   ? reinterpret_cast<QRgb*>(noteCanvas_.scanLine(y))
                   : (rows_[0].data() == above_ ? rows_[1] : rows_[0]).data();
    std::fill(drawing_, drawing_ + size_.width(), Black);
    return drawing_;
}

void ScreenPictureFile::rowDrawn(int y)
{
    nextRow_ = y + 1;
    if (y < noteRows_.first || y >= noteRows_.end) {
        encode(drawing_);
        return;
    }
    if (nextRow_ < noteRows_.end) return;
    DrawScreenNote(noteCanvas_, inputs_, scale_);
    for (int row = noteRows_.first; row < noteRows_.end; ++row)
        encode(reinterpret_cast<const QRgb*>(noteCanvas_.constScanLine(row)));
}

void ScreenPictureFile::encode(const QRgb* row)
{
    if (png_) png_->addRow(row, above_);
    above_ = row;
}

bool ScreenPictureFile::finish()
{
    while (nextRow_ < size_.height()) {
        blackRow(nextRow_);
        rowDrawn(nextRow_);
    }
    return png_ && png_->finish() && file_.commit();
}

MonitorPictures WriteScreenPicturesAsDrawn(
    const Monitors& monitors, const CompositionInputs& inputs,
    const std::function<void(const std::vector<CanvasRows*>& pictures)>& draw)
{
    std::vector<std::unique_ptr<ScreenPictureFile>> files;
    std::vector<CanvasRows*> rows;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        files.push_back(std::make_unique<ScreenPictureFile>(
            ScreenPicturePath(inputs.outputPath, static_cast<int>(i)), monitors[i], inputs));
        rows.push_back(files.back().get());
    }
    draw(rows);
    MonitorPictures pictures;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->finish()) throw QuilletError(CannotCreateFile(files[i]->path()));
        pictures.push_back({monitors[i], files[i]->path()});
    }
    return pictures;
}

void WriteScreenPictureAsDrawn(const QString& path, const Monitor& monitor,
                               const CompositionInputs& inputs)
{
    ScreenPictureFile file(path, monitor, inputs);
    DrawnPictureCanvases(inputs.picturePath, CanvasSizes{false, {}, {&file}});
    if (!file.finish()) throw QuilletError(CannotCreateFile(path));
}
