#include "compose/JpegPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "compose/AreaShrink.h"
#include "compose/CanvasShrink.h"
#include "compose/JpegStream.h"
#include "compose/PlacePicture.h"

namespace {

constexpr int BandRows = 16;

// Decodes to whole pixels, a band of rows at a time, each band fed to the
// shrink. Without a visible rectangle the rows are still decoded, so a
// damaged file fails the same way.
void DrawPixels(JpegStream& stream, const PictureRect& rect, QImage& canvas, bool smoothChroma)
{
    stream.StartPixels(smoothChroma);
    const std::size_t rowBytes = static_cast<std::size_t>(stream.width()) * 4;
    std::vector<std::uint8_t> band(rowBytes * BandRows);
    std::uint8_t* rows[BandRows];
    for (int i = 0; i < BandRows; ++i)
        rows[i] = band.data() + rowBytes * static_cast<std::size_t>(i);

    std::unique_ptr<AreaShrink> shrink;
    if (IsVisible(rect, canvas))
        shrink = MakeCanvasShrink(stream.width(), stream.height(), rect, canvas);
    int got;
    while ((got = stream.ReadPixels(rows, BandRows)) > 0) {
        if (shrink) {
            for (int i = 0; i < got; ++i) shrink->AddRow(rows[i]);
        }
    }
}

std::uint8_t ClampToByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// Decodes the Y, Cb and Cr planes, shrinks each at its own resolution to the
// drawn size, and converts only the shrunk result to RGB. The conversion is
// affine, so converting the averages equals averaging the converted pixels up
// to rounding and clamping; the averages keep 8 fraction bits until then.
void DrawPlanes(JpegStream& stream, const PictureRect& rect, QImage& canvas)
{
    const std::vector<JpegStream::Plane> planes = stream.StartPlanes();
    const VisibleColumns columns = VisibleColumnsOf(rect, canvas);
    const int visible = columns.end - columns.first;
    const std::size_t planeValues = static_cast<std::size_t>(visible) * rect.height;

    std::vector<std::vector<std::uint16_t>> shrunk(planes.size());
    std::vector<std::unique_ptr<AreaShrink>> shrinks;
    std::vector<std::vector<std::uint8_t>> bandMemory(planes.size());
    std::vector<std::vector<std::uint8_t*>> bandRows(planes.size());
    std::vector<std::uint8_t**> bands;
    for (std::size_t c = 0; c < planes.size(); ++c) {
        const JpegStream::Plane& plane = planes[c];
        shrunk[c].resize(planeValues);
        std::uint16_t* out = shrunk[c].data();
        auto sink = [out, visible](int row, const std::uint16_t* values) {
            std::copy(values, values + visible, out + static_cast<std::size_t>(row) * visible);
        };
        const ShrinkAxis across{plane.width, rect.width, plane.pixelWidth, stream.width()};
        const ShrinkAxis down{plane.height, rect.height, plane.pixelHeight, stream.height()};
        shrinks.push_back(
            std::make_unique<AreaShrink>(across, down, 1, columns.first, columns.end, 8, sink));
        bandMemory[c].resize(static_cast<std::size_t>(plane.bufferWidth) * plane.bandRows);
        for (int i = 0; i < plane.bandRows; ++i)
            bandRows[c].push_back(bandMemory[c].data() +
                                  static_cast<std::size_t>(plane.bufferWidth) * i);
        bands.push_back(bandRows[c].data());
    }

    std::vector<int> rowsDone(planes.size(), 0);
    while (rowsDone[0] < planes[0].height) {
        stream.ReadPlanes(bands.data());
        for (std::size_t c = 0; c < planes.size(); ++c) {
            const int count = std::min(planes[c].bandRows, planes[c].height - rowsDone[c]);
            for (int i = 0; i < count; ++i) shrinks[c]->AddRow(bands[c][i]);
            rowsDone[c] += count;
        }
    }

    // JFIF's YCbCr to RGB, on averages in units of 1/256.
    constexpr float unit = 1.0f / 256.0f;
    for (int row = 0; row < rect.height; ++row) {
        const int y = rect.top + row;
        if (y < 0 || y >= canvas.height()) continue;
        QRgb* out = reinterpret_cast<QRgb*>(canvas.scanLine(y)) + rect.left + columns.first;
        const std::size_t at = static_cast<std::size_t>(row) * visible;
        const std::uint16_t* luma = shrunk[0].data() + at;
        const std::uint16_t* blue = shrunk[1].data() + at;
        const std::uint16_t* red = shrunk[2].data() + at;
        for (int x = 0; x < visible; ++x) {
            const float l = luma[x] * unit;
            const float cb = blue[x] * unit - 128.0f;
            const float cr = red[x] * unit - 128.0f;
            out[x] =
                qRgb(ClampToByte(l + 1.402f * cr), ClampToByte(l - 0.34414f * cb - 0.71414f * cr),
                     ClampToByte(l + 1.772f * cb));
        }
    }
}

// The planes route needs every plane to cover a whole number of picture
// pixels and to be at least as large as the drawn picture, as the shrink
// never enlarges.
bool PlanesFit(const JpegStream& stream, const PictureRect& rect)
{
    if (!stream.HasColourPlanes()) return false;
    for (const JpegStream::Plane& plane : stream.PlaneSizes()) {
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
