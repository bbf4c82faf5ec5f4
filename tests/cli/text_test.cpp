// The command line's texts without a process: JSON strings and objects, the season calendar,
// and the stream's wake source.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/quarn_calendar.h"
#include "cli/quarn_json.h"
#include "cli/stream_wake.h"

namespace quarn {
namespace {

// Checks the command line's text builders by comparing whole strings or telling fragments, and the
// stream's wake source against real files and a pipe. The JSON cases run from a table, one test
// per row, each passing its text through JsonString. The calendar tests fill a CalendarRequest,
// render it and look at the layout, the mark on today and the footer. The wake tests share a
// fixture that gives each test its own folder, zone file and pipe; the wake has to be made before
// the file or the pipe is changed, since the change is what it must notice.
struct JsonCase {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters
    // and digits.
    const char* name;
    std::string text;
    // The expected result with its enclosing quotes, which JsonString adds itself.
    std::string json;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in place of its raw
// bytes.
void PrintTo(const JsonCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonStringTable : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTable, EscapedAsJsonReadsIt) {
    EXPECT_EQ(JsonString(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonStringTable,
    testing::Values(JsonCase{"Plain", "Sweetmorn", "\"Sweetmorn\""}, JsonCase{"Empty", "", "\"\""},
                    JsonCase{"Quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
                    JsonCase{"Backslash", "a\\b", "\"a\\\\b\""},
                    JsonCase{"Newline", "date\ntime", "\"date\\ntime\""},
                    JsonCase{"TabAndReturn", "a\tb\rc", "\"a\\tb\\rc\""},
                    JsonCase{"BackspaceFormFeed", "\b\f", "\"\\b\\f\""},
                    JsonCase{"OtherControl", std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
                    JsonCase{"Nul", std::string("a\0b", 3), "\"a\\u0000b\""},
                    JsonCase{"Delete", "\x7f", "\"\\u007f\""}, JsonCase{"Slash", "a/b", "\"a/b\""},
                    JsonCase{"TwoByteUtf8", "m\xC3\xA9priser", "\"m\xC3\xA9priser\""},
                    JsonCase{"FourByteUtf8", "\xF0\x9F\x8D\x8E", "\"\xF0\x9F\x8D\x8E\""},
                    JsonCase{"LoneByte",
                             "a\xFF"
                             "b",
                             "\"a\\ufffdb\""},
                    JsonCase{"CutSequence", "\xE2\x82", "\"\\ufffd\\ufffd\""},
                    JsonCase{"Overlong", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
                    JsonCase{"Surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
                    JsonCase{"BeyondUnicode", "\xF4\x90\x80\x80",
                             "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
                    JsonCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""}),
    [](const testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

TEST(JsonObject, MembersInOrderListsAsArrays) {
    EXPECT_EQ(JsonObject().str(), "{}");
    EXPECT_EQ(JsonObject()
                  .Add("text", "0:01:14 (1)")
                  .Add("tooltip", "a\nb")
                  .AddList("class", {"thud", "tibs"})
                  .str(),
              "{\"text\":\"0:01:14 (1)\",\"tooltip\":\"a\\nb\",\"class\":[\"thud\",\"tibs\"]}");
    // An empty list still yields its brackets, and the comma before the next member still appears.
    EXPECT_EQ(JsonObject().AddList("class", {}).Add("x", "\"").str(),
              "{\"class\":[],\"x\":\"\\\"\"}");
}

Moment Day(int year, int month, int day) {
    Moment moment;
    moment.year = static_cast<std::uint16_t>(year);
    moment.month = static_cast<std::uint16_t>(month);
    moment.day = static_cast<std::uint16_t>(day);
    return moment;
}

// Chaos 3190 is 1 January to 14 March 2024, a leap year: Chaos 1 a Sweetmorn, St. Tib's Day
// between Chaos 59 (a Prickle-Prickle) and Chaos 60 (a Setting Orange), the holydays on the
// 5th and the 50th.
TEST(SeasonCalendar, ChaosOfALeapYearWithStTibsDayMarkedAsToday) {
    CalendarRequest request;
    // Seasons count from 0 here, although SeasonFromText reads them from 1.
    request.season = 0;
    request.yold = 3190;
    // 29 February is day 60 of the year but takes no number in Chaos, so the brackets go round the
    // St. Tib's line and 1 March becomes Chaos 60.
    request.today = Day(2024, 2, 29);
    EXPECT_EQ(SeasonCalendar(request),
              "       Chaos 3190\n"
              " SM   BT   PD   PP   SO\n"
              "  1    2    3    4    5*\n"
              "  6    7    8    9   10\n"
              " 11   12   13   14   15\n"
              " 16   17   18   19   20\n"
              " 21   22   23   24   25\n"
              " 26   27   28   29   30\n"
              " 31   32   33   34   35\n"
              " 36   37   38   39   40\n"
              " 41   42   43   44   45\n"
              " 46   47   48   49   50*\n"
              " 51   52   53   54   55\n"
              " 56   57   58   59\n"
              "  [St. Tibs' Day]\n"
              "                     60\n"
              " 61   62   63   64   65\n"
              " 66   67   68   69   70\n"
              " 71   72   73\n"
              "* Mungday (5), Chaoflux (50)\n");
}

// Discord 3189 begins on 15 March 2023, a Prickle-Prickle (day 74 of the year); today, Discord 5
// (19 March), is also a holyday. A common year has no St. Tib's Day.
TEST(SeasonCalendar, DiscordStartsMidWeekTodayInBrackets) {
    CalendarRequest request;
    request.season = 1;
    request.yold = 3189;
    request.today = Day(2023, 3, 19);
    const std::string text = SeasonCalendar(request);
    // Cuts the text before the row that starts with 13, leaving the title, the weekday heads and
    // three rows. Day 74 gives (74 - 1) % 5 = 3, hence three blank columns before the 1.
    EXPECT_EQ(text.substr(0, text.find("\n 13 ")),
              "      Discord 3189\n"
              " SM   BT   PD   PP   SO\n"
              "                 1    2\n"
              "  3    4  [ 5]*  6    7\n"
              "  8    9   10   11   12");
    // The search starts before the final newline, so it finds the one that ends the row above and
    // the rest is the footer.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
              "* Mojoday (5), Discoflux (50)\n");
    EXPECT_EQ(text.find("Tib"), std::string::npos);
}

// On a terminal today is shown in reverse video instead of brackets; a day of another year is
// not marked.
TEST(SeasonCalendar, TerminalMarksTodayInReverseVideo) {
    CalendarRequest request;
    request.season = 0;
    request.yold = 3190;
    request.today = Day(2024, 1, 2);
    request.terminal = true;
    const std::string text = SeasonCalendar(request);
    EXPECT_NE(text.find("  1   \x1b[7m 2\x1b[27m    3"), std::string::npos) << text;
    // Today stays in 2024, which is 3190, so the same Chaos 2 in 3191 must carry no escape
    // sequence.
    request.yold = 3191;
    EXPECT_EQ(SeasonCalendar(request).find('\x1b'), std::string::npos);
}

// Bug compatibility numbers the weekdays one place later: Chaos 1 is a BoomTime.
TEST(SeasonCalendar, BugCompatibleShiftsTheWeek) {
    CalendarRequest request;
    request.season = 0;
    request.yold = 3189;
    request.bugCompatible = true;
    const std::string text = SeasonCalendar(request);
    // With one blank column in front, the first row holds four days and the 5 opens the second.
    EXPECT_NE(text.find(" SO\n       1    2    3    4\n  5*   6"), std::string::npos) << text;
}

// Numbers 1 to 5 map to 0 to 4, letter case is ignored and a leading "The" may be left out. A mere
// prefix such as "Cha" is refused.
TEST(SeasonFromText, NumbersNamesAndShortNames) {
    EXPECT_EQ(SeasonFromText("1"), 0);
    EXPECT_EQ(SeasonFromText("5"), 4);
    EXPECT_EQ(SeasonFromText("chaos"), 0);
    EXPECT_EQ(SeasonFromText("DISCORD"), 1);
    EXPECT_EQ(SeasonFromText("Cfn"), 2);
    EXPECT_EQ(SeasonFromText("The Aftermath"), 4);
    EXPECT_EQ(SeasonFromText("aftermath"), 4);
    EXPECT_EQ(SeasonFromText("0"), std::nullopt);
    EXPECT_EQ(SeasonFromText("6"), std::nullopt);
    EXPECT_EQ(SeasonFromText("Cha"), std::nullopt);
    EXPECT_EQ(SeasonFromText(""), std::nullopt);
}

// The stream's wake source: a replaced zone file and a reader gone wake it at once; otherwise
// the delay passes.
class StreamWakeTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the finished name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/quarn-wake-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        zone_ = folder_ + "/localtime";
        std::ofstream(zone_) << "first";
        ASSERT_EQ(::pipe(pipe_), 0);
    }
    void TearDown() override {
        for (const int fd : pipe_) {
            if (fd >= 0)
                ::close(fd);
        }
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
    std::string zone_;
    // -1 marks an end that is not open, which TearDown skips.
    int pipe_[2] = {-1, -1};
};

TEST_F(StreamWakeTest, DelayPassesWhenNothingChanges) {
    const auto wake = MakeStreamWake(pipe_[1], zone_);
    EXPECT_EQ(wake->Wait(std::chrono::milliseconds(1)), StreamWake::Reason::Due);
}

TEST_F(StreamWakeTest, AZoneFileReplacedWakesAtOnce) {
    const auto wake = MakeStreamWake(pipe_[1], zone_);
    // Written aside and renamed over the old file, so the path then names a different file. This
    // happens before Wait is called, so the wake must already be watching once it is made.
    std::ofstream(folder_ + "/new") << "second";
    std::filesystem::rename(folder_ + "/new", zone_);
    // The hour is far longer than the test should take, so the wake has to come from the file and
    // not from the delay.
    EXPECT_EQ(wake->Wait(std::chrono::hours(1)), StreamWake::Reason::Changed);
    // Watched anew: the next replacement is seen too.
    std::ofstream(folder_ + "/new") << "third";
    std::filesystem::rename(folder_ + "/new", zone_);
    EXPECT_EQ(wake->Wait(std::chrono::hours(1)), StreamWake::Reason::Changed);
}

TEST_F(StreamWakeTest, AZoneFileMadeWhereThereWasNoneWakes) {
    // Removed before the wake is made, so it has to watch for a path that does not exist yet.
    std::filesystem::remove(zone_);
    const auto wake = MakeStreamWake(pipe_[1], zone_);
    std::ofstream(zone_) << "made";
    EXPECT_EQ(wake->Wait(std::chrono::hours(1)), StreamWake::Reason::Changed);
}

TEST_F(StreamWakeTest, TheReaderGoneWakesAtOnce) {
    const auto wake = MakeStreamWake(pipe_[1], zone_);
    ::close(pipe_[0]);
    // Keeps TearDown from closing the same descriptor number a second time.
    pipe_[0] = -1;
    EXPECT_EQ(wake->Wait(std::chrono::hours(1)), StreamWake::Reason::OutputClosed);
}

}  // namespace
}  // namespace quarn
