#pragma once
// A repeating timer whose interval can change; an error in a tick reaches the standard error
// box and the timer goes on.

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/quarn_platform.h"

namespace quarn {

class Timer : public QObject {
    Q_OBJECT
public:
    // A timer that does not run by itself is ticked by hand (tests); it keeps its state alike.
    Timer(MessageService& messages, QWidget* owner, int intervalMs, bool runs = true);

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    void SetInterval(int intervalMs);
    int Interval() const { return timer_.interval(); }

    // One tick, as the message loop delivers it.
    void Tick();

    std::function<void()> OnTimer;

private:
    MessageService& messages_;
    QWidget* owner_;
    QTimer timer_;
    bool runs_ = true;
    bool enabled_ = false;
    // While a tick's own error box is open, further ticks are skipped rather than stacking a
    // new box every second.
    bool ticking_ = false;
};

}  // namespace quarn
