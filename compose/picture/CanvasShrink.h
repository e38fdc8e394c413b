// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "compose/picture/AreaShrink.h"
#include "compose/picture/PlacePicture.h"

// The columns and rows of `rect` that lie on a canvas of that size, counted
// from the rectangle's own corner (as output pixels of the picture drawn
// there).
Span VisibleColumnsOf(const PictureRect& rect, const QSize& canvas);
Span VisibleRowsOf(const PictureRect& rect, const QSize& canvas);

// Whether anything of `rect` lands on the canvas.
bool IsVisible(const PictureRect& rect, const QSize& canvas);

// How a picture is placed on a canvas it is drawn on.
enum class PictureFit {
    Wallpaper,  // the wallpaper's placement rules (PlacePicture) on the 1024 x 768 canvas
    Cover,      // covering the whole canvas, proportions kept (CoverPicture)
};

// A canvas that is never held whole: each row is handed on as soon as it is
// drawn (a monitor's picture, encoded as it is drawn).
class CanvasRows {
public:
    virtual ~CanvasRows() = default;
    virtual QSize size() const = 0;
    // Memory for row y (size().width() pixels, as Format_RGB32) to draw
    // into. Rows are drawn top to bottom, each at most once, and only the
    // columns the picture covers are written; the rest, and a row never
    // drawn, are black.
    virtual QRgb* rowToDraw(int y) = 0;
    // Row y, the last asked for, is drawn.
    virtual void rowDrawn(int y) = 0;
};

// One canvas (Format_RGB32) a picture is drawn on in a decode: drawn on in
// place, or, with `rows`, a canvas only handed its rows.
struct PictureTarget {
    QImage* canvas = nullptr;
    PictureFit fit = PictureFit::Wallpaper;
    CanvasRows* rows = nullptr;

    QSize size() const { return rows != nullptr ? rows->size() : canvas->size(); }
    QRgb* rowToDraw(int y) const
    {
        return rows != nullptr ? rows->rowToDraw(y) : reinterpret_cast<QRgb*>(canvas->scanLine(y));
    }
    void rowDrawn(int y) const
    {
        if (rows != nullptr) rows->rowDrawn(y);
    }
};
using PictureTargets = std::vector<PictureTarget>;

// The rectangle a sourceWidth x sourceHeight picture takes on the target's canvas.
PictureRect TargetRect(const PictureTarget& target, int sourceWidth, int sourceHeight);

// Draws the rows of one picture into every target in one pass: each visible
// target gets its own area shrink, or, where the target is larger than the
// picture (a small picture covering a monitor), keeps the source rows that
// show and enlarges them smoothly in finish(). Rows hold pixels stored blue,
// green, red (3 bytes a pixel) or blue, green, red, unused (4 bytes:
// QImage::Format_RGB32's memory order).
class TargetFills {
public:
    TargetFills(int sourceWidth, int sourceHeight, const PictureTargets& targets,
                int bytesPerPixel = 4);
    ~TargetFills();
    TargetFills(const TargetFills&) = delete;
    TargetFills& operator=(const TargetFills&) = delete;

    // Whether any target shows some of the picture.
    bool anyVisible() const;
    // The source columns and rows some target shows; the rest of a row
    // addRow() is given is never read, and rows outside are skipped.
    Span sourceColumns() const;
    Span sourceRows() const;
    // Adds the next source row, top to bottom.
    void addRow(const std::uint8_t* row) { addRows(&row, 1); }
    // Adds the next `count` rows, read before it returns.
    void addRows(const std::uint8_t* const* rows, int count);
    // After the last row: draws what only the last rows complete.
    void finish();

private:
    struct Enlargement;
    std::vector<std::unique_ptr<AreaShrink>> shrinks_;
    std::vector<std::unique_ptr<Enlargement>> enlargements_;
};
