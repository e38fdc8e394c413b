// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>

#include "persist/ProfileStrings.h"

namespace {

constexpr int Fallback = 828;

struct IntegerCase {
    const char* text;
    int expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const IntegerCase& c, std::ostream* out) { *out << "\"" << c.text << "\""; }

class ProfileIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileIntegerTest, Converts)
{
    const IntegerCase& c = GetParam();
    EXPECT_EQ(ParseProfileInteger(QString::fromUtf8(c.text), Fallback), c.expected)
        << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProfileIntegerTest,
    ::testing::Values(
        // decimal, optionally signed, to the edges of 32 bits
        IntegerCase{"512", 512}, IntegerCase{"-7", -7}, IntegerCase{"+5", 5}, IntegerCase{"007", 7},
        IntegerCase{" 12 ", 12}, IntegerCase{"2147483647", 2147483647},
        IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"2147483648", Fallback},
        IntegerCase{"-2147483649", Fallback}, IntegerCase{"99999999999999999999", Fallback},
        // every hex prefix
        IntegerCase{"0x200", 512}, IntegerCase{"0X200", 512}, IntegerCase{"$200", 512},
        IntegerCase{"x200", 512}, IntegerCase{"X200", 512}, IntegerCase{"$aBc", 0xABC},
        // hex is a 32-bit pattern: all ones is -1, anything wider does not convert
        IntegerCase{"0xFFFFFFFF", -1}, IntegerCase{"$80000000", -2147483647 - 1},
        IntegerCase{"0x00000000FF", 255}, IntegerCase{"0x100000000", Fallback},
        // "0x" needs something after it; the other prefixes need digits
        IntegerCase{"0x", Fallback}, IntegerCase{"0", 0}, IntegerCase{"$", Fallback},
        IntegerCase{"x", Fallback}, IntegerCase{"0xG", Fallback},
        // a sign only goes with decimal
        IntegerCase{"-0x10", Fallback}, IntegerCase{"$-5", Fallback},
        // stray characters and nothing at all
        IntegerCase{"abc", Fallback}, IntegerCase{"12abc", Fallback}, IntegerCase{"1 2", Fallback},
        IntegerCase{"1.5", Fallback}, IntegerCase{"-", Fallback}, IntegerCase{"+", Fallback},
        IntegerCase{"", Fallback}, IntegerCase{"   ", Fallback},
        IntegerCase{"\xD9\xA3", Fallback}));  // ARABIC-INDIC DIGIT THREE is not a digit here

}  // namespace
