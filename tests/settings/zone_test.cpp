// The zone rule on the system's offset, the machine's zone, and the zone's label. The query itself
// is tested with the platform code (tests/platform/systemzone_test.cpp).

#include <gtest/gtest.h>

#include <cstdint>

#include "settings/quarn_zone.h"

namespace quarn {
namespace {

struct RuleCase {
    std::int32_t offsetSeconds;
    std::int32_t zone;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << "offset " << c.offsetSeconds << " s";
}

class ZoneRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ZoneRule, WholeHoursAheadOfUtc) {
    EXPECT_EQ(ZoneHours(GetParam().offsetSeconds), GetParam().zone);
}

// Half hours show the direction of rounding: -12600 s is -3.5 hours and gives -3, where rounding
// down would give -4. For the same reason 1800 and -1800 both give 0.
INSTANTIATE_TEST_SUITE_P(
    Zone, ZoneRule,
    ::testing::Values(RuleCase{7200, 2}, RuleCase{3600, 1}, RuleCase{-18000, -5},
                      RuleCase{19800, 5},                        // truncated toward zero
                      RuleCase{-12600, -3},                      // truncated toward zero
                      RuleCase{-9000, -2}, RuleCase{46800, 13},  // not held to -12..12
                      RuleCase{0, 0}, RuleCase{50400, 14}, RuleCase{1800, 0}, RuleCase{-1800, 0}));

// MachineLies outlives a single test, and a successful MachineTimeZone call does not clear it.
// Resetting it on both sides keeps one test's failure from showing in the next, whatever their
// order.
class MachineZone : public ::testing::Test {
protected:
    void SetUp() override { MachineLies = false; }
    void TearDown() override { MachineLies = false; }
};

TEST_F(MachineZone, HoursAsAnswered) {
    EXPECT_EQ(MachineTimeZone([] { return std::optional<std::int32_t>(-5); }), -5);
    EXPECT_EQ(MachineTimeZone([] { return std::optional<std::int32_t>(13); }), 13);
    EXPECT_FALSE(MachineLies);
}

// A query without an answer gives 127 and raises the flag. The later success returns its own 2 but
// leaves the flag up.
TEST_F(MachineZone, SuccessKeepsAnEarlierFailureForTheDialog) {
    EXPECT_EQ(MachineTimeZone([] { return std::optional<std::int32_t>(); }), 127);
    EXPECT_TRUE(MachineLies);
    EXPECT_EQ(MachineTimeZone([] { return std::optional<std::int32_t>(2); }), 2);
    EXPECT_TRUE(MachineLies);
}

// A default-made ZoneQuery ends like a query without an answer: 127, with the flag raised.
TEST_F(MachineZone, NoQueryIsAFailure) {
    EXPECT_EQ(MachineTimeZone(ZoneQuery{}), 127);
    EXPECT_TRUE(MachineLies);
}

struct LabelCase {
    std::int32_t zone;
    const char* text;
};

class Label : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Label, AtMostFourCharacters) {
    EXPECT_EQ(ZoneLabel(GetParam().zone), GetParam().text);
}

// The label is a sign, a space and at most the first two digits; zero has no sign. So 127, the
// failure value above, reads "+ 12" just like a real 12, and 100 reads "+ 10". INT32_MIN is
// -2147483648 and gives "- 21"; its magnitude does not fit in an int32_t, so plain negation would
// overflow.
INSTANTIATE_TEST_SUITE_P(Zone, Label,
                         ::testing::Values(LabelCase{0, "0"}, LabelCase{5, "+ 5"},
                                           LabelCase{-3, "- 3"}, LabelCase{12, "+ 12"},
                                           LabelCase{-12, "- 12"}, LabelCase{13, "+ 13"},
                                           LabelCase{127, "+ 12"}, LabelCase{-128, "- 12"},
                                           LabelCase{100, "+ 10"}, LabelCase{INT32_MIN, "- 21"}));

}  // namespace
}  // namespace quarn
