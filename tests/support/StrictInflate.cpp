// SPDX-License-Identifier: MIT
#include "support/StrictInflate.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The format's tables, as its definition lists them.
constexpr std::array<int, 29> LengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                            15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                            67, 83, 99, 115, 131, 163, 195, 227, 258};
// Number of extra bits after each length code, indexed by symbol - 257. Symbol 265 is index 8:
// base 11 and one extra bit, so lengths 11 to 12.
constexpr std::array<int, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The lengths each code covers end where the next one's start; 284's last
// is 257.
constexpr std::array<int, 29> LengthLast = {3,  4,  5,   6,   7,   8,   9,   10,  12, 14,
                                            16, 18, 22,  26,  30,  34,  42,  50,  58, 66,
                                            82, 98, 114, 130, 162, 194, 226, 257, 258};
// Distances work the same way, indexed by the symbol itself: symbol 4 has base 5 and one extra
// bit, so 5 to 6.
constexpr std::array<int, 30> DistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> DistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the lengths of its code length code; those left off the
// end stay 0.
constexpr std::array<int, 19> CodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                 11, 4,  12, 3, 13, 2, 14, 1, 15};

// The one read position that all block decoders share, counted in bits from the start of the data.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Reads from the lowest bit of each byte upwards, and the first bit read becomes the lowest of
    // the value. From a byte 0x05, take(1) gives 1 and then take(2) gives 2. A count of 0 returns
    // 0 without touching the data.
    int take(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ / 8 >= size_) throw DeflateFault("the stream ends inside a block");
            value |= ((data_[at_ / 8] >> (at_ % 8)) & 1) << i;
            ++at_;
        }
        return value;
    }

    // Rounds up to a byte boundary: 3 becomes 8, and 8 stays 8.
    void toByte() { at_ = (at_ + 7) / 8 * 8; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A canonical Huffman code, decoded a bit at a time.
class Code {
public:
    // Builds the code from one length per symbol, where 0 means the symbol is unused. Lengths must
    // lie in 0 to 15, since they index the count array.
    Code(const std::vector<int>& lengths, bool oneCodeAllowed, const char* name)
    {
        std::array<int, 16> count{};
        for (const int length : lengths) ++count[length];
        count[0] = 0;
        int used = 0;
        int left = 1;
        for (int length = 1; length <= 15; ++length) {
            // Tracks how many codes of this length are still free. Lengths 1, 2, 2 give 1 and then
            // 0, a complete code; a negative value means more codes than the bits can tell apart.
            left = left * 2 - count[length];
            used += count[length];
            if (left < 0) throw DeflateFault(std::string(name) + " code is over-subscribed");
        }
        // A single one-bit code leaves half the space free, so it passes only where the caller
        // allows it. A code with no symbols at all also passes, but any attempt to decode with it
        // throws.
        const bool lone = used == 1 && count[1] == 1;
        if (left > 0 && used > 0 && !(oneCodeAllowed && lone))
            throw DeflateFault(std::string(name) + " code is incomplete");
        counts_ = count;
        // Canonical order, by length and then by symbol, is what lets decode() find a symbol by
        // arithmetic alone.
        for (int length = 1; length <= 15; ++length)
            for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol)
                if (lengths[symbol] == length) symbols_.push_back(static_cast<int>(symbol));
        name_ = name;
    }

    // Compares the bits read so far with the first code of each length. With lengths 1, 2, 2 and
    // bits 1, 1: at length 1 the code 1 is out of range, so index becomes 1 and first 2; at length
    // 2 the code is 3, giving symbols_[1 + 3 - 2], symbol 2.
    int decode(Bits& bits) const
    {
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= 15; ++length) {
            code |= bits.take(1);
            const int count = counts_[length];
            if (code - first < count) return symbols_[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        throw DeflateFault(std::string("no ") + name_ + " symbol has this code");
    }

private:
    std::array<int, 16> counts_{};
    std::vector<int> symbols_;
    const char* name_;
};

// Decodes literals and matches until the end symbol, 256. Every block appends to the same output,
// so a match may reach back into earlier blocks.
void Inflate(Bits& bits, const Code& literals, const Code& distances, StrictInflation& out)
{
    for (;;) {
        const int symbol = literals.decode(bits);
        if (symbol < 256) {
            out.bytes.push_back(static_cast<std::uint8_t>(symbol));
            continue;
        }
        if (symbol == 256) return;
        // The fixed code has 288 symbols, so 286 and 287 can be decoded but have no table entry.
        if (symbol > 285) throw DeflateFault("literal/length symbol beyond 285");
        const int index = symbol - 257;
        const int extra = bits.take(LengthExtra[index]);
        const int length = LengthBase[index] + extra;
        // Only symbol 284 can fail here: base 227 with extra 31 makes 258, which belongs to symbol
        // 285.
        if (length > LengthLast[index])
            throw DeflateFault("length code " + std::to_string(symbol) + " with extra " +
                               std::to_string(extra) + " makes " + std::to_string(length) +
                               ", beyond its range");
        out.lengths.push_back({symbol, extra, length});
        const int distanceSymbol = distances.decode(bits);
        if (distanceSymbol > 29) throw DeflateFault("distance symbol beyond 29");
        const std::size_t distance = static_cast<std::size_t>(
            DistanceBase[distanceSymbol] + bits.take(DistanceExtra[distanceSymbol]));
        if (distance > out.bytes.size()) throw DeflateFault("distance before the start");
        // Copies byte by byte because a match may overlap its own output: distance 1 and length 4
        // repeat the last byte four times.
        for (int i = 0; i < length; ++i)
            out.bytes.push_back(out.bytes[out.bytes.size() - distance]);
    }
}

void DynamicBlock(Bits& bits, StrictInflation& out)
{
    const int literalCount = bits.take(5) + 257;
    const int distanceCount = bits.take(5) + 1;
    const int codeLengthCount = bits.take(4) + 4;
    // The five-bit fields can express up to 288 and 32, more than the symbols in use.
    if (literalCount > 286 || distanceCount > 30) throw DeflateFault("too many codes");
    std::vector<int> codeLengthLengths(19, 0);
    for (int i = 0; i < codeLengthCount; ++i) codeLengthLengths[CodeLengthOrder[i]] = bits.take(3);
    const Code codeLengths(codeLengthLengths, false, "code length");
    // Literal and distance lengths form one sequence, so a repeat may run from the first table
    // into the second; they are split only afterwards.
    std::vector<int> lengths;
    const std::size_t total = static_cast<std::size_t>(literalCount + distanceCount);
    while (lengths.size() < total) {
        const int symbol = codeLengths.decode(bits);
        int repeat = 1;
        int value = symbol;
        if (symbol == 16) {
            if (lengths.empty()) throw DeflateFault("a repeat with nothing before it");
            value = lengths.back();
            repeat = 3 + bits.take(2);
        } else if (symbol == 17) {
            value = 0;
            repeat = 3 + bits.take(3);
        } else if (symbol == 18) {
            value = 0;
            repeat = 11 + bits.take(7);
        }
        if (lengths.size() + static_cast<std::size_t>(repeat) > total)
            throw DeflateFault("code lengths repeat past the table");
        lengths.insert(lengths.end(), static_cast<std::size_t>(repeat), value);
    }
    // The index exists because literalCount is at least 257. Without this symbol the block could
    // never end.
    if (lengths[256] == 0) throw DeflateFault("no code for the end of the block");
    const Code literals(std::vector<int>(lengths.begin(), lengths.begin() + literalCount), false,
                        "literal/length");
    const Code distances(std::vector<int>(lengths.begin() + literalCount, lengths.end()), true,
                         "distance");
    Inflate(bits, literals, distances, out);
}

// Uses the format's preset lengths: 9 bits for symbols 144 to 255, 7 for 256 to 279 and 8 for the
// rest. Both codes are complete only with their unused symbols counted in, hence 288 and 32
// entries.
void FixedBlock(Bits& bits, StrictInflation& out)
{
    std::vector<int> literalLengths(288, 8);
    std::fill(literalLengths.begin() + 144, literalLengths.begin() + 256, 9);
    std::fill(literalLengths.begin() + 256, literalLengths.begin() + 280, 7);
    const Code literals(literalLengths, false, "fixed literal/length");
    const Code distances(std::vector<int>(32, 5), false, "fixed distance");
    Inflate(bits, literals, distances, out);
}

// Skips to a byte boundary, then copies raw bytes. A length of 0 is valid and adds nothing.
void StoredBlock(Bits& bits, StrictInflation& out)
{
    bits.toByte();
    const int length = bits.take(16);
    // The mask keeps 16 bits of the inverted int: length 5 must be followed by 0xFFFA.
    if (bits.take(16) != (~length & 0xFFFF))
        throw DeflateFault("a stored block's length and its complement disagree");
    for (int i = 0; i < length; ++i) out.bytes.push_back(static_cast<std::uint8_t>(bits.take(8)));
}

}  // namespace

StrictInflation StrictInflate(const std::uint8_t* data, std::size_t size)
{
    Bits bits(data, size);
    StrictInflation out;
    // Each block starts with a last-block bit and a two-bit type, read in that order.
    for (bool last = false; !last;) {
        last = bits.take(1) == 1;
        switch (bits.take(2)) {
            case 0:
                StoredBlock(bits, out);
                break;
            case 1:
                FixedBlock(bits, out);
                break;
            case 2:
                DynamicBlock(bits, out);
                break;
            default:
                throw DeflateFault("block type 3");
        }
    }
    return out;
}
