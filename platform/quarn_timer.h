#pragma once
// A repeating timer whose interval can change; an error in a tick reaches the standard error
// box and the timer goes on.

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "quarn_platform.h"

namespace quarn {

class Timer : public QObject {
    Q_OBJECT
public:
    Timer(MessageService& messages, QWidget* owner, int intervalMs);

    void SetEnabled(bool enabled);
    bool Enabled() const { return timer_.isActive(); }
    void SetInterval(int intervalMs);
    int Interval() const { return timer_.interval(); }

    // One tick, as the message loop delivers it.
    void Tick();

    std::function<void()> OnTimer;

private:
    MessageService& messages_;
    QWidget* owner_;
    QTimer timer_;
    // While a tick's own error box is open, further ticks are skipped rather than stacking a
    // new box every second.
    bool ticking_ = false;
};

}  // namespace quarn
