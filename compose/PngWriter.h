// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// The zlib level the monitors' pictures are written with: level 1 costs a
// fraction of the default level's time for files a few percent larger, and
// PNG loses nothing at any level.
constexpr int ScreenPngLevel = 1;

// Encodes an opaque picture (Format_RGB32) as an 8-bit RGB PNG at the given
// zlib level (0..9), each row filtered by its difference to the row above.
// Touches no Qt object beyond the picture: safe on a second thread.
QByteArray EncodePng(const QImage& picture, int zlibLevel = ScreenPngLevel);
