// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "compose/ComposeWallpaper.h"
#include "compose/Monitor.h"
#include "compose/picture/AreaShrink.h"
#include "compose/picture/CanvasShrink.h"
#include "compose/picture/FastPng.h"
#include "util/AtomicFile.h"

// A monitor's picture written to its PNG file while the picture is drawn,
// never held whole: a 4K picture is 33 MB of fresh memory to fill, and
// most of a composition's time when it is. Rows away from the note are
// encoded as they are drawn, from two rows' memory. The rows the note
// covers wait on a canvas of the picture's size of which only they are
// ever touched; once the last of them is drawn, the note is drawn over them
// as DrawScreenNote draws it on a whole canvas, so the pixels are the
// same, and they follow. The file replaces the previous one only when
// finish() succeeds; otherwise the previous one stays.
class ScreenPictureFile : public CanvasRows {
public:
    ScreenPictureFile(const QString& path, const Monitor& monitor, const CompositionInputs& inputs);

    const QString& path() const { return file_.path(); }

    QSize size() const override { return size_; }
    QRgb* rowToDraw(int y) override;
    void rowDrawn(int y) override;

    // After the drawing: rows never drawn are black; the file is ended and
    // put in place. False when it could not be written.
    [[nodiscard]] bool finish();

private:
    // Row y's memory, made black: the note canvas's row, or the spare one
    // of the two, the other holding the row above.
    QRgb* blackRow(int y);
    void encode(const QRgb* row);

    QSize size_;
    const CompositionInputs inputs_;
    double scale_;
    AtomicFile file_;
    std::optional<FastPngRows> png_;
    Span noteRows_;
    QImage noteCanvas_;
    std::vector<QRgb> rows_[2];
    QRgb* drawing_ = nullptr;      // the row being drawn
    const QRgb* above_ = nullptr;  // the last row encoded
    int nextRow_ = 0;              // the next row to draw
};

// Writes each monitor's picture to ScreenPicturePath(inputs.outputPath, i)
// while `draw` draws the picture: it is handed one ScreenPictureFile per
// monitor drawn, in monitor order, to draw onto as canvases given by rows. Then
// the files are put in place in monitor order. A monitor of the same size
// and scale as an earlier one is not drawn again: its file is a copy of
// that one's. Returns the pictures.
// Throws QuilletError "Cannot create file %s" for the first picture that
// could not be written, the ones after it left as they were; an exception
// from `draw` leaves every file as it was.
MonitorPictures WriteScreenPicturesAsDrawn(
    const Monitors& monitors, const CompositionInputs& inputs,
    const std::function<void(const std::vector<CanvasRows*>& pictures)>& draw);

// The same for one monitor's picture alone, written to `path` as the
// picture file (inputs.picturePath) is decoded. Throws as DrawPictureFile,
// and QuilletError "Cannot create file %s".
void WriteScreenPictureAsDrawn(const QString& path, const Monitor& monitor,
                               const CompositionInputs& inputs);
