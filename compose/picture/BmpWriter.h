// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// The picture as a Windows bitmap file: 24 bits per pixel, uncompressed,
// BITMAPFILEHEADER + BITMAPINFOHEADER, rows bottom-up, each padded to a
// multiple of 4 bytes. Every desktop and viewer reads this form.
QByteArray EncodeBmp24(const QImage& image);

// Size in bytes of that file for a width x height picture.
qsizetype Bmp24FileSize(int width, int height);

// Writes the file into `out`, which holds Bmp24FileSize() bytes; lets the
// caller choose where the 2 MB of a wallpaper go.
void EncodeBmp24Into(const QImage& image, char* out);
