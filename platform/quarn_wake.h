#pragma once
// Wakes the display when what it shows may change: after a delay on the local clock, and at
// once when the wall clock is set (a step, a resume from suspend), the system's zone is replaced
// or its UTC offset changes.

#include <QObject>
#include <QString>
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

// On Linux: a precise timer for the delay, a real-time timerfd cancelled whenever the clock is
// set, an inotify watch on the zone file (zoneFile, a folder entry that may be replaced) and a
// wake at the next change of the UTC offset. Where any of these is missing the wake comes at
// most a second after the request, so that every change is still seen within a second.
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
