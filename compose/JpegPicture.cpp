// SPDX-License-Identifier: MIT
#include "compose/JpegPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "compose/AreaShrink.h"
#include "compose/BandPipeline.h"
#include "compose/CanvasShrink.h"
#include "compose/JpegStream.h"
#include "compose/PlacePicture.h"

namespace {

constexpr int PixelBandRows = 16;
constexpr int RingSlots = 4;

// Decodes to whole pixels a band of rows at a time, each band fed to the
// shrink on the second thread. Without a visible rectangle the rows are still
// decoded, so a damaged file fails the same way.
void DrawPixels(JpegStream& stream, const PictureRect& rect, QImage& canvas, bool smoothChroma)
{
    stream.startPixels(smoothChroma);
    const std::size_t rowBytes = static_cast<std::size_t>(stream.width()) * 4;
    std::vector<std::uint8_t> memory(rowBytes * PixelBandRows * RingSlots);
    std::vector<std::uint8_t*> rows(PixelBandRows * RingSlots);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = memory.data() + rowBytes * i;
    int rowsInSlot[RingSlots] = {};

    std::unique_ptr<AreaShrink> shrink;
    if (IsVisible(rect, canvas))
        shrink = MakeCanvasShrink(stream.width(), stream.height(), rect, canvas);
    RunBandPipeline(
        RingSlots,
        [&](int slot) {
            rowsInSlot[slot] = stream.readPixels(
                &rows[static_cast<std::size_t>(slot) * PixelBandRows], PixelBandRows);
            return rowsInSlot[slot] > 0;
        },
        [&](int slot) {
            if (!shrink) return;
            for (int i = 0; i < rowsInSlot[slot]; ++i)
                shrink->addRow(rows[static_cast<std::size_t>(slot) * PixelBandRows +
                                    static_cast<std::size_t>(i)]);
        });
    stream.Finish();
}

std::uint8_t ClampToByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// JFIF's YCbCr to RGB, on averages in units of 1/256.
void ConvertRow(const std::uint16_t* luma, const std::uint16_t* blue, const std::uint16_t* red,
                int count, QRgb* out)
{
    constexpr float unit = 1.0f / 256.0f;
    for (int x = 0; x < count; ++x) {
        const float l = luma[x] * unit;
        const float cb = blue[x] * unit - 128.0f;
        const float cr = red[x] * unit - 128.0f;
        out[x] = qRgb(ClampToByte(l + 1.402f * cr), ClampToByte(l - 0.34414f * cb - 0.71414f * cr),
                      ClampToByte(l + 1.772f * cb));
    }
}

// Decodes the Y, Cb and Cr planes, shrinks each at its own resolution to the
// drawn size, and converts only the shrunk result to RGB. The conversion is
// affine, so converting the averages equals averaging the converted pixels up
// to rounding and clamping; the averages keep 8 fraction bits until then.
// The decoder fills bands of planes on this thread; the shrinks and the
// conversion run on the second one.
void DrawPlanes(JpegStream& stream, const PictureRect& rect, QImage& canvas)
{
    const std::vector<JpegStream::Plane> planes = stream.startPlanes();
    const std::size_t planeCount = planes.size();
    const VisibleColumns columns = VisibleColumnsOf(rect, canvas);
    const int visible = columns.end - columns.first;

    // Shrunk rows wait in a small ring until all three planes have them; the
    // planes finish a given row at most one band apart.
    int bandRowsMost = 0;
    for (const JpegStream::Plane& plane : planes)
        bandRowsMost = std::max(bandRowsMost, plane.bandRows);
    const int ringRows = 2 * (bandRowsMost + 2);
    std::vector<std::vector<std::uint16_t>> shrunk(planeCount);
    std::vector<int> shrunkRows(planeCount, 0);
    std::vector<std::unique_ptr<AreaShrink>> shrinks;
    for (std::size_t c = 0; c < planeCount; ++c) {
        const JpegStream::Plane& plane = planes[c];
        shrunk[c].resize(static_cast<std::size_t>(visible) * ringRows);
        std::uint16_t* ring = shrunk[c].data();
        int* done = &shrunkRows[c];
        auto sink = [ring, visible, ringRows, done](int row, const std::uint16_t* values) {
            std::copy(values, values + visible,
                      ring + static_cast<std::size_t>(row % ringRows) * visible);
            *done = row + 1;
        };
        const ShrinkAxis across{plane.width, rect.width, plane.pixelWidth, stream.width()};
        const ShrinkAxis down{plane.height, rect.height, plane.pixelHeight, stream.height()};
        shrinks.push_back(
            std::make_unique<AreaShrink>(across, down, 1, columns.first, columns.end, 8, sink));
    }

    // Band buffers: bands[slot][plane] points to that plane's row pointers.
    std::vector<std::vector<std::uint8_t>> memory;
    std::vector<std::vector<std::uint8_t*>> rowPointers;
    std::vector<std::vector<std::uint8_t**>> bands(RingSlots);
    for (int slot = 0; slot < RingSlots; ++slot) {
        for (const JpegStream::Plane& plane : planes) {
            memory.emplace_back(static_cast<std::size_t>(plane.bufferWidth) * plane.bandRows);
            std::vector<std::uint8_t*> pointers;
            for (int i = 0; i < plane.bandRows; ++i)
                pointers.push_back(memory.back().data() +
                                   static_cast<std::size_t>(plane.bufferWidth) * i);
            rowPointers.push_back(std::move(pointers));
        }
    }
    for (int slot = 0; slot < RingSlots; ++slot)
        for (std::size_t c = 0; c < planeCount; ++c)
            bands[static_cast<std::size_t>(slot)].push_back(
                rowPointers[static_cast<std::size_t>(slot) * planeCount + c].data());

    int bandsRead = 0;
    const int bandsTotal = (planes[0].height + planes[0].bandRows - 1) / planes[0].bandRows;
    std::vector<int> rowsFed(planeCount, 0);
    int rowsConverted = 0;
    RunBandPipeline(
        RingSlots,
        [&](int slot) {
            if (bandsRead == bandsTotal) return false;
            stream.readPlanes(bands[static_cast<std::size_t>(slot)].data());
            ++bandsRead;
            return true;
        },
        [&](int slot) {
            std::uint8_t** const* band = bands[static_cast<std::size_t>(slot)].data();
            for (std::size_t c = 0; c < planeCount; ++c) {
                const int count = std::min(planes[c].bandRows, planes[c].height - rowsFed[c]);
                for (int i = 0; i < count; ++i) shrinks[c]->addRow(band[c][i]);
                rowsFed[c] += count;
            }
            const int ready = *std::min_element(shrunkRows.begin(), shrunkRows.end());
            for (; rowsConverted < ready; ++rowsConverted) {
                const int y = rect.top + rowsConverted;
                if (y < 0 || y >= canvas.height()) continue;
                const std::size_t at = static_cast<std::size_t>(rowsConverted % ringRows) * visible;
                ConvertRow(shrunk[0].data() + at, shrunk[1].data() + at, shrunk[2].data() + at,
                           visible,
                           reinterpret_cast<QRgb*>(canvas.scanLine(y)) + rect.left + columns.first);
            }
        });
    stream.Finish();
}

// The planes route needs every plane to cover a whole number of picture
// pixels and to be at least as large as the drawn picture, as the shrink
// never enlarges.
bool PlanesFit(const JpegStream& stream, const PictureRect& rect)
{
    if (!stream.hasColourPlanes()) return false;
    for (const JpegStream::Plane& plane : stream.planeSizes()) {
        if (plane.pixelWidth == 0 || plane.pixelHeight == 0 ||
            std::int64_t{plane.pixelWidth} * rect.width > stream.width() ||
            std::int64_t{plane.pixelHeight} * rect.height > stream.height())
            return false;
    }
    return true;
}

}  // namespace

void DrawJpegFile(const QString& path, QImage& canvas, JpegRoute route)
{
    JpegStream stream(path);
    const PictureRect rect = PlacePicture(stream.width(), stream.height());
    if (route == JpegRoute::Fastest && IsVisible(rect, canvas) && PlanesFit(stream, rect))
        DrawPlanes(stream, rect, canvas);
    else
        DrawPixels(stream, rect, canvas, route != JpegRoute::PixelsRepeatedChroma);
}
