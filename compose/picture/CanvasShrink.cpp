// SPDX-License-Identifier: MIT
#include "compose/picture/CanvasShrink.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

VisibleColumns VisibleColumnsOf(const PictureRect& rect, const QImage& canvas)
{
    VisibleColumns columns;
    columns.first = std::clamp(-rect.left, 0, std::max(rect.width, 0));
    columns.end = std::clamp(canvas.width() - rect.left, columns.first, std::max(rect.width, 0));
    return columns;
}

bool IsVisible(const PictureRect& rect, const QImage& canvas)
{
    const VisibleColumns columns = VisibleColumnsOf(rect, canvas);
    return columns.end > columns.first && rect.height > 0 && rect.top < canvas.height() &&
           rect.top + rect.height > 0;
}

std::unique_ptr<AreaShrink> MakeCanvasShrink(int sourceWidth, int sourceHeight,
                                             const PictureRect& rect, QImage& canvas,
                                             int bytesPerPixel)
{
    const VisibleColumns columns = VisibleColumnsOf(rect, canvas);
    const int count = columns.end - columns.first;
    QRgb* const firstPixel = reinterpret_cast<QRgb*>(canvas.bits()) + rect.left + columns.first;
    const qsizetype pixelsPerLine = canvas.bytesPerLine() / 4;
    const int top = rect.top;
    auto sink = [=](int row, const std::uint16_t* values) {
        QRgb* out = firstPixel + (top + row) * pixelsPerLine;
        int x = 0;
#if defined(__SSE2__)
        // Four values a pixel are already blue, green, red in memory order.
        if (bytesPerPixel == 4) {
            const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            for (; x + 4 <= count; x += 4, values += 16) {
                const __m128i* from = reinterpret_cast<const __m128i*>(values);
                const __m128i bytes =
                    _mm_packus_epi16(_mm_loadu_si128(from), _mm_loadu_si128(from + 1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(bytes, opaque));
            }
        }
#endif
        for (; x < count; ++x, values += bytesPerPixel)
            out[x] = qRgb(values[2], values[1], values[0]);
    };
    return std::make_unique<AreaShrink>(
        ShrinkAxis{sourceWidth, rect.width}, ShrinkAxis{sourceHeight, rect.height}, bytesPerPixel,
        Span{columns.first, columns.end}, Span{-rect.top, canvas.height() - rect.top}, 0, sink);
}

PictureRect TargetRect(const PictureTarget& target, int sourceWidth, int sourceHeight)
{
    if (target.fit == PictureFit::Cover)
        return CoverPicture(sourceWidth, sourceHeight, target.canvas->width(),
                            target.canvas->height());
    return PlacePicture(sourceWidth, sourceHeight);
}

// A picture smaller than its rectangle: the area shrink never enlarges, so the
// source rows that show are kept and sampled bilinearly (pixel centres on
// pixel centres) once all have arrived. The kept part is at most the visible
// canvas area at the source's scale, never the whole of a tall picture.
struct TargetFills::Enlargement {
    Enlargement(int width, int height, const PictureRect& placed, QImage& target, int pixelBytes)
        : canvas(target),
          rect(placed),
          sourceWidth(width),
          sourceHeight(height),
          bytesPerPixel(pixelBytes)
    {
        const VisibleColumns columns = VisibleColumnsOf(rect, canvas);
        canvasColumns = {rect.left + columns.first, rect.left + columns.end};
        canvasRows = {std::max(rect.top, 0), std::min(rect.top + rect.height, canvas.height())};
        const auto [firstColumn, endColumn] =
            SourceSpan(columns.first, columns.end, rect.width, sourceWidth);
        const auto [firstRow, endRow] = SourceSpan(
            canvasRows.first - rect.top, canvasRows.second - rect.top, rect.height, sourceHeight);
        keptColumns = {firstColumn, endColumn};
        keptRows = {firstRow, endRow};
        kept.resize(static_cast<std::size_t>(endColumn - firstColumn) * (endRow - firstRow) * 3);
    }

    // Where output pixel centres [first, end) of `outputs` sample a source of
    // `sources` pixels: the source pixels they read, neighbours included.
    static std::pair<int, int> SourceSpan(int first, int end, int outputs, int sources)
    {
        const double step = static_cast<double>(sources) / outputs;
        const int from = static_cast<int>(std::floor((first + 0.5) * step - 0.5));
        const int to = static_cast<int>(std::floor((end - 0.5) * step - 0.5)) + 2;
        return {std::clamp(from, 0, sources - 1), std::clamp(to, 1, sources)};
    }

    void addRow(const std::uint8_t* row)
    {
        const int y = sourceRow++;
        if (y < keptRows.first || y >= keptRows.second) return;
        const int width = keptColumns.second - keptColumns.first;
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
        int first;
        int second;
        int weight;
    };
    static std::vector<Tap> Taps(int first, int end, int origin, int outputs, int sources,
                                 std::pair<int, int> keptSpan)
    {
        std::vector<Tap> taps;
        const double step = static_cast<double>(sources) / outputs;
        for (int c = first; c < end; ++c) {
            const double at = std::clamp((c - origin + 0.5) * step - 0.5, 0.0, sources - 1.0);
            const int low =
                std::clamp(static_cast<int>(std::floor(at)), keptSpan.first, keptSpan.second - 1);
            const int high = std::min(low + 1, keptSpan.second - 1);
            const int weight = static_cast<int>(std::lround((at - low) * 256));
            taps.push_back(
                {low - keptSpan.first, high - keptSpan.first, std::clamp(weight, 0, 256)});
        }
        return taps;
    }

    void finish()
    {
        const int width = keptColumns.second - keptColumns.first;
        const std::vector<Tap> across = Taps(canvasColumns.first, canvasColumns.second, rect.left,
                                             rect.width, sourceWidth, keptColumns);
        const std::vector<Tap> down = Taps(canvasRows.first, canvasRows.second, rect.top,
                                           rect.height, sourceHeight, keptRows);
        for (std::size_t r = 0; r < down.size(); ++r) {
            const Tap& v = down[r];
            const std::uint8_t* upper = kept.data() + static_cast<std::size_t>(v.first) * width * 3;
            const std::uint8_t* lower =
                kept.data() + static_cast<std::size_t>(v.second) * width * 3;
            QRgb* out =
                reinterpret_cast<QRgb*>(canvas.scanLine(canvasRows.first + static_cast<int>(r))) +
                canvasColumns.first;
            for (const Tap& h : across) {
                int value[3];
                for (int c = 0; c < 3; ++c) {
                    const int top = upper[h.first * 3 + c] * (256 - h.weight) +
                                    upper[h.second * 3 + c] * h.weight;
                    const int bottom = lower[h.first * 3 + c] * (256 - h.weight) +
                                       lower[h.second * 3 + c] * h.weight;
                    value[c] = (top * (256 - v.weight) + bottom * v.weight + (1 << 15)) >> 16;
                }
                *out++ = qRgb(value[2], value[1], value[0]);
            }
        }
    }

    QImage& canvas;
    const PictureRect rect;
    const int sourceWidth;
    const int sourceHeight;
    const int bytesPerPixel;
    std::pair<int, int> canvasColumns;
    std::pair<int, int> canvasRows;
    std::pair<int, int> keptColumns;
    std::pair<int, int> keptRows;
    std::vector<std::uint8_t> kept;  // blue, green, red
    int sourceRow = 0;
};

TargetFills::TargetFills(int sourceWidth, int sourceHeight, const PictureTargets& targets,
                         int bytesPerPixel)
{
    for (const PictureTarget& target : targets) {
        const PictureRect rect = TargetRect(target, sourceWidth, sourceHeight);
        if (!IsVisible(rect, *target.canvas)) continue;
        if (rect.width > sourceWidth || rect.height > sourceHeight)
            enlargements_.push_back(std::make_unique<Enlargement>(sourceWidth, sourceHeight, rect,
                                                                  *target.canvas, bytesPerPixel));
        else
            shrinks_.push_back(
                MakeCanvasShrink(sourceWidth, sourceHeight, rect, *target.canvas, bytesPerPixel));
    }
}

TargetFills::~TargetFills() = default;

bool TargetFills::anyVisible() const { return !shrinks_.empty() || !enlargements_.empty(); }

Span TargetFills::sourceColumns() const
{
    return spanOfAll([](const AreaShrink& shrink) { return shrink.sourceColumns(); },
                     [](const Enlargement& enlargement) {
                         return Span{enlargement.keptColumns.first, enlargement.keptColumns.second};
                     });
}

Span TargetFills::sourceRows() const
{
    return spanOfAll([](const AreaShrink& shrink) { return shrink.sourceRows(); },
                     [](const Enlargement& enlargement) {
                         return Span{enlargement.keptRows.first, enlargement.keptRows.second};
                     });
}

template <typename OfShrink, typename OfEnlargement>
Span TargetFills::spanOfAll(OfShrink ofShrink, OfEnlargement ofEnlargement) const
{
    Span all;
    const auto add = [&all](Span span) {
        if (span.end <= span.first) return;
        all = all.end <= all.first
                  ? span
                  : Span{std::min(all.first, span.first), std::max(all.end, span.end)};
    };
    for (const auto& shrink : shrinks_) add(ofShrink(*shrink));
    for (const auto& enlargement : enlargements_) add(ofEnlargement(*enlargement));
    return all;
}

void TargetFills::addRow(const std::uint8_t* row)
{
    for (const auto& shrink : shrinks_) shrink->addRow(row);
    for (const auto& enlargement : enlargements_) enlargement->addRow(row);
}

void TargetFills::finish()
{
    for (const auto& enlargement : enlargements_) enlargement->finish();
}
