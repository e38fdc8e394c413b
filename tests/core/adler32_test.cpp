// SPDX-License-Identifier: MIT
// Built twice: against the library, and as adler32_plain_test with the
// checksum compiled without vector instructions, so that the loop other
// machines run is checked on this one too.
#include "compose/picture/Adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(Adler32, IsZlibsAtEveryLengthAndStart)
{
    // Lengths around the vector step and the reduction interval, continued
    // from a running value, from unaligned starts, and of bytes all 255 (the
    // sums' largest growth).
    std::mt19937 random(5);
    std::vector<std::uint8_t> bytes(40000);
    const std::vector<std::uint8_t>& randomBytes = bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::vector<std::uint8_t> full(40000, 255);
    for (const std::vector<std::uint8_t>* data : {&randomBytes, &full}) {
        for (const std::size_t size :
             {0, 1, 15, 16, 17, 31, 33, 5535, 5536, 5537, 5552, 5553, 11072, 11105, 39990}) {
            for (const std::size_t start : {0, 1, 7}) {
                for (const std::uint32_t from : {1u, 0xFFF0FFF0u}) {
                    const std::uint8_t* at = data->data() + start;
                    EXPECT_EQ(
                        Adler32(from, at, size),
                        adler32(from, reinterpret_cast<const Bytef*>(at), static_cast<uInt>(size)))
                        << size << " bytes from " << start;
                }
            }
        }
    }
}

}  // namespace
