// SPDX-License-Identifier: MIT
// The bitmap reader on any file content: it draws or refuses with "Bitmap
// image is not valid (PATH)" or "Picture too large: ... (PATH)", on its
// streaming path and through Qt's reader, without a memory error or
// undefined behaviour.
#include <QCoreApplication>
#include <QImage>

#include "FuzzInput.h"
#include "compose/picture/BmpPicture.h"
#include "compose/picture/PictureFile.h"
#include "compose/picture/PlacePicture.h"
#include "util/QuilletError.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt's image reader expects the application object; a smaller allocation
    // limit than Qt's keeps each run short.
    static QCoreApplication app(*argc, *argv);
    LimitPictureMemory(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemoryFile file(data, size);
    // One canvas for every run: fresh pages for each would cost more than
    // most decodes.
    static QImage canvas(WallCanvasWidth, WallCanvasHeight, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    try {
        DrawBmpFile(file.path(), canvas);
    } catch (const QuilletError& e) {
        const QString ending = QStringLiteral(" (%1)").arg(file.path());
        if (e.text() != QStringLiteral("Bitmap image is not valid") + ending &&
            !(e.text().startsWith(QLatin1String("Picture too large: ")) &&
              e.text().endsWith(ending)))
            Broken("unexpected error", e.text());
    }
    return 0;
}
