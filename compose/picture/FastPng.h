// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compose/picture/RunDeflate.h"
#include "util/AtomicFile.h"

// Encodes an opaque picture (rows as Format_RGB32) as an 8-bit RGB PNG for
// a monitor, as its rows come, top to bottom, one block of rows at a time:
// each row filtered by its difference to the row above, compressed by
// RunDeflate (Huffman codes per block, runs of a repeated byte). About as
// small as zlib's fastest run-length setting and several times faster. The
// picture is never held whole (a monitor's is encoded as it is drawn); the
// file goes to `sink` a chunk at a time, the header at once. Touches no Qt
// object, so it is safe on any thread.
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
