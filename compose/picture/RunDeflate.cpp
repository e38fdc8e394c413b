// SPDX-License-Identifier: MIT
#include "compose/picture/RunDeflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

namespace {

constexpr int LiteralCodes = 286;
constexpr int EndOfBlock = 256;
constexpr int MostCodeBits = 15;
constexpr int MostLengthCodeBits = 7;
constexpr int ShortestRun = 8;
constexpr int LongestMatch = 258;
// Marks a token as a run; its low bits hold the run's length.
constexpr std::uint32_t RunToken = 1u << 16;

// Where deflate's length codes 257..285 start and how many extra bits follow.
constexpr std::array<int, 29> LengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                            15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                            67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order in which the code length code's own lengths are stored.
constexpr std::array<int, 19> LengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                 11, 4,  12, 3, 13, 2, 14, 1, 15};

struct LengthSymbol {
    std::uint8_t code = 0;  // 0..28, for symbol 257 + code
    std::uint8_t extraBits = 0;
    std::uint16_t extra = 0;
};

const std::array<LengthSymbol, LongestMatch + 1>& LengthSymbols()
{
    static const auto table = [] {
        std::array<LengthSymbol, LongestMatch + 1> symbols{};
        for (int code = 0; code < 29; ++code) {
            const int end = code + 1 < 29 ? LengthBase[code + 1] : LongestMatch + 1;
            for (int length = LengthBase[code]; length < end && length <= LongestMatch; ++length)
                symbols[length] = {static_cast<std::uint8_t>(code),
                                   static_cast<std::uint8_t>(LengthExtra[code]),
                                   static_cast<std::uint16_t>(length - LengthBase[code])};
        }
        // 258 has a code of its own rather than 227 + 31.
        symbols[LongestMatch] = {28, 0, 0};
        return symbols;
    }();
    return table;
}

// Huffman code lengths of at most `mostBits` for the given frequencies. A
// code needs two symbols to be complete, so a lone one gets a partner.
std::vector<std::uint8_t> CodeLengths(const std::vector<std::uint32_t>& frequency, int mostBits)
{
    const int symbols = static_cast<int>(frequency.size());
    std::vector<std::uint8_t> lengths(frequency.size(), 0);
    std::vector<int> used;
    for (int s = 0; s < symbols; ++s)
        if (frequency[s] > 0) used.push_back(s);
    if (used.size() < 2) {
        const int first = used.empty() ? 0 : used[0];
        lengths[first] = 1;
        lengths[first == 0 ? 1 : 0] = 1;
        return lengths;
    }

    // The tree's depths, then the lengths' counts cut down to `mostBits`
    // while keeping the code complete.
    using Node = std::pair<std::uint64_t, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
    std::vector<int> parent(used.size() * 2, -1);
    for (std::size_t i = 0; i < used.size(); ++i) queue.push({frequency[used[i]], int(i)});
    int next = static_cast<int>(used.size());
    while (queue.size() > 1) {
        const Node a = queue.top();
        queue.pop();
        const Node b = queue.top();
        queue.pop();
        parent[a.second] = parent[b.second] = next;
        queue.push({a.first + b.first, next++});
    }
    std::vector<int> count(64, 0);
    for (std::size_t i = 0; i < used.size(); ++i) {
        int depth = 0;
        for (int n = int(i); parent[n] >= 0; n = parent[n]) ++depth;
        ++count[std::min(depth, mostBits)];
    }
    std::uint32_t kraft = 0;
    for (int bits = 1; bits <= mostBits; ++bits) kraft += count[bits] << (mostBits - bits);
    while (kraft > (1u << mostBits)) {
        --count[mostBits];
        for (int bits = mostBits - 1; bits > 0; --bits)
            if (count[bits] > 0) {
                --count[bits];
                count[bits + 1] += 2;
                break;
            }
        --kraft;
    }
    // The most frequent symbols take the shortest lengths.
    std::stable_sort(used.begin(), used.end(),
                     [&](int a, int b) { return frequency[a] > frequency[b]; });
    std::size_t at = 0;
    for (int bits = 1; bits <= mostBits; ++bits)
        for (int i = 0; i < count[bits]; ++i) lengths[used[at++]] = static_cast<std::uint8_t>(bits);
    return lengths;
}

// Canonical codes for the lengths, bit-reversed as deflate sends them.
std::vector<std::uint16_t> Codes(const std::vector<std::uint8_t>& lengths)
{
    std::array<int, MostCodeBits + 2> count{};
    for (const std::uint8_t length : lengths) ++count[length];
    count[0] = 0;
    std::array<int, MostCodeBits + 2> next{};
    int code = 0;
    for (int bits = 1; bits <= MostCodeBits; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int bits = lengths[s];
        if (bits == 0) continue;
        int value = next[bits]++;
        int reversed = 0;
        for (int i = 0; i < bits; ++i, value >>= 1) reversed = (reversed << 1) | (value & 1);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
    return codes;
}

// The literal/length and distance code lengths run-length coded with the
// code length alphabet: each entry is a symbol and its extra bits' value.
std::vector<std::pair<int, int>> LengthRuns(const std::vector<std::uint8_t>& lengths)
{
    std::vector<std::pair<int, int>> runs;
    for (std::size_t i = 0; i < lengths.size();) {
        const int value = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == value) ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138))
                runs.push_back({18, int(std::min<std::size_t>(run, 138)) - 11});
            if (run >= 3) {
                runs.push_back({17, int(run) - 3});
                run = 0;
            }
        } else {
            runs.push_back({value, 0});
            --run;
            for (; run >= 3; run -= std::min<std::size_t>(run, 6))
                runs.push_back({16, int(std::min<std::size_t>(run, 6)) - 3});
        }
        for (; run > 0; --run) runs.push_back({value, 0});
    }
    return runs;
}

