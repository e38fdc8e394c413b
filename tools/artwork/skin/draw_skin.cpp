// SPDX-License-Identifier: MIT
// Draws the main window's skin: a gilded wooden picture frame with pearl-and-twig ornaments over
// the two upper corners, around a painted landscape, on a pure white surround. White is the
// window's transparent colour, so the surround is exactly white and nothing inside the frame is.
// The result is written as an 8-bit BMP with a 256-entry palette built from the artwork.
//
// Usage: quillet-draw-skin OUTPUT.bmp [PREVIEW.png]

#include <QImage>
#include <QString>
#include <cstdio>

#include "SkinArt.h"

int main(int argc, char** argv)
{
    using namespace skinart;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp [PREVIEW.png]\n", argv[0]);
        return 2;
    }
    QImage art = ComposeFrame(PaintLandscape());
    PaintOrnaments(art);
    art = art.convertToFormat(QImage::Format_ARGB32);
    FillEnclosedGaps(art);
    const QImage skin = QuantiseToPalette(art);
    if (!skin.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3 &&
        !skin.convertToFormat(QImage::Format_RGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
