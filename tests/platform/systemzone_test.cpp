// The system's zone query under real zones, each in a child process of its own so no zone
// leaks into another test.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/quarn_clock.h"
#include "platform/quarn_platform.h"
#include "platform/quarn_systemzone.h"
#include "settings/quarn_zone.h"

namespace quarn {
namespace {

// 15 July 2024 and 15 January 2024, 12:00 UTC.
constexpr std::int64_t July = 1721044800;
// This is 182 days before July (15,724,800 seconds), so a zone with daylight saving is in its
// other half of the year: Berlin gives 1 here and 2 in July.
constexpr std::int64_t January = 1705320000;

// Runs query in a child process with TZ set to tz; 127 for no answer.
std::int32_t ZoneUnder(const char* tz, const std::function<std::optional<std::int32_t>()>& query) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe";
        // The value is 0, which is also a valid zone, but the failure added above already marks
        // the test as failed.
        return {};
    }
    const pid_t child = ::fork();
    // Only the child changes TZ, and whatever query installs stays in its copy of the memory. It
    // leaves by _exit, so it neither goes on to run the remaining tests nor runs the parent's exit
    // handlers.
    if (child == 0) {
        ::close(pipeFds[0]);
        ::setenv("TZ", tz, 1);
        ::tzset();
        // An empty answer has to travel as a plain number, since the pipe carries just four raw
        // bytes.
        const std::int32_t out = query().value_or(ZoneUnset);
        const bool sent = ::write(pipeFds[1], &out, sizeof out) == sizeof out;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // No case expects 99, so a child that sends nothing cannot pass for a right answer.
    std::int32_t in = 99;
    // The parent's write end is closed first; otherwise a child that died without writing would
    // leave this read waiting forever instead of returning 0.
    const ssize_t got = ::read(pipeFds[0], &in, sizeof in);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal fails WIFEXITED, so a crash inside the query is reported along
    // with its TZ.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tz;
    EXPECT_EQ(got, static_cast<ssize_t>(sizeof in)) << tz;
    return in;
}

std::int32_t ZoneUnder(const char* tz, std::int64_t at) {
    return ZoneUnder(tz, [at] { return QuerySystemZoneAt(at); });
}

struct SystemCase {
    const char* name;
    const char* tz;
    std::int64_t at;
    // Whole hours with the fraction dropped towards zero: Kolkata's +5:30 is 5, and St John's
    // -2:30 in July is -2, not -3. 127 stands for no answer.
    std::int32_t zone;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's
// bytes.
void PrintTo(const SystemCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemZone : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemZone, HoursAtTheMoment) {
    const SystemCase& c = GetParam();
    EXPECT_EQ(ZoneUnder(c.tz, c.at), c.zone);
}

INSTANTIATE_TEST_SUITE_P(
    Zone, SystemZone,
    ::testing::Values(SystemCase{"BerlinJuly", "Europe/Berlin", July, 2},
                      SystemCase{"BerlinJanuary", "Europe/Berlin", January, 1},
                      SystemCase{"Kolkata", "Asia/Kolkata", July, 5},
                      SystemCase{"StJohnsJuly", "America/St_Johns", July, -2},
                      SystemCase{"StJohnsJanuary", "America/St_Johns", January, -3},
                      SystemCase{"Utc", "UTC", July, 0},
                      SystemCase{"Kiritimati", "Pacific/Kiritimati", July, 14},
                      SystemCase{"SydneyJanuary", "Australia/Sydney", January, 11},
                      SystemCase{"SydneyJuly", "Australia/Sydney", July, 10},
                      SystemCase{"DublinJanuary", "Europe/Dublin", January, 0},
                      SystemCase{"DublinJuly", "Europe/Dublin", July, 1},
                      SystemCase{"LondonJuly", "Europe/London", July, 1},
                      SystemCase{"ColonPrefix", ":Europe/Paris", July, 2},
                      SystemCase{"PosixRule", "EST5EDT", January, -5},
                      SystemCase{"PosixRuleJuly", "EST5EDT", July, -4},
                      SystemCase{"DatabasePath", "/usr/share/zoneinfo/Asia/Tokyo", July, 9},
                      // Names of the database that Qt's own list leaves out.
                      SystemCase{"EtcUtc", "Etc/UTC", July, 0},
                      SystemCase{"BackwardName", "US/Eastern", January, -5},
                      SystemCase{"OldName", "Asia/Calcutta", July, 5},
                      SystemCase{"UnknownName", "Mars/Olympus_Mons", July, 127},
                      SystemCase{"UnknownWord", "Nowhere", July, 127},
                      SystemCase{"NotAZoneFile", "/etc/hostname", July, 127}),
    [](const auto& info) { return std::string(info.param.name); });

// TZ naming a link into the zone database, as ":/etc/localtime" does on most systems.
TEST(SystemZoneFile, LinkIntoTheDatabase) {
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char folder[] = "/tmp/quarn-zone-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/localtime";
    for (const auto& [target, zone] : {std::pair{"Asia/Tokyo", 9}, std::pair{"Etc/UTC", 0}}) {
        const std::string file = std::string("/usr/share/zoneinfo/") + target;
        // symlink fails if the name exists, so each round removes its link before the next target
        // is tried.
        ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
        // Both spellings of TZ, with and without the leading colon, must give the same zone.
        for (const std::string& tz : {":" + link, link})
            EXPECT_EQ(ZoneUnder(tz.c_str(), July), zone) << tz << " to " << target;
        ::unlink(link.c_str());
    }
    ::rmdir(folder);
}

// The query for now takes the offset the clock applies; the zone's name only tells whether
// the system knows its zone.
struct NowCase {
    const char* name;
    const char* tz;
    UtcOffsetSource offset;  // nullptr: the system's own
    std::int32_t zone;
};

void PrintTo(const NowCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemZoneNow : public ::testing::TestWithParam<NowCase> {};

TEST_P(SystemZoneNow, OffsetInForceFromTheClock) {
    const NowCase& c = GetParam();
    const UtcOffsetSource offset = c.offset;
    EXPECT_EQ(ZoneUnder(c.tz,
                        [offset] {
                            // Installed inside the child, after the fork, so the parent's clock
                            // and the following cases keep their own source.
                            InstallUtcOffset(offset);
                            return QuerySystemZone();
                        }),
              c.zone);
}

// Sources answer in seconds: 7200 here becomes zone 2.
std::optional<std::int32_t> TwoHoursAhead() {
    return 2 * 3600;
}
std::optional<std::int32_t> NineHoursAhead() {
    return 9 * 3600;
}
std::optional<std::int32_t> Unknown() {
    return std::nullopt;
}

// Berlin with a nine-hour source must give 9, which shows the offset comes from the source and not
// from the name. The last two cases each lack one half, the offset or a known zone, and either
// lack gives 127.
INSTANTIATE_TEST_SUITE_P(
    Zone, SystemZoneNow,
    ::testing::Values(
        // Kolkata keeps +5:30 all year, so the system's own offset is known here.
        NowCase{"SystemsOwnOffset", "Asia/Kolkata", nullptr, 5},
        NowCase{"BerlinInSummer", "Europe/Berlin", &TwoHoursAhead, 2},
        NowCase{"ZoneChangedToTokyo", "Europe/Berlin", &NineHoursAhead, 9},
        NowCase{"ClockCannotTell", "Europe/Berlin", &Unknown, 127},
        NowCase{"UnknownZone", "Nowhere", &TwoHoursAhead, 127}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarn
