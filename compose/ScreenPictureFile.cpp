// SPDX-License-Identifier: MIT
#include "compose/ScreenPictureFile.h"

#include <QFile>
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

namespace {

// Whether two monitors get the same picture: the same size and scale give
// the same crop, and the note at the same place and size.
bool SamePicture(const Monitor& a, const Monitor& b)
{
    return a.geometry.size() == b.geometry.size() && a.scale == b.scale;
}

// Puts a copy of the picture file `from` at `path`, as a picture written there.
bool CopyPicture(const QString& from, const QString& path)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return false;
    return WriteFileAtomically(path, [&source](const FileSink& sink) {
        QByteArray piece;
        while (!(piece = source.read(1 << 20)).isEmpty())
            if (!sink(piece.constData(), piece.size())) return false;
        return source.error() == QFileDevice::NoError;
    });
}

}  // namespace

MonitorPictures WriteScreenPicturesAsDrawn(
    const Monitors& monitors, const CompositionInputs& inputs,
    const std::function<void(const std::vector<CanvasRows*>& pictures)>& draw)
{
    // A monitor the same as an earlier one is not drawn again: its file is
    // a copy of that one's.
    std::vector<std::unique_ptr<ScreenPictureFile>> files;
    std::vector<std::size_t> firstOf(monitors.size());
    std::vector<std::size_t> fileOf(monitors.size());
    std::vector<CanvasRows*> rows;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        std::size_t first = 0;
        while (first < i && !SamePicture(monitors[first], monitors[i])) ++first;
        firstOf[i] = first;
        if (first < i) continue;
        fileOf[i] = files.size();
        files.push_back(std::make_unique<ScreenPictureFile>(
            ScreenPicturePath(inputs.outputPath, static_cast<int>(i)), monitors[i], inputs));
        rows.push_back(files.back().get());
    }
    draw(rows);
    MonitorPictures pictures;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const QString path = ScreenPicturePath(inputs.outputPath, static_cast<int>(i));
        const bool written = firstOf[i] == i ? files[fileOf[i]]->finish()
                                             : CopyPicture(pictures[firstOf[i]].path, path);
        if (!written) throw QuilletError(CannotCreateFile(path));
        pictures.push_back({monitors[i], path});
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
