#pragma once
// A wake source that keeps time by the test clock: it fires when the test has moved the clock
// to the moment asked for, or when the test says the clock or the zone changed.

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "engine/quarn_schedule.h"
#include "platform/quarn_wake.h"
#include "tests/support/test_clock.h"

namespace quarn::test {

class FakeWake final : public WakeSource {
public:
    void WakeIn(std::chrono::milliseconds delay) override {
        armed_ = true;
        ++requests;
        lastDelay = std::max<std::int64_t>(delay.count(), 1);
        due_ = LocalMilliseconds(TestClock::Now()) + lastDelay;
    }
    void Cancel() override { armed_ = false; }
    bool Armed() const override { return armed_; }

    // The local moment of the pending wake, in LocalMilliseconds.
    std::int64_t Due() const { return due_; }

    // Fires when the test clock has reached the pending wake.
    bool FireIfDue() {
        if (!armed_ || LocalMilliseconds(TestClock::Now()) < due_)
            return false;
        Fire();
        return true;
    }
    // The wall clock was set, or the zone changed.
    bool ClockChanged() {
        if (!armed_)
            return false;
        Fire();
        return true;
    }

    int requests = 0;
    std::int64_t lastDelay = 0;

private:
    void Fire() {
        armed_ = false;
        emit Wake();
    }

    bool armed_ = false;
    std::int64_t due_ = 0;
};

}  // namespace quarn::test
