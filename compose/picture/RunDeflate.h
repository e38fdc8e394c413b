// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A deflate compressor built for filtered picture rows: each block gets its
// own Huffman codes, and the only matches are runs of one repeated byte
// (distance 1), which is where filtered photographs and flat areas repeat.
// Several compressors can each write a part of one stream (on different
// threads) that are joined end to end: every part but the last ends on a
// byte boundary with an empty stored block, and the last with a final block.
class RunDeflate {
public:
    // Compresses `size` bytes as one block of the stream.
    void addBlock(const std::uint8_t* data, std::size_t size);
    // Ends this compressor's part: `last` closes the whole stream.
    void endPart(bool last);
    // The whole bytes written so far, for the caller to take and clear; a
    // byte still being filled stays inside.
    std::vector<std::uint8_t>& bytes() { return out_; }

private:
    void put(std::uint32_t value, int count);
    void flushWholeBytes();

    std::vector<std::uint8_t> out_;
    std::vector<std::uint32_t> tokens_;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;
};
