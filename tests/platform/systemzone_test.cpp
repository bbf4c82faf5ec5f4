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
constexpr std::int64_t January = 1705320000;

// Runs query in a child process with TZ set to tz.
ZoneAnswer AnswerUnder(const char* tz, const std::function<ZoneAnswer()>& query) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::setenv("TZ", tz, 1);
        ::tzset();
        const ZoneAnswer answer = query();
        const std::int32_t out[2] = {answer.biasMinutes, static_cast<std::int32_t>(answer.status)};
        const bool sent = ::write(pipeFds[1], out, sizeof out) == sizeof out;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::int32_t in[2] = {0, 99};
    const ssize_t got = ::read(pipeFds[0], in, sizeof in);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tz;
    EXPECT_EQ(got, static_cast<ssize_t>(sizeof in)) << tz;
    return {in[0], static_cast<ZoneStatus>(in[1])};
}

ZoneAnswer AnswerUnder(const char* tz, std::int64_t at) {
    return AnswerUnder(tz, [at] { return QuerySystemZoneAt(at); });
}

struct SystemCase {
    const char* name;
    const char* tz;
    std::int64_t at;
    ZoneStatus status;
    std::int32_t bias;
    std::int32_t zone;
};

void PrintTo(const SystemCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemZone : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemZone, AnswerAndZone) {
    const SystemCase& c = GetParam();
    const ZoneAnswer answer = AnswerUnder(c.tz, c.at);
    EXPECT_EQ(answer.status, c.status);
    if (c.status != ZoneStatus::Failed) {
        EXPECT_EQ(answer.biasMinutes, c.bias);
    }
    EXPECT_EQ(ZoneFromAnswer(answer), c.zone);
}

INSTANTIATE_TEST_SUITE_P(
    Zone, SystemZone,
    ::testing::Values(
        SystemCase{"BerlinJuly", "Europe/Berlin", July, ZoneStatus::Daylight, -120, 2},
        SystemCase{"BerlinJanuary", "Europe/Berlin", January, ZoneStatus::Standard, -60, 1},
        SystemCase{"Kolkata", "Asia/Kolkata", July, ZoneStatus::Neither, -330, 5},
        SystemCase{"StJohnsJuly", "America/St_Johns", July, ZoneStatus::Daylight, 150, -2},
        SystemCase{"StJohnsJanuary", "America/St_Johns", January, ZoneStatus::Standard, 210, -3},
        SystemCase{"Utc", "UTC", July, ZoneStatus::Neither, 0, 0},
        SystemCase{"Kiritimati", "Pacific/Kiritimati", July, ZoneStatus::Neither, -840, 14},
        SystemCase{"SydneyJanuary", "Australia/Sydney", January, ZoneStatus::Daylight, -660, 11},
        SystemCase{"SydneyJuly", "Australia/Sydney", July, ZoneStatus::Standard, -600, 10},
        // The database gives Dublin a daylight time that puts the clocks back in winter;
        // its winter time is still GMT, as it is for London.
        SystemCase{"DublinJanuary", "Europe/Dublin", January, ZoneStatus::Standard, 0, 0},
        SystemCase{"DublinJuly", "Europe/Dublin", July, ZoneStatus::Daylight, -60, 1},
        SystemCase{"LondonJuly", "Europe/London", July, ZoneStatus::Daylight, -60, 1},
        SystemCase{"ColonPrefix", ":Europe/Paris", July, ZoneStatus::Daylight, -120, 2},
        SystemCase{"PosixRule", "EST5EDT", January, ZoneStatus::Standard, 300, -5},
        SystemCase{"PosixRuleJuly", "EST5EDT", July, ZoneStatus::Daylight, 240, -4},
        SystemCase{"DatabasePath", "/usr/share/zoneinfo/Asia/Tokyo", July, ZoneStatus::Neither,
                   -540, 9},
        // Names of the database that Qt's own list leaves out.
        SystemCase{"EtcUtc", "Etc/UTC", July, ZoneStatus::Neither, 0, 0},
        SystemCase{"BackwardName", "US/Eastern", January, ZoneStatus::Standard, 300, -5},
        SystemCase{"OldName", "Asia/Calcutta", July, ZoneStatus::Neither, -330, 5},
        SystemCase{"UnknownName", "Mars/Olympus_Mons", July, ZoneStatus::Failed, 0, 127},
        SystemCase{"UnknownWord", "Nowhere", July, ZoneStatus::Failed, 0, 127},
        SystemCase{"NotAZoneFile", "/etc/hostname", July, ZoneStatus::Failed, 0, 127}),
    [](const auto& info) { return std::string(info.param.name); });

// TZ naming a link into the zone database, as ":/etc/localtime" does on most systems.
TEST(SystemZoneFile, LinkIntoTheDatabase) {
    char folder[] = "/tmp/quarn-zone-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/localtime";
    for (const auto& [target, bias] : {std::pair{"Asia/Tokyo", -540}, std::pair{"Etc/UTC", 0}}) {
        const std::string file = std::string("/usr/share/zoneinfo/") + target;
        ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
        for (const std::string& tz : {":" + link, link}) {
            const ZoneAnswer answer = AnswerUnder(tz.c_str(), July);
            EXPECT_EQ(answer.status, ZoneStatus::Neither) << tz << " to " << target;
            EXPECT_EQ(answer.biasMinutes, bias) << tz << " to " << target;
        }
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
    ZoneStatus status;       // Failed, or any other
    std::int32_t bias;
    std::int32_t zone;
};

void PrintTo(const NowCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemZoneNow : public ::testing::TestWithParam<NowCase> {};

TEST_P(SystemZoneNow, OffsetInForceFromTheClock) {
    const NowCase& c = GetParam();
    const UtcOffsetSource offset = c.offset;
    const ZoneAnswer answer = AnswerUnder(c.tz, [offset] {
        InstallUtcOffset(offset);
        return QuerySystemZone();
    });
    EXPECT_EQ(answer.status == ZoneStatus::Failed, c.status == ZoneStatus::Failed);
    if (c.status != ZoneStatus::Failed) {
        EXPECT_EQ(answer.biasMinutes, c.bias);
    }
    EXPECT_EQ(ZoneFromAnswer(answer), c.zone);
}

std::optional<std::int32_t> TwoHoursAhead() {
    return 2 * 3600;
}
std::optional<std::int32_t> NineHoursAhead() {
    return 9 * 3600;
}
std::optional<std::int32_t> Unknown() {
    return std::nullopt;
}

INSTANTIATE_TEST_SUITE_P(
    Zone, SystemZoneNow,
    ::testing::Values(
        // Kolkata keeps +5:30 all year, so the system's own offset is known here.
        NowCase{"SystemsOwnOffset", "Asia/Kolkata", nullptr, ZoneStatus::Neither, -330, 5},
        NowCase{"BerlinInSummer", "Europe/Berlin", &TwoHoursAhead, ZoneStatus::Daylight, -120, 2},
        NowCase{"ZoneChangedToTokyo", "Europe/Berlin", &NineHoursAhead, ZoneStatus::Neither, -540,
                9},
        NowCase{"ClockCannotTell", "Europe/Berlin", &Unknown, ZoneStatus::Failed, 0, 127},
        NowCase{"UnknownZone", "Nowhere", &TwoHoursAhead, ZoneStatus::Failed, 0, 127}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarn
