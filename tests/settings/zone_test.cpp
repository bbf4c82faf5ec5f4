// The zone rule on the system's answer, and the zone's label. The query itself is tested with
// the platform code (tests/platform/systemzone_test.cpp).

#include <gtest/gtest.h>

#include <cstdint>

#include "settings/quarn_zone.h"

namespace quarn {
namespace {

struct RuleCase {
    ZoneStatus status;
    std::int32_t bias;
    std::int32_t zone;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << "status " << static_cast<int>(c.status) << ", bias " << c.bias;
}

class ZoneRule : public ::testing::TestWithParam<RuleCase> {
protected:
    void SetUp() override { MachineLies = false; }
    void TearDown() override { MachineLies = false; }
};

TEST_P(ZoneRule, WholeHoursAheadOfUtc) {
    const RuleCase& c = GetParam();
    const ZoneAnswer answer{c.bias, c.status};
    EXPECT_EQ(ZoneFromAnswer(answer), c.zone);
    EXPECT_EQ(MachineTimeZone([&] { return answer; }), c.zone);
    EXPECT_EQ(MachineLies, c.status == ZoneStatus::Failed);
}

INSTANTIATE_TEST_SUITE_P(
    Zone, ZoneRule,
    ::testing::Values(RuleCase{ZoneStatus::Daylight, -120, 2},  // the bias in force
                      RuleCase{ZoneStatus::Standard, -60, 1},
                      RuleCase{ZoneStatus::Standard, 300, -5},
                      RuleCase{ZoneStatus::Standard, -330, 5},  // truncated toward zero
                      RuleCase{ZoneStatus::Standard, 210, -3},  // truncated toward zero
                      RuleCase{ZoneStatus::Daylight, 150, -2},
                      RuleCase{ZoneStatus::Standard, -780, 13},  // not held to -12..12
                      RuleCase{ZoneStatus::Neither, -330, 5},    // no daylight rules: valid
                      RuleCase{ZoneStatus::Neither, 0, 0}, RuleCase{ZoneStatus::Neither, -840, 14},
                      RuleCase{ZoneStatus::Failed, -60, 127},
                      RuleCase{ZoneStatus::Failed, 0, 127}));

TEST(MachineTimeZone, SuccessKeepsAnEarlierFailureForTheDialog) {
    MachineLies = false;
    EXPECT_EQ(MachineTimeZone([] { return ZoneAnswer{0, ZoneStatus::Failed}; }), 127);
    EXPECT_TRUE(MachineLies);
    EXPECT_EQ(MachineTimeZone([] { return ZoneAnswer{-120, ZoneStatus::Standard}; }), 2);
    EXPECT_TRUE(MachineLies);
    MachineLies = false;
}

TEST(MachineTimeZone, NoQueryIsAFailure) {
    MachineLies = false;
    EXPECT_EQ(MachineTimeZone(ZoneQuery{}), 127);
    EXPECT_TRUE(MachineLies);
    MachineLies = false;
}

struct LabelCase {
    std::int32_t zone;
    const char* text;
};

class Label : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Label, AtMostFourCharacters) {
    EXPECT_EQ(ZoneLabel(GetParam().zone), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Zone, Label,
                         ::testing::Values(LabelCase{0, "0"}, LabelCase{5, "+ 5"},
                                           LabelCase{-3, "- 3"}, LabelCase{12, "+ 12"},
                                           LabelCase{-12, "- 12"}, LabelCase{13, "+ 13"},
                                           LabelCase{127, "+ 12"}, LabelCase{-128, "- 12"},
                                           LabelCase{100, "+ 10"}, LabelCase{INT32_MIN, "- 21"}));

}  // namespace
}  // namespace quarn
