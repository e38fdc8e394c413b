// SPDX-License-Identifier: MIT
#include "compose/picture/CanvasShrink.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The part of [0, length) a canvas of `canvasLength` shows when the span
// starts at `origin` on it.
Span OnCanvas(int origin, int length, int canvasLength)
{
    // Both ends stay within the span and end never drops below first, so a rectangle off the
    // canvas gives an empty span, not a negative one. With origin -30, length 100 and a canvas of
    // 50 the result is {30, 80}; with origin 60 it is {0, 0}.
    const int first = std::clamp(-origin, 0, std::max(length, 0));
    return {first, std::clamp(canvasLength - origin, first, std::max(length, 0))};
}

// The smallest span holding both; an empty one adds nothing.
Span United(Span a, Span b)
{
    // Without these two tests an empty {0, 0} joined to {300, 400} would stretch the result to {0,
    // 400}.
    if (b.end <= b.first) return a;
    if (a.end <= a.first) return b;
    return {std::min(a.first, b.first), std::max(a.end, b.end)};
}

}  // namespace

Span VisibleColumnsOf(const PictureRect& rect, const QSize& canvas)
{
    return OnCanvas(rect.left, rect.width, canvas.width());
}

Span VisibleRowsOf(const PictureRect& rect, const QSize& canvas)
{
    return OnCanvas(rect.top, rect.height, canvas.height());
}

bool IsVisible(const PictureRect& rect, const QSize& canvas)
{
    const Span columns = VisibleColumnsOf(rect, canvas);
    const Span rows = VisibleRowsOf(rect, canvas);
    return columns.end > columns.first && rows.end > rows.first;
}

namespace {

// A shrink of pixels stored blue, green, red (3 bytes), or blue, green, red,
// unused (4 bytes: QImage::Format_RGB32's memory order) from a
// sourceWidth x sourceHeight picture into `rect` on the target, clipped to
// it. `rect` must be visible and no larger than the picture.
std::unique_ptr<AreaShrink> MakeCanvasShrink(int sourceWidth, int sourceHeight,
                                             const PictureRect& rect, const PictureTarget& target,
                                             int bytesPerPixel)
{
    const QSize canvas = target.size();
    const Span columns = VisibleColumnsOf(rect, canvas);
    const int count = columns.end - columns.first;
    const int firstColumn = rect.left + columns.first;
    const int top = rect.top;
    // Captured by value, since the shrink calls this after the function has returned. Only the
    // target's pointers are copied, so the canvas or row receiver behind them must outlive the
    // shrink.
    auto sink = [=](int row, const std::uint16_t* values) {
        const int y = top + row;
        // The values start at the first visible column, not at the rectangle's left edge: a left
        // of -30 makes columns.first 30 and firstColumn 0.
        QRgb* out = target.rowToDraw(y) + firstColumn;
        int x = 0;
#if defined(__SSE2__)
        // Four values a pixel are already blue, green, red in memory order.
        if (bytesPerPixel == 4) {
            // Sets the alpha byte whatever the unused fourth value holds, as qRgb does in the loop
            // below.
            const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            // Four pixels are 16 values, two registers' worth. Stopping at x + 4 <= count keeps
            // the store inside the visible columns.
            for (; x + 4 <= count; x += 4, values += 16) {
                const __m128i* from = reinterpret_cast<const __m128i*>(values);
                const __m128i bytes =
                    _mm_packus_epi16(_mm_loadu_si128(from), _mm_loadu_si128(from + 1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(bytes, opaque));
            }
        }
#endif
        // Takes the up to three pixels left over, or the whole row when pixels have 3 bytes or
        // SSE2 is missing.
        for (; x < count; ++x, values += bytesPerPixel)
            out[x] = qRgb(values[2], values[1], values[0]);
        target.rowDrawn(y);
    };
    // The axes carry the rectangle's full size, so clipping changes which pixels are made but not
    // the scale. The 0 asks for averages without fraction bits, which the sink can store as bytes
    // directly.
    return std::make_unique<AreaShrink>(ShrinkAxis{sourceWidth, rect.width},
                                        ShrinkAxis{sourceHeight, rect.height}, bytesPerPixel,
                                        columns, VisibleRowsOf(rect, canvas), 0, sink);
}

}  // namespace

PictureRect TargetRect(const PictureTarget& target, int sourceWidth, int sourceHeight)
{
    // Only Cover depends on the canvas size; the wallpaper's rectangle follows from the picture's
    // size alone.
    if (target.fit == PictureFit::Cover) {
        const QSize canvas = target.size();
        return CoverPicture(sourceWidth, sourceHeight, canvas.width(), canvas.height());
    }
    return PlacePicture(sourceWidth, sourceHeight);
}

// A picture smaller than its rectangle: the area shrink never enlarges, so the
// source rows that show are kept and sampled bilinearly (pixel centres on
// pixel centres) once all have arrived. The kept part is at most the visible
// canvas area at the source's scale, never the whole of a tall picture.
struct TargetFills::Enlargement {
    Enlargement(int width, int height, const PictureRect& placed, const PictureTarget& drawn,
                int pixelBytes)
        : target(drawn),
          rect(placed),
          sourceWidth(width),
          sourceHeight(height),
          bytesPerPixel(pixelBytes)
    {
        const Span columns = VisibleColumnsOf(rect, target.size());
        const Span rows = VisibleRowsOf(rect, target.size());
        // The visible spans count from the rectangle's corner; adding that corner turns them into
        // canvas coordinates.
        canvasColumns = {rect.left + columns.first, rect.left + columns.end};
        canvasRows = {rect.top + rows.first, rect.top + rows.end};
        keptColumns = SourceSpan(columns, rect.width, sourceWidth);
        keptRows = SourceSpan(rows, rect.height, sourceHeight);
        // Three bytes a pixel are kept whatever bytesPerPixel is, as addRow() drops the unused
        // byte.
        kept.resize(static_cast<std::size_t>(keptColumns.end - keptColumns.first) *
                    static_cast<std::size_t>(keptRows.end - keptRows.first) * 3);
    }

