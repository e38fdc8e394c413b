// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include "util/AtomicFile.h"

// How the monitors' pictures are compressed: zlib level 1 with run-length
// matching only. On photographs it writes files a tenth smaller than level
// 1's default matching in two thirds of the time (and far faster than the
// default level 6); flat areas still shrink to almost nothing. PNG loses
// nothing either way.
struct PngCompression {
    int level = 1;
    bool runsOnly = true;
};

// Encodes an opaque picture (Format_RGB32) as an 8-bit RGB PNG, each row
// filtered by its difference to the row above, and hands the file to `sink`
// a chunk at a time, so the encoded file is never held whole. The upper and
// lower halves are compressed at once, the lower on a second thread, and
// joined into one stream. Touches no Qt object beyond the picture: safe on
// any thread. Returns false when the sink failed.
bool WritePng(const QImage& picture, const FileSink& sink, PngCompression compression = {});

// The whole file in memory.
QByteArray EncodePng(const QImage& picture, PngCompression compression = {});
