// SPDX-License-Identifier: MIT
// Draws the note sheet picture (compose/note/assets/NoteSheet.bmp) with the
// sheet's own drawing (compose/note/NoteSheetArt), which also draws the sheet on
// each monitor's wallpaper at its scale. Usage: quillet-draw-note-sheet OUTPUT.bmp [PREVIEW.png]

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "compose/note/NoteSheet.h"
#include "compose/note/NoteSheetArt.h"
#include "compose/picture/BmpWriter.h"

namespace {

QImage DrawSheet()
{
    QImage sheet(NoteSheetWidth, NoteSheetHeight, QImage::Format_RGB32);
    QPainter painter(&sheet);
    PaintNoteSheet(painter);
    painter.end();
    return sheet;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: quillet-draw-note-sheet OUTPUT.bmp [PREVIEW.png]\n");
        return 2;
    }
    const QImage sheet = DrawSheet();
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(EncodeBmp24(sheet)) < 0 || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3 && !sheet.scaled(NoteSheetWidth * 3, NoteSheetHeight * 3)
                          .save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
