/*
 * Checks the conversion of code page 437 bytes to UTF-8, on chosen bytes and across DayWords, and
 * how BoundedText cuts what exceeds its capacity.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/quarn_date.h"
#include "engine/quarn_text.h"

namespace quarn {
namespace {

struct Cp437Case {
    std::string in;
    std::string out;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Cp437Case.
void PrintTo(const Cp437Case& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.in);
}

class Cp437 : public ::testing::TestWithParam<Cp437Case> {};

TEST_P(Cp437, BecomesUtf8) {
    EXPECT_EQ(Cp437ToUtf8(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Cp437,
    ::testing::Values(Cp437Case{"", ""}, Cp437Case{"Paris lull'd", "Paris lull'd"},
                      Cp437Case{"m\x82priser", "m\xC3\xA9priser"},        // e acute, two bytes
                      Cp437Case{"\x80\xFF", "\xC3\x87\xC2\xA0"},          // first and last
                      Cp437Case{"\xC4\xDB", "\xE2\x94\x80\xE2\x96\x88"},  // box and block, three
                      Cp437Case{"\x9E", "\xE2\x82\xA7"}));                // peseta sign

TEST(Cp437, EveryTableTextIsAsciiButDiscord41) {
    for (std::size_t i = 0; i < DayWords.size(); ++i) {
        const std::string utf8 = Cp437ToUtf8(DayWords[i]);
        // The index counts from zero: 73 entries for the season before, then 40 to reach day 41.
        if (i == 73 + 40) {
            EXPECT_EQ(utf8, "m\xC3\xA9priser");
        } else {
            // Equality proves the text is ASCII, since a byte from 0x80 up would grow to two or
            // three.
            EXPECT_EQ(utf8, DayWords[i]) << i;
        }
    }
}

TEST(BoundedText, CutsAtItsLimit) {
    BoundedText<6> text("1234");
    // Two places are free, so "56" fits and "78" is dropped.
    text.Append("5678");
    EXPECT_EQ(text.view(), "123456");
    text.Append("9");
    EXPECT_EQ(text.size(), 6U);
    EXPECT_EQ(text.str(), "123456");
}

}  // namespace
}  // namespace quarn
