// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compose/picture/RunDeflate.h"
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

// The same PNG encoded as its rows come, top to bottom, on the caller's
// thread, one block of rows at a time: for a picture that is never held
// whole (a monitor's, encoded as it is drawn). The header goes to the sink
// at once.
class FastPngRows {
public:
    FastPngRows(int width, int height, FileSink sink);

    // Adds the next row; `above` is the row before it as it was given
    // (nullptr for the first). Once the sink has failed, rows are dropped.
    void addRow(const QRgb* row, const QRgb* above);
    // After the last of the `height` rows: ends the file. False when the
    // sink failed, now or before.
    [[nodiscard]] bool finish();

private:
    void compressBand();

    FileSink sink_;
    int width_;
    std::size_t rowBytes_;
    int bandRows_;
    // Filtered rows waiting to be compressed as one block, with room for
    // the filter's two bytes past the last.
    std::vector<std::uint8_t> band_;
    int rowsInBand_ = 0;
    RunDeflate deflate_;
    unsigned long adler_ = 1;  // of nothing
    bool sinkOk_;
};
