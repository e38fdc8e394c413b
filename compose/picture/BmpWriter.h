// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include "util/AtomicFile.h"

// The picture as a Windows bitmap file: 24 bits per pixel, uncompressed,
// BITMAPFILEHEADER + BITMAPINFOHEADER, rows bottom-up, each padded to a
// multiple of 4 bytes. Every desktop and viewer reads this form.
QByteArray EncodeBmp24(const QImage& image);

// Size in bytes of that file for a width x height picture.
qsizetype Bmp24FileSize(int width, int height);

// Gives the file to `sink` a few dozen rows at a time, so that a wallpaper's
// 2 MB never sit whole in memory; false when the sink refuses a part.
bool WriteBmp24(const QImage& image, const FileSink& sink);
