// The stream in the test's own process: a clock the test sets and a wake source that answers as
// the test's script says, so that a step of the clock or a new zone reaches the stream as the
// system's would (a set clock and a replaced zone file wake the real one; see text_test).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/quarn_cli.h"
#include "tests/support/captured_output.h"
#include "tests/support/test_clock.h"

namespace quarn {
namespace {

using std::chrono::milliseconds;

// What happens while the stream sleeps: the clock may be set (or simply run to the end of the
// delay when the wake is due), the machine's zone may change, and the wake says why it ended.
struct Event {
    StreamWake::Reason reason;
    std::optional<Moment> clockSetTo;
    std::optional<std::int32_t> zoneNow;
};

Moment clockNow;
std::int32_t machineZone = 0;
std::deque<Event> script;
std::vector<std::int64_t> delays;

Moment Clock() {
    return clockNow;
}
MachineZone Zone() {
    return {machineZone, {}};
}
MachineZone ZoneAt(const Moment&) {
    return {machineZone, {}};
}

class ScriptedWake : public StreamWake {
public:
    Reason Wait(milliseconds delay) override {
        delays.push_back(delay.count());
        // The script done: the reader goes away.
        if (script.empty())
            return Reason::OutputClosed;
        const Event event = script.front();
        script.pop_front();
        if (event.clockSetTo)
            clockNow = *event.clockSetTo;
        if (event.zoneNow)
            machineZone = *event.zoneNow;
        return event.reason;
    }
};

std::unique_ptr<StreamWake> MakeScriptedWake(int) {
    return std::make_unique<ScriptedWake>();
}

struct FollowCase {
    const char* name;
    std::vector<std::string> arguments;
    Moment start;
    std::int32_t zone;
    std::deque<Event> events;
    std::string out;
    // Each sleep asked for, in milliseconds; empty when the rule's alignment is not the point.
    std::vector<std::int64_t> delays;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

class FollowTable : public testing::TestWithParam<FollowCase> {};

using test::MakeMoment;
using Reason = StreamWake::Reason;
constexpr std::int64_t Hour = 3'600'000;

TEST_P(FollowTable, SpeaksOnceForEachChange) {
    const FollowCase& c = GetParam();
    clockNow = c.start;
    machineZone = c.zone;
    script = c.events;
    delays.clear();
    std::vector<const char*> argv{"quarn", "--follow"};
    for (const std::string& argument : c.arguments)
        argv.push_back(argument.c_str());
    const CommandLine command = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(command.action, CommandLine::Action::Follow);
    PrintServices services;
    // A folder with no settings file: the switch is off and the zone is the machine's.
    services.executablePath = "/nonexistent/quarn";
    services.machineZone = &Zone;
    services.machineZoneAt = &ZoneAt;
    services.clock = &Clock;
    services.streamWake = &MakeScriptedWake;
    const test::TempFile out = test::MakeTempFile();
    const test::TempFile err = test::MakeTempFile();

    EXPECT_EQ(RunCommandLine(command, services, out.get(), err.get()), 0);
    EXPECT_EQ(test::ReadAll(out.get()), c.out);
    EXPECT_EQ(test::ReadAll(err.get()), "");
    EXPECT_TRUE(script.empty()) << "the stream ended before its reader went away";
    if (!c.delays.empty()) {
        EXPECT_EQ(delays, c.delays);
    }
}

// 18 December 2026 is BoomTime, The Aftermath 60, 3192; a date alone changes at midnight.
const std::vector<std::string> DateOnly{"+%A, %B %d, %Y"};
const Moment Noon = MakeMoment(2026, 12, 18, 12, 0, 0);
const std::string Today = "BoomTime, The Aftermath 60, 3192\n";

INSTANTIATE_TEST_SUITE_P(
    Stream, FollowTable,
    testing::Values(FollowCase{"MidnightDue",
                               DateOnly,
                               Noon,
                               0,
                               {{Reason::Due, MakeMoment(2026, 12, 19, 0, 0, 0), {}}},
                               Today + "Pungenday, The Aftermath 61, 3192\n",
                               {12 * Hour, 24 * Hour}},
                    FollowCase{"ClockSetForward",
                               DateOnly,
                               Noon,
                               0,
                               {{Reason::Changed, MakeMoment(2026, 12, 19, 8, 0, 0), {}}},
                               Today + "Pungenday, The Aftermath 61, 3192\n",
                               {12 * Hour, 16 * Hour}},
                    FollowCase{"ClockSetBack",
                               DateOnly,
                               Noon,
                               0,
                               {{Reason::Changed, MakeMoment(2026, 12, 17, 23, 59, 59, 250), {}}},
                               Today + "Sweetmorn, The Aftermath 59, 3192\n",
                               {12 * Hour, 750}},
                    // Woken for nothing that shows: no line, and the sleep is the rest of the way.
                    FollowCase{"ClockSetWithinTheDay",
                               DateOnly,
                               Noon,
                               0,
                               {{Reason::Changed, MakeMoment(2026, 12, 18, 18, 0, 0), {}}},
                               Today,
                               {12 * Hour, 6 * Hour}},
                    // THUD is 05:23 to 07:18 in Quarn's reckoning of UTC, the local hour less the
                    // zone: 06:00 local is inside it at zone 0 and, at zone 3, 03:00 is not.
                    FollowCase{"NewZone",
                               {"+[%U]"},
                               MakeMoment(2026, 12, 18, 6, 0, 0),
                               0,
                               {{Reason::Changed, MakeMoment(2026, 12, 18, 6, 0, 0, 1), 3}},
                               "[THUD]\n[]\n",
                               {}},
                    FollowCase{"ZoneBackIntoThud",
                               {"+[%U]"},
                               MakeMoment(2026, 12, 18, 9, 0, 0),
                               0,
                               {{Reason::Changed, MakeMoment(2026, 12, 18, 9, 0, 0, 1), 3}},
                               "[]\n[THUD]\n",
                               {}}),
    [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarn
