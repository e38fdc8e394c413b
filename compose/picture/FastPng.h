// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include "util/AtomicFile.h"

// Encodes an opaque picture (Format_RGB32) as an 8-bit RGB PNG for a
// monitor: each row filtered by its difference to the row above, compressed
// by RunDeflate (Huffman codes per block, runs of a repeated byte), stripes
// of rows taken in turns by two threads and joined into one stream. About as
// small as zlib's fastest run-length setting and several times faster. Hands
// the file to `sink` a chunk at a time; touches no Qt object beyond the
// picture, so it is safe on any thread. Returns false when the sink failed.
bool WriteFastPng(const QImage& picture, const FileSink& sink);

// The whole file in memory.
QByteArray EncodeFastPng(const QImage& picture);
