#include "platform/quarn_timer.h"

namespace quarn {

Timer::Timer(MessageService& messages, QWidget* owner, int intervalMs, bool runs)
    : QObject(owner), messages_(messages), owner_(owner), runs_(runs) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &Timer::Tick);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!runs_)
        return;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

void Timer::SetInterval(int intervalMs) {
    timer_.setInterval(intervalMs);
}

void Timer::Tick() {
    if (ticking_ || !OnTimer)
        return;
    struct Flag {
        bool& on;
        explicit Flag(bool& f) : on(f) { on = true; }
        ~Flag() { on = false; }
    } flag(ticking_);
    Guarded(messages_, owner_, [this] { OnTimer(); });
}

}  // namespace quarn
