// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A deflate compressor built for filtered picture rows: each block gets its
// own Huffman codes, and the only matches are runs of one repeated byte
// (distance 1), which is where filtered photographs and flat areas repeat.
// A block the codes would not shrink is stored as it is.
class RunDeflate {
public:
    // Compresses `size` bytes as one block of the stream.
    void addBlock(const std::uint8_t* data, std::size_t size);
    // Ends the stream with a final block, on a byte boundary.
    void finish();
    // The whole bytes written so far, for the caller to take and then
    // clear; a byte still being filled stays inside.
    const std::uint8_t* data() const { return out_.get(); }
    std::size_t size() const { return at_; }
    void clearBytes() { at_ = 0; }

private:
    void addStoredBlock(const std::uint8_t* data, std::size_t size);
    // Room for `bytes` of output before it grows (and copies) again.
    void reserve(std::size_t bytes);
    // Makes room for `bits` more bits, then writes through `at_`.
    void reserveBits(std::size_t bits);
    void put(std::uint32_t value, unsigned count);

    // Written up to `at_`; the rest is room, never cleared: every byte is
    // written before it is read.
    std::unique_ptr<std::uint8_t[]> out_;
    std::size_t capacity_ = 0;
    std::size_t at_ = 0;
    // The block's runs, each where it starts and how long; the bytes
    // between them are literals.
    struct Run {
        std::uint32_t at;
        std::uint32_t length;
    };
    std::vector<Run> runs_;
    std::uint64_t bits_ = 0;
    unsigned bitCount_ = 0;
};
