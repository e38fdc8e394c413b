// SPDX-License-Identifier: MIT
// Draws the main window's skin: a gilded wooden picture frame with pearl-and-twig ornaments over
// the two upper corners, around a painted landscape, on a pure white surround. White is the
// window's transparent colour, so the surround is exactly white and nothing inside the frame is.
// The result is written with a 256-entry palette built from the artwork: an 8-bit BMP, or a PNG
// when OUTPUT ends in ".png". --scale=2 draws the same artwork at twice the pixels in each
// direction, for screens at 200 %.
//
// Usage: quillet-draw-skin [--scale=N] OUTPUT.bmp|OUTPUT.png [PREVIEW.png]

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "SkinArt.h"

int main(int argc, char** argv)
{
    using namespace skinart;
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    double scale = 1;
    if (!arguments.isEmpty() && arguments.first().startsWith(QStringLiteral("--scale="))) {
        bool number = false;
        scale = arguments.takeFirst().mid(8).toDouble(&number);
        if (!number || scale < 1 || scale > 4) scale = 0;
    }
    if (scale == 0 || arguments.isEmpty() || arguments.size() > 2) {
        std::fprintf(stderr, "usage: %s [--scale=1..4] OUTPUT.bmp|OUTPUT.png [PREVIEW.png]\n",
                     argv[0]);
        return 2;
    }
    QImage art = ComposeFrame(PaintLandscape(scale), scale);
    PaintOrnaments(art, scale);
    art = art.convertToFormat(QImage::Format_ARGB32);
    FillEnclosedGaps(art);
    const QImage skin = QuantiseToPalette(art);
    const QString output = arguments.first();
    const char* format = output.endsWith(QStringLiteral(".png")) ? "PNG" : "BMP";
    if (!skin.save(output, format, format[0] == 'P' ? 0 : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    if (arguments.size() == 2 &&
        !skin.convertToFormat(QImage::Format_RGB32).save(arguments.last(), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.last()));
        return 1;
    }
    return 0;
}
