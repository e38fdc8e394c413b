// SPDX-License-Identifier: MIT
#include "compose/picture/JpegPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "compose/picture/AreaShrink.h"
#include "compose/picture/BandPipeline.h"
#include "compose/picture/CanvasShrink.h"
#include "compose/picture/JpegStream.h"
#include "compose/picture/PlacePicture.h"

namespace {

constexpr int PixelBandRows = 16;
constexpr int RingSlots = 4;

// Decodes to whole pixels a band of rows at a time, each band fed to every
// target's shrink on the second thread. Without a visible target the rows are
// still decoded, so a damaged file fails the same way.
void DrawPixels(JpegStream& stream, const PictureTargets& targets, bool smoothChroma)
{
    stream.startPixels(smoothChroma);
    const std::size_t rowBytes = static_cast<std::size_t>(stream.width()) * 4;
    std::vector<std::uint8_t> memory(rowBytes * PixelBandRows * RingSlots);
    std::vector<std::uint8_t*> rows(PixelBandRows * RingSlots);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = memory.data() + rowBytes * i;
    int rowsInSlot[RingSlots] = {};

    TargetFills fills(stream.width(), stream.height(), targets);
    RunBandPipeline(
        RingSlots,
        [&](int slot) {
            rowsInSlot[slot] = stream.readPixels(
                &rows[static_cast<std::size_t>(slot) * PixelBandRows], PixelBandRows);
            return rowsInSlot[slot] > 0;
        },
        [&](int slot) {
            for (int i = 0; i < rowsInSlot[slot]; ++i)
                fills.addRow(rows[static_cast<std::size_t>(slot) * PixelBandRows +
                                  static_cast<std::size_t>(i)]);
        });
    stream.Finish();
    fills.finish();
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

// One target of the planes route: each plane shrunk at its own resolution
// to the drawn size; shrunk rows wait in a small ring until all three planes
// have them (the planes finish a given row at most one band apart), then are
// converted to RGB on the canvas.
class PlanesTarget {
public:
    PlanesTarget(const std::vector<JpegStream::Plane>& planes, const JpegStream& stream,
                 const PictureRect& rect, QImage& canvas)
        : rect_(rect), canvas_(canvas)
    {
        const VisibleColumns columns = VisibleColumnsOf(rect, canvas);
        visible_ = columns.end - columns.first;
        firstColumn_ = columns.first;
        int bandRowsMost = 0;
        for (const JpegStream::Plane& plane : planes)
            bandRowsMost = std::max(bandRowsMost, plane.bandRows);
        ringRows_ = 2 * (bandRowsMost + 2);
        shrunk_.resize(planes.size());
        shrunkRows_.assign(planes.size(), 0);
        for (std::size_t c = 0; c < planes.size(); ++c) {
            const JpegStream::Plane& plane = planes[c];
            shrunk_[c].resize(static_cast<std::size_t>(visible_) * ringRows_);
            std::uint16_t* ring = shrunk_[c].data();
            int* done = &shrunkRows_[c];
            auto sink = [ring, visible = visible_, ringRows = ringRows_, done](
                            int row, const std::uint16_t* values) {
                std::copy(values, values + visible,
                          ring + static_cast<std::size_t>(row % ringRows) * visible);
                *done = row + 1;
            };
            const ShrinkAxis across{plane.width, rect.width, plane.pixelWidth, stream.width()};
            const ShrinkAxis down{plane.height, rect.height, plane.pixelHeight, stream.height()};
            shrinks_.push_back(
                std::make_unique<AreaShrink>(across, down, 1, columns.first, columns.end, 8, sink));
        }
    }

    void addRow(std::size_t plane, const std::uint8_t* row) { shrinks_[plane]->addRow(row); }

    // Converts the rows every plane has shrunk so far.
    void convertReady()
    {
        const int ready = *std::min_element(shrunkRows_.begin(), shrunkRows_.end());
        for (; rowsConverted_ < ready; ++rowsConverted_) {
            const int y = rect_.top + rowsConverted_;
            if (y < 0 || y >= canvas_.height()) continue;
            const std::size_t at = static_cast<std::size_t>(rowsConverted_ % ringRows_) * visible_;
            ConvertRow(shrunk_[0].data() + at, shrunk_[1].data() + at, shrunk_[2].data() + at,
                       visible_,
                       reinterpret_cast<QRgb*>(canvas_.scanLine(y)) + rect_.left + firstColumn_);
        }
    }

private:
    const PictureRect rect_;
    QImage& canvas_;
    int visible_ = 0;
    int firstColumn_ = 0;
    int ringRows_ = 0;
    std::vector<std::vector<std::uint16_t>> shrunk_;
    std::vector<int> shrunkRows_;
    std::vector<std::unique_ptr<AreaShrink>> shrinks_;
    int rowsConverted_ = 0;
};

// YCbCr to whole pixels for the targets the planes cannot serve, in
// libjpeg's fixed point: each chroma sample repeated over the pixels it
// covers, which their area shrink then averages.
class PlanesToPixels {
public:
    PlanesToPixels(const std::vector<JpegStream::Plane>& planes, int width) : planes_(planes)
    {
        for (int i = 0; i < 256; ++i) {
            const int c = i - 128;
            redFromCr_[i] = (91881 * c + 32768) >> 16;
            blueFromCb_[i] = (116130 * c + 32768) >> 16;
            greenFromCr_[i] = -46802 * c;
            greenFromCb_[i] = -22554 * c + 32768;
        }
        // Each pixel's sample in each plane, looked up rather than divided.
        for (std::size_t c = 0; c < 3; ++c) {
            columns_[c].resize(static_cast<std::size_t>(width));
            for (int x = 0; x < width; ++x)
                columns_[c][static_cast<std::size_t>(x)] = x / planes[c].pixelWidth;
        }
    }

    // Picture row `row` of the band as blue, green, red bytes.
    void convert(std::uint8_t** const* band, int row, std::uint8_t* out) const
    {
        const std::uint8_t* luma = band[0][row / planes_[0].pixelHeight];
        const std::uint8_t* blue = band[1][row / planes_[1].pixelHeight];
        const std::uint8_t* red = band[2][row / planes_[2].pixelHeight];
        const int* lumaAt = columns_[0].data();
        const int* blueAt = columns_[1].data();
        const int* redAt = columns_[2].data();
        const std::size_t width = columns_[0].size();
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            const int y = luma[lumaAt[x]];
            const int cb = blue[blueAt[x]];
            const int cr = red[redAt[x]];
            out[0] = Clamp(y + blueFromCb_[cb]);
            out[1] = Clamp(y + ((greenFromCb_[cb] + greenFromCr_[cr]) >> 16));
            out[2] = Clamp(y + redFromCr_[cr]);
        }
    }

private:
    static std::uint8_t Clamp(int value)
    {
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }

    const std::vector<JpegStream::Plane>& planes_;
    std::vector<int> columns_[3];
    int redFromCr_[256];
    int blueFromCb_[256];
    int greenFromCr_[256];
    int greenFromCb_[256];
};

// Decodes the Y, Cb and Cr planes, shrinks each at its own resolution to
// every drawn size in `places`, and converts only the shrunk results to RGB.
// The conversion is affine, so converting the averages equals averaging the
// converted pixels up to rounding and clamping; the averages keep 8 fraction
// bits until then. Targets larger than a plane (`pixelTargets`: a large
// monitor beside the wallpaper) get whole pixels converted from the same
// planes, so the picture is still decoded once and the wallpaper drawn as
// it is alone. The decoder fills bands of planes (and converts those pixels)
// on this thread; the shrinks and the conversions of the shrunk rows run on
// the second one.
void DrawPlanes(JpegStream& stream, const std::vector<std::pair<PictureRect, QImage*>>& places,
                const PictureTargets& pixelTargets)
{
    const std::vector<JpegStream::Plane> planes = stream.startPlanes();
    const std::size_t planeCount = planes.size();
    std::vector<std::unique_ptr<PlanesTarget>> targets;
    for (const auto& [rect, canvas] : places)
        targets.push_back(std::make_unique<PlanesTarget>(planes, stream, rect, *canvas));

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

    // Whole pixels of each band, for the targets the planes cannot serve.
    int bandPictureRows = 0;
    for (const JpegStream::Plane& plane : planes)
        bandPictureRows = std::max(bandPictureRows, plane.bandRows);
    TargetFills fills(stream.width(), stream.height(), pixelTargets, 3);
    const bool pixelsWanted = fills.anyVisible();
    const std::size_t pixelRowBytes = static_cast<std::size_t>(stream.width()) * 3;
    std::vector<std::uint8_t> pixels(
        pixelsWanted ? pixelRowBytes * static_cast<std::size_t>(bandPictureRows) * RingSlots : 0);
    int pixelRowsInSlot[RingSlots] = {};
    const PlanesToPixels toPixels(planes, stream.width());

    int bandsRead = 0;
    const int bandsTotal = (planes[0].height + planes[0].bandRows - 1) / planes[0].bandRows;
    std::vector<int> rowsFed(planeCount, 0);
    const auto pixelRow = [&](int slot, int row) {
        return pixels.data() +
               pixelRowBytes * static_cast<std::size_t>(slot * bandPictureRows + row);
    };
    RunBandPipeline(
        RingSlots,
        [&](int slot) {
            if (bandsRead == bandsTotal) return false;
            std::uint8_t** const* band = bands[static_cast<std::size_t>(slot)].data();
            stream.readPlanes(band);
            if (pixelsWanted) {
                const int rows =
                    std::min(bandPictureRows, stream.height() - bandsRead * bandPictureRows);
                for (int i = 0; i < rows; ++i) toPixels.convert(band, i, pixelRow(slot, i));
                pixelRowsInSlot[slot] = rows;
            }
            ++bandsRead;
            return true;
        },
        [&](int slot) {
            std::uint8_t** const* band = bands[static_cast<std::size_t>(slot)].data();
            for (std::size_t c = 0; c < planeCount; ++c) {
                const int count = std::min(planes[c].bandRows, planes[c].height - rowsFed[c]);
                for (const auto& target : targets)
                    for (int i = 0; i < count; ++i) target->addRow(c, band[c][i]);
                rowsFed[c] += count;
            }
            for (const auto& target : targets) target->convertReady();
            if (pixelsWanted)
                for (int i = 0; i < pixelRowsInSlot[slot]; ++i) fills.addRow(pixelRow(slot, i));
        });
    stream.Finish();
    fills.finish();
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

void DrawJpegFile(const QString& path, const PictureTargets& targets, JpegRoute route)
{
    JpegStream stream(path);
    // The wallpaper is drawn exactly as it would be alone: by the planes
    // when they fit it, else by whole pixels. Other targets the planes fit
    // share them; the rest get whole pixels converted from the planes.
    std::vector<std::pair<PictureRect, QImage*>> places;
    PictureTargets pixelTargets;
    bool wallpaperFits = true;
    for (const PictureTarget& target : targets) {
        const PictureRect rect = TargetRect(target, stream.width(), stream.height());
        if (!IsVisible(rect, *target.canvas)) continue;
        if (route == JpegRoute::Fastest && PlanesFit(stream, rect)) {
            places.emplace_back(rect, target.canvas);
        } else {
            pixelTargets.push_back(target);
            if (target.fit == PictureFit::Wallpaper) wallpaperFits = false;
        }
    }
    if (!places.empty() && wallpaperFits)
        DrawPlanes(stream, places, pixelTargets);
    else
        DrawPixels(stream, targets, route != JpegRoute::PixelsRepeatedChroma);
}

void DrawJpegFile(const QString& path, QImage& canvas, JpegRoute route)
{
    DrawJpegFile(path, {{&canvas, PictureFit::Wallpaper}}, route);
}
