#pragma once
// Wakes the display when what it shows may change: after a delay on the local clock, and at
// once when the wall clock is set (a step, a resume from suspend), the system's zone is replaced
// or its UTC offset changes.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace quarn {

class WakeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // One wake after delay (at least a millisecond), replacing one still pending. Until it comes,
    // a change of the clock or the zone wakes at once instead.
    virtual void WakeIn(std::chrono::milliseconds delay) = 0;
    // No wake, for any reason, until the next WakeIn.
    virtual void Cancel() = 0;
    virtual bool Armed() const = 0;

signals:
    void Wake();
};

// A wake after a delay on a precise timer, the part each system's source shares. Limit shortens
// a delay to what the system can promise; by default a second, so that a change of the clock or
// the zone the system does not report is still seen within a second.
class TimedWake : public WakeSource {
public:
    TimedWake();

    void WakeIn(std::chrono::milliseconds delay) override;
    void Cancel() override;
    bool Armed() const override { return armed_; }

protected:
    virtual std::chrono::milliseconds Limit(std::chrono::milliseconds delay);
    // Wakes now, once, if a wake is asked for.
    void Fire();

private:
    QTimer timer_;
    bool armed_ = false;
};

// The system's source (each system's form in its folder). On Linux: a real-time timerfd
// cancelled whenever the clock is set, an inotify watch on the zone file (zoneFile, a folder
// entry that may be replaced) and a wake at the next change of the UTC offset. Where any of
// these is missing, as on Windows, the wake comes at most a second after the request.
std::unique_ptr<WakeSource> MakeSystemWakeSource(
    const QString& zoneFile = QStringLiteral("/etc/localtime"));

// The UTC offset in seconds at a moment; the system's by default.
using OffsetAt = std::function<long(std::time_t)>;
long SystemOffsetAt(std::time_t moment);

// Milliseconds from now (seconds and nanoseconds since the epoch) until the UTC offset differs
// from the one in force now, when that happens within limit.
std::optional<std::chrono::milliseconds> OffsetChangeWithin(std::time_t nowSeconds,
                                                            long nowNanoseconds,
                                                            std::chrono::milliseconds limit,
                                                            const OffsetAt& offsetAt);

}  // namespace quarn
