#pragma once
// A repeating timer whose interval can change; an error in a tick reaches the standard error
// box and the timer goes on.

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/quarn_platform.h"

namespace quarn {

class WakeSource;

class Timer : public QObject {
    Q_OBJECT
public:
    Timer(MessageService& messages, QWidget* owner, int intervalMs);

    // From now on the timer fires when nextWake says, asked on every start and after every tick,
    // and at once when the wake source reports a change of the clock or the zone; the interval
    // no longer counts. The wake source outlives the timer.
    void FireOnWake(WakeSource* wake, std::function<std::chrono::milliseconds()> nextWake);

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    void SetInterval(int intervalMs);
    int Interval() const { return timer_.interval(); }

    // Asks nextWake again, since what it depends on has changed; sooner brings the wake forward.
    // Nothing while the timer is stopped or fires by its interval.
    void Reschedule(std::optional<std::chrono::milliseconds> sooner = std::nullopt);

    // One tick, as the message loop delivers it.
    void Tick();

    std::function<void()> OnTimer;

private:
    MessageService& messages_;
    QWidget* owner_;
    QTimer timer_;
    WakeSource* wake_ = nullptr;
    std::function<std::chrono::milliseconds()> nextWake_;
    std::optional<std::chrono::milliseconds> sooner_;
    bool enabled_ = false;
    // While a tick's own error box is open, further ticks are skipped rather than stacking a
    // new box every second.
    bool ticking_ = false;
};

}  // namespace quarn
