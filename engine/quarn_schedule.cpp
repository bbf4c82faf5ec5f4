#include "engine/quarn_schedule.h"

#include "engine/quarn_quarn.h"

namespace quarn {

namespace {

constexpr std::int64_t MsPerMinute = 60'000;
constexpr std::int64_t MsPerDay = 86'400'000;

std::int64_t StartOfMinute(const Moment& m) {
    return LocalMilliseconds(m) - m.second * 1000 - m.millisecond;
}

}  // namespace

std::int64_t LocalMilliseconds(const Moment& m) {
    return ((DaysFromCivil(m.year, m.month, m.day) * 24 + m.hour) * 60 + m.minute) * MsPerMinute +
           m.second * 1000 + m.millisecond;
}

std::optional<std::int64_t> NextErisianChange(const Moment& shown, std::int8_t zone,
                                              std::uint8_t flavor) {
    if (flavor != SupportedFlavor || !ZoneInRange(zone))
        return std::nullopt;
    const int n = CountMinutes(ComputeUtcHour(zone, shown.hour % 24), shown.minute % 60);
    const std::int64_t minute = StartOfMinute(shown);
    // In THUD an Erisian second lasts a real minute; the minute after THUD's last is hour 1.
    if (n <= LastThudMinute)
        return minute + MsPerMinute;
    // After THUD the Erisian second is the real second divided by 12; 60 starts the next minute.
    return minute + (shown.second / 12 + 1) * 12 * 1000;
}

std::int64_t NextMidnight(const Moment& shown) {
    return (LocalMilliseconds(shown) / MsPerDay + 1) * MsPerDay;
}

}  // namespace quarn
