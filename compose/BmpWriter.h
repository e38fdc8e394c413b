#pragma once

#include <QByteArray>
#include <QImage>

// The picture as a Windows bitmap file: 24 bits per pixel, uncompressed,
// BITMAPFILEHEADER + BITMAPINFOHEADER, rows bottom-up, each padded to a
// multiple of 4 bytes. Every desktop and viewer reads this form.
QByteArray EncodeBmp24(const QImage& image);
