// Linux's wake source: timerfd for a set clock, inotify for a replaced zone file.

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>

#include "engine/quarn_schedule.h"
#include "platform/linux/clock_zone_watch.h"
#include "platform/quarn_wake.h"

namespace quarn {

using std::chrono::milliseconds;

namespace {

// Each descriptor gets its own notifier, so a clock set and a zone change reach Fire
// independently, through the event loop of the thread that made this object.
class SystemWake final : public TimedWake {
public:
    explicit SystemWake(const QString& zoneFile)
        : watch_(QFile::encodeName(zoneFile).toStdString()) {
        // A negative descriptor means there is nothing to listen to: the notifier stays null and
        // the other source still works.
        if (watch_.ClockFd() >= 0) {
            clockNote_ = std::make_unique<QSocketNotifier>(watch_.ClockFd(), QSocketNotifier::Read);
            connect(clockNote_.get(), &QSocketNotifier::activated, this, [this] {
                // Activation only says the descriptor is readable; the watch decides whether that
                // counts as a wake.
                if (watch_.ClockWasSet())
                    Fire();
            });
        }
        if (watch_.ZoneFd() >= 0) {
            zoneNote_ = std::make_unique<QSocketNotifier>(watch_.ZoneFd(), QSocketNotifier::Read);
            connect(zoneNote_.get(), &QSocketNotifier::activated, this, [this] {
                if (watch_.ZoneChanged())
                    Fire();
            });
        }
    }

private:
    milliseconds Limit(milliseconds delay) override {
        // Without a precise watch the base class sets the limit, and the offset lookup below is
        // skipped.
        if (!watch_.Precise())
            return TimedWake::Limit(delay);
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // A change found replaces the delay, but never with less than 1 ms: 0 ms becomes 1 ms.
        // With none found, the delay stays whole.
        if (const auto change = OffsetChangeWithin(now.tv_sec, now.tv_nsec, delay, &SystemOffsetAt))
            delay = std::max(*change, milliseconds(1));
        return delay;
    }

    ClockZoneWatch watch_;
    // After the watch: they go before its descriptors are closed.
    std::unique_ptr<QSocketNotifier> clockNote_;
    std::unique_ptr<QSocketNotifier> zoneNote_;
};

}  // namespace

std::unique_ptr<WakeSource> MakeSystemWakeSource(const QString& zoneFile) {
    return std::make_unique<SystemWake>(zoneFile);
}

}  // namespace quarn