constexpr int ExtraBits(int lengthSymbol)
{
    return lengthSymbol == 16 ? 2 : lengthSymbol == 17 ? 3 : lengthSymbol == 18 ? 7 : 0;
}

}  // namespace

void RunDeflate::put(std::uint32_t value, int count)
{
    bits_ |= std::uint64_t{value} << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
        const std::size_t at = out_.size();
        out_.resize(at + 4);
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
        bits_ >>= 32;
        bitCount_ -= 32;
    }
}

void RunDeflate::flushWholeBytes()
{
    for (; bitCount_ >= 8; bitCount_ -= 8, bits_ >>= 8)
        out_.push_back(static_cast<std::uint8_t>(bits_));
}

void RunDeflate::addBlock(const std::uint8_t* data, std::size_t size)
{
    // The tokens and their frequencies: a run is a byte repeating the one
    // before it at least ShortestRun times, found eight bytes at a compare.
    tokens_.clear();
    tokens_.reserve(size + 1);
    std::vector<std::uint32_t> literalFrequency(LiteralCodes, 0);
    const auto& lengthSymbols = LengthSymbols();
    std::size_t i = 0;
    while (i < size) {
        std::uint64_t here = 0;
        std::uint64_t before = 0;
        if (i > 0 && i + ShortestRun <= size) {
            std::memcpy(&here, data + i, 8);
            std::memcpy(&before, data + i - 1, 8);
        }
        if (i > 0 && i + ShortestRun <= size && here == before) {
            const std::uint8_t repeated = data[i - 1];
            std::size_t length = ShortestRun;
            const std::size_t most = std::min<std::size_t>(LongestMatch, size - i);
            while (length < most && data[i + length] == repeated) ++length;
            tokens_.push_back(RunToken | static_cast<std::uint32_t>(length));
            ++literalFrequency[257 + lengthSymbols[length].code];
            i += length;
        } else {
            tokens_.push_back(data[i]);
            ++literalFrequency[data[i]];
            ++i;
        }
    }
    literalFrequency[EndOfBlock] = 1;

    std::vector<std::uint8_t> literalLengths = CodeLengths(literalFrequency, MostCodeBits);
    const std::vector<std::uint16_t> literalCodes = Codes(literalLengths);
    // Every run is at distance 1: two one-bit codes, only the first used.
    const std::vector<std::uint8_t> distanceLengths = {1, 1};

    int literalCount = LiteralCodes;
    while (literalCount > 257 && literalLengths[literalCount - 1] == 0) --literalCount;
    literalLengths.resize(literalCount);
    std::vector<std::uint8_t> allLengths = literalLengths;
    allLengths.insert(allLengths.end(), distanceLengths.begin(), distanceLengths.end());
    const std::vector<std::pair<int, int>> runs = LengthRuns(allLengths);
    std::vector<std::uint32_t> lengthFrequency(19, 0);
    for (const auto& run : runs) ++lengthFrequency[run.first];
    const std::vector<std::uint8_t> lengthLengths =
        CodeLengths(lengthFrequency, MostLengthCodeBits);
    const std::vector<std::uint16_t> lengthCodes = Codes(lengthLengths);
    int lengthCount = 19;
    while (lengthCount > 4 && lengthLengths[LengthCodeOrder[lengthCount - 1]] == 0) --lengthCount;

    put(0, 1);  // not the final block
    put(2, 2);  // dynamic Huffman codes
    put(static_cast<std::uint32_t>(literalCount - 257), 5);
    put(static_cast<std::uint32_t>(distanceLengths.size() - 1), 5);
    put(static_cast<std::uint32_t>(lengthCount - 4), 4);
    for (int k = 0; k < lengthCount; ++k) put(lengthLengths[LengthCodeOrder[k]], 3);
    for (const auto& run : runs) {
        put(lengthCodes[run.first], lengthLengths[run.first]);
        if (const int extra = ExtraBits(run.first))
            put(static_cast<std::uint32_t>(run.second), extra);
    }

    out_.reserve(out_.size() + size * 2 + 64);
    for (const std::uint32_t token : tokens_) {
        if (token & RunToken) {
            const LengthSymbol symbol = lengthSymbols[token & 0xFFFF];
            const int code = 257 + symbol.code;
            // Code, extra bits and the one-bit distance code 0 in one go.
            put(literalCodes[code] | (std::uint32_t{symbol.extra} << literalLengths[code]),
                literalLengths[code] + symbol.extraBits + 1);
        } else {
            put(literalCodes[token], literalLengths[token]);
        }
    }
    put(literalCodes[EndOfBlock], literalLengths[EndOfBlock]);
    flushWholeBytes();
}

void RunDeflate::endPart(bool last)
{
    if (last) {
        // A final block with fixed codes holding only its end (seven 0 bits).
        put(1, 1);
        put(1, 2);
        put(0, 7);
        if (bitCount_ % 8 != 0) put(0, 8 - bitCount_ % 8);
        flushWholeBytes();
        return;
    }
    // An empty stored block: the part ends on a byte boundary.
    put(0, 3);
    if (bitCount_ % 8 != 0) put(0, 8 - bitCount_ % 8);
    flushWholeBytes();
    for (const std::uint8_t byte : {0x00, 0x00, 0xFF, 0xFF}) out_.push_back(byte);
}
