// SPDX-License-Identifier: MIT
#include "compose/picture/JpegPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compose/picture/AreaShrink.h"
#include "compose/picture/BandPipeline.h"
#include "compose/picture/CanvasShrink.h"
#include "compose/picture/JpegStream.h"
#include "compose/picture/LargeBlock.h"
#include "compose/picture/PlacePicture.h"
#include "compose/picture/YccPixels.h"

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
            fills.addRows(&rows[static_cast<std::size_t>(slot) * PixelBandRows], rowsInSlot[slot]);
        });
    stream.Finish();
    fills.finish();
}

std::uint8_t ClampToByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

#if defined(__SSE2__)
// Four pixels of ConvertRow in the same float operations, in the same
// order, so the bytes are the same.
int ConvertFours(const std::uint16_t* luma, const std::uint16_t* blue, const std::uint16_t* red,
                 int count, QRgb* out)
{
    const __m128 unit = _mm_set1_ps(1.0f / 256.0f);
    const __m128 centre = _mm_set1_ps(128.0f);
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i zero = _mm_setzero_si128();
    const auto load = [&](const std::uint16_t* values) {
        return _mm_cvtepi32_ps(
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values)), zero));
    };
    const auto toByte = [&](__m128 value) {
        return _mm_cvttps_epi32(
            _mm_add_ps(_mm_max_ps(_mm_min_ps(value, top), _mm_setzero_ps()), half));
    };
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128 l = _mm_mul_ps(load(luma + x), unit);
        const __m128 cb = _mm_sub_ps(_mm_mul_ps(load(blue + x), unit), centre);
        const __m128 cr = _mm_sub_ps(_mm_mul_ps(load(red + x), unit), centre);
        const __m128i r = toByte(_mm_add_ps(l, _mm_mul_ps(_mm_set1_ps(1.402f), cr)));
        const __m128i g = toByte(_mm_sub_ps(_mm_sub_ps(l, _mm_mul_ps(_mm_set1_ps(0.34414f), cb)),
                                            _mm_mul_ps(_mm_set1_ps(0.71414f), cr)));
        const __m128i b = toByte(_mm_add_ps(l, _mm_mul_ps(_mm_set1_ps(1.772f), cb)));
        const __m128i pixels = _mm_or_si128(
            _mm_or_si128(b, _mm_slli_epi32(g, 8)),
            _mm_or_si128(_mm_slli_epi32(r, 16), _mm_set1_epi32(static_cast<int>(0xFF000000u))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
    }
    return x;
}
#endif

// JFIF's YCbCr to RGB, on averages in units of 1/256.
void ConvertRow(const std::uint16_t* luma, const std::uint16_t* blue, const std::uint16_t* red,
                int count, QRgb* out)
{
    constexpr float unit = 1.0f / 256.0f;
    int x = 0;
#if defined(__SSE2__)
    x = ConvertFours(luma, blue, red, count, out);
#endif
    for (; x < count; ++x) {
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
                 const PictureRect& rect, const PictureTarget& target)
        : rect_(rect), target_(target)
    {
        const QSize canvas = target.size();
        const Span columns = VisibleColumnsOf(rect, canvas);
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
            shrinks_.push_back(std::make_unique<AreaShrink>(across, down, 1, columns,
                                                            VisibleRowsOf(rect, canvas), 8, sink));
        }
    }

    void addRows(std::size_t plane, const std::uint8_t* const* rows, int count)
    {
        shrinks_[plane]->addRows(rows, count);
    }

    // Converts the rows every plane has shrunk so far.
    void convertReady()
    {
        const int ready = *std::min_element(shrunkRows_.begin(), shrunkRows_.end());
        for (; rowsConverted_ < ready; ++rowsConverted_) {
            const int y = rect_.top + rowsConverted_;
            if (y < 0 || y >= canvasHeight_) continue;
            const std::size_t at = static_cast<std::size_t>(rowsConverted_ % ringRows_) * visible_;
            ConvertRow(shrunk_[0].data() + at, shrunk_[1].data() + at, shrunk_[2].data() + at,
                       visible_, target_.rowToDraw(y) + rect_.left + firstColumn_);
            target_.rowDrawn(y);
        }
    }

