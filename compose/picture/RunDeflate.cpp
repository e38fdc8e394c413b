// SPDX-License-Identifier: MIT
#include "compose/picture/RunDeflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int LiteralCodes = 286;
constexpr int EndOfBlock = 256;
constexpr int MostCodeBits = 15;
// Literal and length codes are kept to 14 bits (deflate allows 15), so that
// four literals always fit one 64-bit store beside the bits left waiting (see
// the bit writer). Only blocks with symbols rarer than about one in 16384
// change at all, by a few bytes.
constexpr int MostLiteralCodeBits = 14;
constexpr int MostLengthCodeBits = 7;
constexpr int ShortestRun = 8;
constexpr int LongestMatch = 258;
// The literals: one per byte value.
constexpr int ByteValues = 256;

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

std::uint64_t Word(const std::uint8_t* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// The bits first sent in the lowest byte, whatever the machine's order.
void StoreWord(std::uint8_t* at, std::uint64_t bits)
{
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        std::memcpy(at, &bits, 8);
    } else {
        for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

// The most bytes one stored block holds.
constexpr std::size_t MostStoredBytes = 65535;

// The bits `size` bytes take as stored blocks, at most: each block's three
// header bits, the padding to a byte boundary and its two lengths.
std::size_t StoredBits(std::size_t size)
{
    const std::size_t blocks =
        std::max<std::size_t>(1, (size + MostStoredBytes - 1) / MostStoredBytes);
    return blocks * (3 + 7 + 32) + 8 * size;
}

constexpr int ExtraBits(int lengthSymbol)
{
    return lengthSymbol == 16 ? 2 : lengthSymbol == 17 ? 3 : lengthSymbol == 18 ? 7 : 0;
}

}  // namespace

void RunDeflate::reserve(std::size_t bytes)
{
    if (bytes <= capacity_) return;
    std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[bytes]);
    if (at_ > 0) std::memcpy(larger.get(), out_.get(), at_);
    out_ = std::move(larger);
    capacity_ = bytes;
}

void RunDeflate::reserveBits(std::size_t bits)
{
    // Sixteen bytes of slack: every store is a whole 64-bit word at the
    // first byte not yet complete, and the bits counted here leave out the
    // up to 7 already waiting and round down.
    const std::size_t needed = at_ + bits / 8 + 16;
    if (capacity_ < needed) reserve(std::max(needed, capacity_ * 2));
}

void RunDeflate::put(std::uint32_t value, unsigned count)
{
    bits_ |= std::uint64_t{value} << bitCount_;
    bitCount_ += count;
    // Never more than 32 bits wait here, so the word holds them all.
    StoreWord(out_.get() + at_, bits_);
    at_ += bitCount_ / 8;
    bits_ >>= bitCount_ & ~7u;
    bitCount_ &= 7;
}

void RunDeflate::addBlock(const std::uint8_t* data, std::size_t size)
{
    // The runs and the symbols' frequencies: a run is a byte repeating the
    // one before it at least ShortestRun times, found eight bytes at a
    // compare; every other byte is a literal.
    runs_.clear();
    // Four counts per symbol, taken in turn: filtered rows repeat a few
    // byte values, and one count incremented again and again waits on its
    // own last store.
    std::vector<std::uint32_t> counts(4 * ByteValues, 0);
    std::vector<std::uint32_t> literalFrequency(LiteralCodes, 0);
    const auto& lengthSymbols = LengthSymbols();
    // The last place a run of ShortestRun can start; none before the first byte.
    const std::size_t lastRun = size >= ShortestRun ? size - ShortestRun : 0;
    std::size_t i = 0;
    unsigned turn = 0;
    if (size > 0) {
        ++counts[data[0]];
        i = 1;
    }
    while (i < size) {
#if defined(__SSE2__)
        // Sixteen places at a time where no run starts (a run of ShortestRun
        // starting at i + j repeats the byte before it at j .. j + 7), taken
        // as literals without a compare each.
        while (i + 32 <= size) {
            const auto same = [&](std::size_t at) {
                const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
                const __m128i before =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
                return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)));
            };
            const std::uint32_t repeats = same(i) | same(i + 16) << 16;
            // Bit j stays where bits j .. j + 7 are all set: two, four,
            // then eight in a row.
            static_assert(ShortestRun == 8, "three doublings make eight");
            const std::uint32_t pairs = repeats & repeats >> 1;
            const std::uint32_t fours = pairs & pairs >> 2;
            const std::uint32_t starts = fours & fours >> 4 & 0xFFFF;
            if (starts == 0) {
                // The usual case, spelled out: sixteen counts, four to a table.
                const std::uint8_t* literal = data + i;
                for (int k = 0; k < 16; k += 4, literal += 4) {
                    ++counts[literal[0]];
                    ++counts[ByteValues + literal[1]];
                    ++counts[2 * ByteValues + literal[2]];
                    ++counts[3 * ByteValues + literal[3]];
                }
                i += 16;
                continue;
            }
            const int literals = __builtin_ctz(starts);
            for (int k = 0; k < literals; ++k)
                ++counts[static_cast<std::size_t>(k & 3) * ByteValues +
                         data[i + static_cast<std::size_t>(k)]];
            i += static_cast<std::size_t>(literals);
            break;
        }
        if (i >= size) break;