    // Where the output pixel centres `shown` of `outputs` sample a source of
    // `sources` pixels: the source pixels they read, neighbours included.
    static Span SourceSpan(Span shown, int outputs, int sources)
    {
        // Output centre c + 0.5 falls on source position (c + 0.5) * step - 0.5. For 100 source
        // pixels drawn as 400, step is 0.25, and shown {100, 300} reads from 24 up to 74 + 2 = 76:
        // one more for the right-hand neighbour, one for the exclusive end.
        const double step = static_cast<double>(sources) / outputs;
        const int from = static_cast<int>(std::floor((shown.first + 0.5) * step - 0.5));
        const int to = static_cast<int>(std::floor((shown.end - 0.5) * step - 0.5)) + 2;
        // At the picture's edges the centres fall outside it (from would be -1 for output pixel
        // 0), so the span is cut to real pixels and still holds at least one.
        return {std::clamp(from, 0, sources - 1), std::clamp(to, 1, sources)};
    }

    void addRow(const std::uint8_t* row)
    {
        // Counts skipped rows too, so every source row must be passed in, in order, even those
        // outside keptRows.
        const int y = sourceRow++;
        if (y < keptRows.first || y >= keptRows.end) return;
        const int width = keptColumns.end - keptColumns.first;
        std::uint8_t* out = kept.data() + static_cast<std::size_t>(y - keptRows.first) * width * 3;
        const std::uint8_t* in = row + static_cast<std::size_t>(keptColumns.first) * bytesPerPixel;
        for (int x = 0; x < width; ++x, in += bytesPerPixel, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }

    // One axis of the bilinear sampling: the two kept pixels and the weight
    // of the second, in 1/256.
    struct Tap {
        // Both indexes count from the start of the kept span, not of the source.
        int first;
        int second;
        int weight;
    };
    static std::vector<Tap> Taps(int first, int end, int origin, int outputs, int sources,
                                 Span keptSpan)
    {
        std::vector<Tap> taps;
        const double step = static_cast<double>(sources) / outputs;
        for (int c = first; c < end; ++c) {
            // Centres beyond the outermost source pixels take the edge pixel's colour. With 100
            // pixels drawn as 400 from origin 0, c = 100 gives 24.625: low 24, high 25, weight
            // 0.625 * 256 = 160.
            const double at = std::clamp((c - origin + 0.5) * step - 0.5, 0.0, sources - 1.0);
            const int low =
                std::clamp(static_cast<int>(std::floor(at)), keptSpan.first, keptSpan.end - 1);
            // At the last kept pixel both taps are the same one, so the weight no longer matters.
            const int high = std::min(low + 1, keptSpan.end - 1);
            const int weight = static_cast<int>(std::lround((at - low) * 256));
            taps.push_back(
                {low - keptSpan.first, high - keptSpan.first, std::clamp(weight, 0, 256)});
        }
        return taps;
    }

    void finish()
    {
        const int width = keptColumns.end - keptColumns.first;
        // The column taps are the same for each row, so they are worked out once.
        const std::vector<Tap> across = Taps(canvasColumns.first, canvasColumns.end, rect.left,
                                             rect.width, sourceWidth, keptColumns);
        const std::vector<Tap> down =
            Taps(canvasRows.first, canvasRows.end, rect.top, rect.height, sourceHeight, keptRows);
        // Goes down the canvas in order, as CanvasRows requires.
        for (std::size_t r = 0; r < down.size(); ++r) {
            const Tap& v = down[r];
            const std::uint8_t* upper = kept.data() + static_cast<std::size_t>(v.first) * width * 3;
            const std::uint8_t* lower =
                kept.data() + static_cast<std::size_t>(v.second) * width * 3;
            const int y = canvasRows.first + static_cast<int>(r);
            QRgb* out = target.rowToDraw(y) + canvasColumns.first;
            for (const Tap& h : across) {
                int value[3];
                for (int c = 0; c < 3; ++c) {
                    const int top = upper[h.first * 3 + c] * (256 - h.weight) +
                                    upper[h.second * 3 + c] * h.weight;
                    const int bottom = lower[h.first * 3 + c] * (256 - h.weight) +
                                       lower[h.second * 3 + c] * h.weight;
                    // Each pass scales by 256, so the sum is in 1/65536 and 1 << 15 rounds it to
                    // nearest. Blending 100 and 200 with weight 160 gives 162.5, stored as 163.
                    // The weights of a pass add up to 256, so the result cannot exceed 255 and the
                    // sum fits an int.
                    value[c] = (top * (256 - v.weight) + bottom * v.weight + (1 << 15)) >> 16;
                }
                *out++ = qRgb(value[2], value[1], value[0]);
            }
            target.rowDrawn(y);
        }
    }

    const PictureTarget target;
    const PictureRect rect;
    const int sourceWidth;
    const int sourceHeight;
    const int bytesPerPixel;
    Span canvasColumns;  // on the canvas
    Span canvasRows;
    Span keptColumns;  // of the source
    Span keptRows;
    std::vector<std::uint8_t> kept;  // blue, green, red
    int sourceRow = 0;
};

TargetFills::TargetFills(int sourceWidth, int sourceHeight, const PictureTargets& targets,
                         int bytesPerPixel)
{
    for (const PictureTarget& target : targets) {
        const PictureRect rect = TargetRect(target, sourceWidth, sourceHeight);
        // Both kinds of drawing below rely on a non-empty visible part.
        if (!IsVisible(rect, target.size())) continue;
        // One enlarged axis is enough to rule out the area shrink; a rectangle of exactly the
        // picture's size still goes to it.
        if (rect.width > sourceWidth || rect.height > sourceHeight)
            enlargements_.push_back(std::make_unique<Enlargement>(sourceWidth, sourceHeight, rect,
                                                                  target, bytesPerPixel));
        else
            shrinks_.push_back(
                MakeCanvasShrink(sourceWidth, sourceHeight, rect, target, bytesPerPixel));
    }
}

// Defined here because Enlargement is incomplete in the header, and unique_ptr needs the whole
// type to delete it.
TargetFills::~TargetFills() = default;

bool TargetFills::anyVisible() const { return !shrinks_.empty() || !enlargements_.empty(); }

Span TargetFills::sourceColumns() const
{
    // The result is one span around all targets, gaps included: {0, 10} and {50, 60} give {0, 60}.
    // DrawPlanes converts only these columns.
    Span all;
    for (const auto& shrink : shrinks_) all = United(all, shrink->sourceColumns());
    for (const auto& enlargement : enlargements_) all = United(all, enlargement->keptColumns);
    return all;
}

Span TargetFills::sourceRows() const
{
    // A caller may leave rows outside this span unfilled, but must still pass them to addRows(),
    // which finds a row's place by counting.
    Span all;
    for (const auto& shrink : shrinks_) all = United(all, shrink->sourceRows());
    for (const auto& enlargement : enlargements_) all = United(all, enlargement->keptRows);
    return all;
}

void TargetFills::addRows(const std::uint8_t* const* rows, int count)
{
    for (const auto& shrink : shrinks_) shrink->addRows(rows, count);
    for (const auto& enlargement : enlargements_)
        for (int i = 0; i < count; ++i) enlargement->addRow(rows[i]);
}

void TargetFills::finish()
{
    // The shrinks draw from addRows() and need nothing here. Called before the last kept row has
    // arrived, this would blend in the zeros `kept` starts with; called twice, it would hand rows
    // to a CanvasRows again.
    for (const auto& enlargement : enlargements_) enlargement->finish();
}
