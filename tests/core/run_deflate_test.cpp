// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "compose/picture/RunDeflate.h"
#include "support/StrictInflate.h"

namespace {

// The stream decoded by the letter of the format; a fault fails the test.
StrictInflation Decoded(const RunDeflate& deflate)
{
    try {
        return StrictInflate(deflate.data(), deflate.size());
    } catch (const DeflateFault& fault) {
        ADD_FAILURE() << "not a valid deflate stream: " << fault.what();
        return {};
    }
}

// Every run length from below the shortest the writer codes to past two of
// the longest match, each between literals in a block of its own, then all
// in one block: each must be coded as the format's length table says, 258
// by its own code 285.
TEST(RunDeflate, EveryRunIsCodedByTheFormatsLengthTable)
{
    std::vector<std::uint8_t> all;
    RunDeflate deflate;
    for (int run = 1; run <= 600; ++run) {
        std::vector<std::uint8_t> block = {'a', 'b'};
        block.insert(block.end(), static_cast<std::size_t>(run), 'x');
        block.push_back('c');
        deflate.addBlock(block.data(), block.size());
        all.insert(all.end(), block.begin(), block.end());
    }
    deflate.addBlock(all.data(), all.size());
    deflate.finish();
    const StrictInflation out = Decoded(deflate);
    std::vector<std::uint8_t> twice = all;
    twice.insert(twice.end(), all.begin(), all.end());
    EXPECT_TRUE(out.bytes == twice);

    std::vector<bool> seen(286, false);
    for (const LengthSymbolUse& use : out.lengths)
        seen[static_cast<std::size_t>(use.symbol)] = true;
    const auto longest = std::find_if(out.lengths.begin(), out.lengths.end(),
                                      [](const LengthSymbolUse& use) { return use.length == 258; });
    ASSERT_NE(longest, out.lengths.end());
    EXPECT_EQ(longest->symbol, 285);
    // Every code from the shortest run's to 285 was used.
    for (int symbol = 262; symbol <= 285; ++symbol) EXPECT_TRUE(seen[symbol]) << symbol;
}

// Blocks like filtered photographs (mostly small values, runs of zeros and of
// other bytes, a byte of every value): the block's own codes are complete
// and the bytes come back.
TEST(RunDeflate, PictureLikeBlocksDecodeByTheLetterOfTheFormat)
{
    std::mt19937 random(11);
    std::vector<std::uint8_t> all;
    RunDeflate deflate;
    for (const std::size_t size : {1, 2, 9, 1000, 65536, 300000}) {
        std::vector<std::uint8_t> block;
        while (block.size() < size) {
            const unsigned kind = random() % 8;
            if (kind == 0)
                block.insert(block.end(), random() % 700, static_cast<std::uint8_t>(random()));
            else if (kind == 1)
                block.push_back(static_cast<std::uint8_t>(random()));
            else
                block.push_back(static_cast<std::uint8_t>(int(random() % 9) - 4));
        }
        block.resize(size);
        deflate.addBlock(block.data(), block.size());
        all.insert(all.end(), block.begin(), block.end());
    }
    deflate.finish();
    EXPECT_TRUE(Decoded(deflate).bytes == all);
}

}  // namespace
