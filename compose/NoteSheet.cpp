#include "compose/NoteSheet.h"

#include <QString>

QImage NoteSheet()
{
    // Decoded once; QImage copies share the pixels.
    static const QImage sheet = QImage(QStringLiteral(":/quillet/NoteSheet.bmp"), "BMP")
                                    .convertToFormat(QImage::Format_RGB32);
    return sheet;
}
