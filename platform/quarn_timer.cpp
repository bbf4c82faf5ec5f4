#include "quarn_timer.h"

namespace quarn {

Timer::Timer(MessageService& messages, QWidget* owner, int intervalMs)
    : QObject(owner), messages_(messages), owner_(owner) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &Timer::Tick);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == timer_.isActive())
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
