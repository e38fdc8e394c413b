// SPDX-License-Identifier: MIT
// The JPEG reader on any file content: it draws or refuses with "JPEG error
// #", along both of its routes, without a memory error or undefined behaviour.
#include <QImage>
#include <cstdint>

#include "FuzzInput.h"
#include "compose/picture/JpegPicture.h"
#include "compose/picture/JpegStream.h"
#include "compose/picture/PlacePicture.h"
#include "util/QuilletError.h"

namespace {

// Larger pictures have their header read but are not decoded, to keep each
// run short; their decoding differs only in how many rows it repeats.
constexpr std::int64_t MaxDecodedPixels = std::int64_t{1} << 20;

void Draw(const QString& path, JpegRoute route)
{
    // One canvas for every run: fresh pages for each would cost more than
    // most decodes.
    static QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    DrawJpegFile(path, canvas, route);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemoryFile file(data, size);
    try {
        {
            const JpegStream header(file.path());
            if (std::int64_t{header.width()} * header.height() > MaxDecodedPixels) return 0;
        }
        Draw(file.path(), JpegRoute::Fastest);
        Draw(file.path(), JpegRoute::Pixels);
    } catch (const QuilletError& e) {
        if (!e.text().startsWith(QStringLiteral("JPEG error #")))
            Broken("unexpected error", e.text());
    }
    return 0;
}
