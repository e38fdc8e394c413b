// SPDX-License-Identifier: MIT
#include "compose/CanvasShrink.h"

#include <algorithm>

VisibleColumns VisibleColumnsOf(const PictureRect& rect, const QImage& canvas)
{
    VisibleColumns columns;
    // With left -100, width 500 and a canvas 300 wide, this gives [100, 400). A rect wholly off
    // either side gives first equal to end. The max with 0 keeps std::clamp's bounds in order for
    // a negative width.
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
    // The sink keeps this raw pointer, so the canvas must outlive the returned shrink and hold on
    // to the same pixel buffer.
    QRgb* const firstPixel = reinterpret_cast<QRgb*>(canvas.bits()) + rect.left + columns.first;
    const qsizetype pixelsPerLine = canvas.bytesPerLine() / 4;
    const int top = rect.top;
    const int canvasHeight = canvas.height();
    auto sink = [=](int row, const std::uint16_t* values) {
        const int y = top + row;
        // The shrink is told only the visible columns, so rows above or below the canvas are
        // dropped here.
        if (y < 0 || y >= canvasHeight) return;
        QRgb* out = firstPixel + y * pixelsPerLine;
        for (int x = 0; x < count; ++x, values += bytesPerPixel)
            out[x] = qRgb(values[2], values[1], values[0]);
    };
    return std::make_unique<AreaShrink>(sourceWidth, sourceHeight, rect.width, rect.height,
                                        bytesPerPixel, columns.first, columns.end, 0, sink);
}
