// SPDX-License-Identifier: MIT
#include "compose/note/NoteSheet.h"

#include <QFile>
#include <QString>
#include <QtEndian>

namespace {

// The sheet is our own 24-bit bottom-up bitmap (see BmpWriter.h); reading
// that one form by hand spares every composition Qt's image plugin scan.
QImage DecodeSheet(const QByteArray& bmp)
{
    const auto* bytes = reinterpret_cast<const uchar*>(bmp.constData());
    const auto u16 = [bytes](int at) { return qFromLittleEndian<quint16>(bytes + at); };
    const auto u32 = [bytes](int at) { return qFromLittleEndian<quint32>(bytes + at); };
    constexpr int rowBytes = (NoteSheetWidth * 3 + 3) & ~3;
    if (bmp.size() < 54 || u16(0) != 0x4D42 || u32(18) != NoteSheetWidth ||
        u32(22) != NoteSheetHeight || u16(28) != 24 || u32(30) != 0 ||
        qsizetype(u32(10)) + qsizetype(rowBytes) * NoteSheetHeight > bmp.size())
        qFatal("The built-in note sheet picture is damaged");

    QImage sheet(NoteSheetWidth, NoteSheetHeight, QImage::Format_RGB32);
    for (int y = 0; y < NoteSheetHeight; ++y) {
        const uchar* row = bytes + u32(10) + (NoteSheetHeight - 1 - y) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(sheet.scanLine(y));
        for (int x = 0; x < NoteSheetWidth; ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return sheet;
}

QImage LoadSheet()
{
    QFile resource(QStringLiteral(":/quillet/NoteSheet.bmp"));
    if (!resource.open(QIODevice::ReadOnly)) qFatal("The built-in note sheet picture is missing");
    return DecodeSheet(resource.readAll());
}

}  // namespace

QImage NoteSheet()
{
    // Decoded once; QImage copies share the pixels.
    static const QImage sheet = LoadSheet();
    return sheet;
}
