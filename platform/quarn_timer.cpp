/*
 * Runs OnTimer again and again, driven by the interval timer or, after FireOnWake, by a wake
 * source armed for one wake at a time. Both lead to Tick. Its closing Reschedule arms the next
 * wake, and does nothing in interval mode, where the QTimer repeats by itself.
 */
#include "platform/quarn_timer.h"

#include <algorithm>
#include <utility>

#include "platform/quarn_wake.h"

namespace quarn {

Timer::Timer(MessageService& messages, QWidget* owner, int intervalMs)
    : QObject(owner), messages_(messages), owner_(owner) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &Timer::Tick);
}

void Timer::FireOnWake(WakeSource* wake, std::function<std::chrono::milliseconds()> nextWake) {
    // Otherwise the interval would go on ticking beside the wake source.
    timer_.stop();
    if (wake_ != nullptr) {
        wake_->Cancel();
        disconnect(wake_, nullptr, this, nullptr);
    }
    wake_ = wake;
    nextWake_ = std::move(nextWake);
    if (wake_ != nullptr)
        connect(wake_, &WakeSource::Wake, this, &Timer::Tick);
    if (enabled_) {
        if (wake_ != nullptr)
            Reschedule();
        else
            timer_.start();
    }
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (wake_ != nullptr) {
        if (enabled)
            Reschedule();
        else
            wake_->Cancel();
        return;
    }
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

void Timer::SetInterval(int intervalMs) {
    timer_.setInterval(intervalMs);
}

void Timer::Reschedule(std::optional<std::chrono::milliseconds> sooner) {
    if (!enabled_ || wake_ == nullptr)
        return;
    // Kept in a field because a call made during a tick returns below; the earliest request wins.
    if (sooner && (!sooner_ || *sooner < *sooner_))
        sooner_ = sooner;
    // A tick under way asks once it is over.
    if (ticking_)
        return;
    std::chrono::milliseconds delay = nextWake_ ? nextWake_() : std::chrono::milliseconds(1000);
    if (sooner_)
        delay = std::min(delay, *sooner_);
    // Counts for one arming: with nextWake at 1000 ms and sooner at 200, this wake comes after
    // 200.
    sooner_.reset();
    wake_->WakeIn(delay);
}

void Timer::Tick() {
    if (ticking_ || !OnTimer)
        return;
    {
        // Cleared at the end of this block, even by an exception: Reschedule arms nothing while
        // ticking_ is set.
        struct Flag {
            bool& on;
            explicit Flag(bool& f) : on(f) { on = true; }
            ~Flag() { on = false; }
        } flag(ticking_);
        Guarded(messages_, owner_, [this] { OnTimer(); });
    }
    Reschedule();
}

}  // namespace quarn
