// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

#include "compose/picture/AreaShrink.h"
#include "compose/picture/PlacePicture.h"

// The columns and rows of `rect` that lie on the canvas, counted from the
// rectangle's own corner (as output pixels of the picture drawn there).
Span VisibleColumnsOf(const PictureRect& rect, const QImage& canvas);
Span VisibleRowsOf(const PictureRect& rect, const QImage& canvas);

// Whether anything of `rect` lands on the canvas.
bool IsVisible(const PictureRect& rect, const QImage& canvas);

// A shrink of pixels stored blue, green, red (3 bytes), or blue, green, red,
// unused (4 bytes: QImage::Format_RGB32's memory order) from a
// sourceWidth x sourceHeight picture into `rect` on the canvas
// (Format_RGB32), clipped to it. `rect` must be visible and no larger than the
// picture.
std::unique_ptr<AreaShrink> MakeCanvasShrink(int sourceWidth, int sourceHeight,
                                             const PictureRect& rect, QImage& canvas,
                                             int bytesPerPixel = 4);

// How a picture is placed on a canvas it is drawn on.
enum class PictureFit {
    Wallpaper,  // the wallpaper's placement rules (PlacePicture) on the 1024 x 768 canvas
    Cover,      // covering the whole canvas, proportions kept (CoverPicture)
};

// One canvas (Format_RGB32) a picture is drawn on in a decode.
struct PictureTarget {
    QImage* canvas = nullptr;
    PictureFit fit = PictureFit::Wallpaper;
};
using PictureTargets = std::vector<PictureTarget>;

// The rectangle a sourceWidth x sourceHeight picture takes on the target's canvas.
PictureRect TargetRect(const PictureTarget& target, int sourceWidth, int sourceHeight);

// Draws the rows of one picture into every target in one pass: each visible
// target gets its own area shrink, or, where the target is larger than the
// picture (a small picture covering a monitor), keeps the source rows that
// show and enlarges them smoothly in finish(). Rows as for MakeCanvasShrink.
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
