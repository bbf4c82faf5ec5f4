#include "platform/quarn_wake.h"

#include <algorithm>

#include "engine/quarn_clock.h"

namespace quarn {

using std::chrono::milliseconds;

TimedWake::TimedWake() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TimedWake::Fire);
}

void TimedWake::WakeIn(milliseconds delay) {
    armed_ = true;
    delay = Limit(std::max(delay, milliseconds(1)));
    timer_.start(static_cast<int>(std::min<milliseconds::rep>(delay.count(), 86'400'000)));
}

void TimedWake::Cancel() {
    armed_ = false;
    timer_.stop();
}

milliseconds TimedWake::Limit(milliseconds delay) {
    // Without word of a clock or zone change, look again within a second.
    return std::min(delay, milliseconds(1000));
}

void TimedWake::Fire() {
    if (!armed_)
        return;
    armed_ = false;
    timer_.stop();
    emit Wake();
}

std::optional<milliseconds> OffsetChangeWithin(std::time_t nowSeconds, long nowNanoseconds,
                                               milliseconds limit, const OffsetAt& offsetAt) {
    const long offset = offsetAt(nowSeconds);
    // Offsets change on a whole second: look at the last whole second the limit reaches.
    std::time_t last =
        nowSeconds + static_cast<std::time_t>((limit.count() + nowNanoseconds / 1'000'000) / 1000);
    if (last <= nowSeconds || offsetAt(last) == offset)
        return std::nullopt;
    std::time_t same = nowSeconds;  // offset as now; last: another offset
    while (last - same > 1) {
        const std::time_t middle = same + (last - same) / 2;
        if (offsetAt(middle) == offset)
            same = middle;
        else
            last = middle;
    }
    return milliseconds((last - nowSeconds) * 1000 - nowNanoseconds / 1'000'000);
}

long SystemOffsetAt(std::time_t moment) {
    // The clock's own source, as the local time shown.
    return SystemUtcOffsetAtUtc(moment).value_or(0);
}

}  // namespace quarn