#endif
        if (i <= lastRun && Word(data + i) == Word(data + i - 1)) {
            const std::uint8_t repeated = data[i - 1];
            std::size_t length = ShortestRun;
            const std::size_t most = std::min<std::size_t>(LongestMatch, size - i);
            while (length < most && data[i + length] == repeated) ++length;
            runs_.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(length)});
            ++literalFrequency[257 + lengthSymbols[length].code];
            i += length;
        } else {
            turn = (turn + ByteValues) & (3 * ByteValues);
            ++counts[turn + data[i]];
            ++i;
        }
    }
    for (int literal = 0; literal < ByteValues; ++literal)
        literalFrequency[literal] = counts[literal] + counts[ByteValues + literal] +
                                    counts[2 * ByteValues + literal] +
                                    counts[3 * ByteValues + literal];
    literalFrequency[EndOfBlock] = 1;

    std::vector<std::uint8_t> literalLengths = CodeLengths(literalFrequency, MostLiteralCodeBits);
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

    // Where the codes would not make the block smaller (noise, a grainy
    // picture's finest detail), it goes stored: the same bytes copied, at a
    // tenth of the cost of coding them.
    std::size_t codedBits =
        3 + 5 + 5 + 4 + 3 * std::size_t(lengthCount) + literalLengths[EndOfBlock];
    for (const auto& run : runs) codedBits += lengthLengths[run.first] + ExtraBits(run.first);
    for (int literal = 0; literal < ByteValues; ++literal)
        codedBits += std::size_t{literalFrequency[literal]} * literalLengths[literal];
    for (const Run& run : runs_) {
        const LengthSymbol symbol = lengthSymbols[run.length];
        codedBits += literalLengths[257 + symbol.code] + symbol.extraBits + 1u;
    }
    if (StoredBits(size) <= codedBits) {
        addStoredBlock(data, size);
        return;
    }

    reserveBits(64 + 5 * 19 + 7 * runs.size() + 7 * runs.size());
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

    // A run's bits in one entry per length: its length code, its extra bits
    // and the one-bit distance code 0 go out together, their count above.
    constexpr unsigned CountShift = 24;
    constexpr std::uint32_t CodeMask = (1u << CountShift) - 1;
    std::array<std::uint32_t, LongestMatch + 1> runCode{};
    for (int length = ShortestRun; length <= LongestMatch; ++length) {
        const LengthSymbol symbol = lengthSymbols[length];
        const int code = 257 + symbol.code;
        if (literalLengths.size() <= std::size_t(code) || literalLengths[code] == 0) continue;
        const std::uint32_t bitCount = literalLengths[code] + symbol.extraBits + 1u;
        runCode[length] = literalCodes[code] |
                          (std::uint32_t{symbol.extra} << literalLengths[code]) |
                          (bitCount << CountShift);
    }
    // A literal's code and length are plain loads from their own tables.
    const std::uint16_t* const literalCode = literalCodes.data();
    const std::uint8_t* const literalBits = literalLengths.data();
    // The hot loops keep the bit buffer in registers; put() is for the rest.
    // The literals are read from the block itself, between the runs.
    reserveBits(size * MostLiteralCodeBits + runs_.size() * 21 + 64);
    std::uint8_t* out = out_.get() + at_;
    std::uint64_t bits = bits_;
    unsigned bitCount = bitCount_;
    // The whole bytes waiting go out; fewer than 8 bits stay.
    const auto flush = [&] {
        StoreWord(out, bits);
        out += bitCount / 8;
        bits >>= bitCount & ~7u;
        bitCount &= 7;
    };
    const auto putOne = [&](std::uint32_t code, unsigned count) {
        bits |= std::uint64_t{code} << bitCount;
        bitCount += count;
        flush();
    };
    // Literals four at a time: four codes of at most 14 bits fit one 64-bit
    // store beside the 7 bits left waiting, with the bit the shift after
    // the store needs to stay under 64. They are joined apart from the bits
    // waiting, so only the join's one shift waits on the last store.
    const auto putLiterals = [&](const std::uint8_t* literal, std::size_t count) {
        for (; count >= 4; count -= 4, literal += 4) {
            const unsigned a = literalBits[literal[0]];
            const unsigned ab = a + literalBits[literal[1]];
            const unsigned abc = ab + literalBits[literal[2]];
            const std::uint64_t joined = literalCode[literal[0]] |
                                         (std::uint64_t{literalCode[literal[1]]} << a) |
                                         (std::uint64_t{literalCode[literal[2]]} << ab) |
                                         (std::uint64_t{literalCode[literal[3]]} << abc);
            bits |= joined << bitCount;
            bitCount += abc + literalBits[literal[3]];
            flush();
        }
        for (; count > 0; --count, ++literal) putOne(literalCode[*literal], literalBits[*literal]);
    };
    std::size_t from = 0;
    for (const Run& run : runs_) {
        putLiterals(data + from, run.at - from);
        putOne(runCode[run.length] & CodeMask, runCode[run.length] >> CountShift);
        from = run.at + run.length;
    }
    putLiterals(data + from, size - from);
    at_ = static_cast<std::size_t>(out - out_.get());
    bits_ = bits;
    bitCount_ = bitCount;
    put(literalCodes[EndOfBlock], literalLengths[EndOfBlock]);
}

void RunDeflate::addStoredBlock(const std::uint8_t* data, std::size_t size)
{
    do {
        const std::size_t piece = std::min(size, MostStoredBytes);
        reserveBits(64 + 8 * piece);
        put(0, 1);  // not the final block
        put(0, 2);  // stored
        if (bitCount_ % 8 != 0) put(0, 8 - bitCount_ % 8);
        put(static_cast<std::uint32_t>(piece), 16);
        put(static_cast<std::uint32_t>(~piece & 0xFFFF), 16);
        std::memcpy(out_.get() + at_, data, piece);
        at_ += piece;
        data += piece;
        size -= piece;
    } while (size > 0);
}

void RunDeflate::finish()
{
    reserveBits(64);
    // A final block with fixed codes holding only its end (seven 0 bits).
    put(1, 1);
    put(1, 2);
    put(0, 7);
    if (bitCount_ % 8 != 0) put(0, 8 - bitCount_ % 8);
}