private:
    const PictureRect rect_;
    const PictureTarget target_;
    const int canvasHeight_ = target_.size().height();
    int visible_ = 0;
    int firstColumn_ = 0;
    int ringRows_ = 0;
    std::vector<std::vector<std::uint16_t>> shrunk_;
    std::vector<int> shrunkRows_;
    std::vector<std::unique_ptr<AreaShrink>> shrinks_;
    int rowsConverted_ = 0;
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
void DrawPlanes(JpegStream& stream,
                const std::vector<std::pair<PictureRect, PictureTarget>>& places,
                const PictureTargets& pixelTargets)
{
    const std::vector<JpegStream::Plane> planes = stream.startPlanes();
    const std::size_t planeCount = planes.size();
    std::vector<std::unique_ptr<PlanesTarget>> targets;
    for (const auto& [rect, target] : places)
        targets.push_back(std::make_unique<PlanesTarget>(planes, stream, rect, target));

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
    TargetFills fills(stream.width(), stream.height(), pixelTargets);
    const bool pixelsWanted = fills.anyVisible();
    // Only the pixels some target shows are converted; a cover fill crops
    // rows or columns of the picture.
    const Span pixelColumns = fills.sourceColumns();
    const Span pixelRows = fills.sourceRows();
    const std::size_t pixelRowBytes = static_cast<std::size_t>(stream.width()) * 4;
    // Megabytes for a large picture, written right away: a huge page's one
    // fault instead of hundreds.
    const LargeBlock pixels(
        pixelsWanted ? pixelRowBytes * static_cast<std::size_t>(bandPictureRows) * RingSlots : 0);
    int pixelRowsInSlot[RingSlots] = {};
    YccPixels toPixels(stream.width(),
                       {planes[0].pixelWidth, planes[1].pixelWidth, planes[2].pixelWidth});

    int bandsRead = 0;
    const int bandsTotal = (planes[0].height + planes[0].bandRows - 1) / planes[0].bandRows;
    std::vector<int> rowsFed(planeCount, 0);
    // The ring's rows, slot by slot, a band's in a row for the shrinks.
    std::vector<std::uint8_t*> pixelRow;
    if (pixelsWanted)
        for (int i = 0; i < bandPictureRows * RingSlots; ++i)
            pixelRow.push_back(reinterpret_cast<std::uint8_t*>(pixels.data()) +
                               pixelRowBytes * static_cast<std::size_t>(i));
    RunBandPipeline(
        RingSlots,
        [&](int slot) {
            if (bandsRead == bandsTotal) return false;
            std::uint8_t** const* band = bands[static_cast<std::size_t>(slot)].data();
            stream.readPlanes(band);
            if (pixelsWanted) {
                const int bandTop = bandsRead * bandPictureRows;
                const int rows = std::min(bandPictureRows, stream.height() - bandTop);
                std::pair<int, int> chromaRows{-1, -1};
                for (int i = 0; i < rows; ++i) {
                    if (bandTop + i < pixelRows.first || bandTop + i >= pixelRows.end) continue;
                    const std::pair<int, int> shared{i / planes[1].pixelHeight,
                                                     i / planes[2].pixelHeight};
                    if (shared != chromaRows)
                        toPixels.setChroma(band[1][shared.first], band[2][shared.second],
                                           pixelColumns);
                    chromaRows = shared;
                    toPixels.convert(
                        band[0][i / planes[0].pixelHeight], pixelColumns,
                        pixelRow[static_cast<std::size_t>(slot * bandPictureRows + i)]);
                }
                pixelRowsInSlot[slot] = rows;
            }
            ++bandsRead;
            return true;
        },
        [&](int slot) {
            std::uint8_t** const* band = bands[static_cast<std::size_t>(slot)].data();
            for (std::size_t c = 0; c < planeCount; ++c) {
                const int count = std::min(planes[c].bandRows, planes[c].height - rowsFed[c]);
                for (const auto& target : targets) target->addRows(c, band[c], count);
                rowsFed[c] += count;
            }
            for (const auto& target : targets) target->convertReady();
            if (pixelsWanted)
                fills.addRows(&pixelRow[static_cast<std::size_t>(slot * bandPictureRows)],
                              pixelRowsInSlot[slot]);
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
    std::vector<std::pair<PictureRect, PictureTarget>> places;
    PictureTargets pixelTargets;
    bool wallpaperFits = true;
    for (const PictureTarget& target : targets) {
        const PictureRect rect = TargetRect(target, stream.width(), stream.height());
        if (!IsVisible(rect, target.size())) continue;
        if (route == JpegRoute::Fastest && PlanesFit(stream, rect)) {
            places.emplace_back(rect, target);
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
