// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// A raw deflate stream decoded by the letter of the format, refusing what
// zlib's inflate lets pass: a length code 284 whose extra bits make 258
// (258 has code 285 of its own), Huffman codes over-subscribed or incomplete
// (one distance code of one bit excepted), code length repeats past the
// table, distances before the start. Every length symbol met is recorded.
struct LengthSymbolUse {
    int symbol;  // 257..285
    int extra;   // the value of its extra bits
    int length;
};

struct StrictInflation {
    std::vector<std::uint8_t> bytes;
    std::vector<LengthSymbolUse> lengths;
};

class DeflateFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws DeflateFault saying what broke the format.
StrictInflation StrictInflate(const std::uint8_t* data, std::size_t size);
