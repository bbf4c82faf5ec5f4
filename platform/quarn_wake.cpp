#include "platform/quarn_wake.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/quarn_schedule.h"

#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace quarn {

using std::chrono::milliseconds;

namespace {

#if defined(__linux__)
// Further than any delay asked for: the real-time timer is there only to be cancelled.
constexpr std::time_t FarFuture = 7258118400;  // 2200-01-01
#endif

class SystemWake final : public WakeSource {
public:
    explicit SystemWake(const QString& zoneFile) : zoneFile_(zoneFile) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &SystemWake::Fire);
#if defined(__linux__)
        WatchClock();
        WatchZone();
#endif
        precise_ = clockFd_ >= 0 && zoneFd_ >= 0;
    }

    ~SystemWake() override {
#if defined(__linux__)
        delete clockNote_;
        delete zoneNote_;
        if (clockFd_ >= 0)
            ::close(clockFd_);
        if (zoneFd_ >= 0)
            ::close(zoneFd_);
#endif
    }

    SystemWake(const SystemWake&) = delete;
    SystemWake& operator=(const SystemWake&) = delete;

    void WakeIn(milliseconds delay) override {
        armed_ = true;
        delay = std::max(delay, milliseconds(1));
        if (precise_) {
#if defined(__linux__)
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            if (const auto change =
                    OffsetChangeWithin(now.tv_sec, now.tv_nsec, delay, &SystemOffsetAt))
                delay = std::max(*change, milliseconds(1));
#endif
        } else {
            // Without word of a clock or zone change, look again within a second.
            delay = std::min(delay, milliseconds(1000));
        }
        timer_.start(static_cast<int>(std::min<milliseconds::rep>(delay.count(), 86'400'000)));
    }

    void Cancel() override {
        armed_ = false;
        timer_.stop();
    }

    bool Armed() const override {
        return armed_;
    }

private:
    void Fire() {
        if (!armed_)
            return;
        armed_ = false;
        timer_.stop();
        emit Wake();
    }

#if defined(__linux__)
    void WatchClock() {
        clockFd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (clockFd_ < 0)
            return;
        if (!ArmClock()) {
            ::close(clockFd_);
            clockFd_ = -1;
            return;
        }
        clockNote_ = new QSocketNotifier(clockFd_, QSocketNotifier::Read);
        connect(clockNote_, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            const ssize_t n = ::read(clockFd_, &expirations, sizeof expirations);
            const bool set = n < 0 && errno == ECANCELED;
            ArmClock();  // a cancelled timer stays cancelled until it is set again
            if (set)
                Fire();
        });
    }

    bool ArmClock() {
        itimerspec spec{};
        spec.it_value.tv_sec = FarFuture;
        return timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec,
                               nullptr) == 0;
    }

    // The folder, for the zone file replaced by a new link or file, and the file the link leads
    // to, for a zone database updated in place.
    void WatchZone() {
        zoneFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (zoneFd_ < 0)
            return;
        const QFileInfo info(zoneFile_);
        zoneName_ = info.fileName().toLocal8Bit();
        folderWatch_ =
            inotify_add_watch(zoneFd_, QFile::encodeName(info.absolutePath()).constData(),
                              IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE |
                                  IN_ATTRIB | IN_ONLYDIR);
        if (folderWatch_ < 0) {
            ::close(zoneFd_);
            zoneFd_ = -1;
            return;
        }
        WatchTarget();
        zoneNote_ = new QSocketNotifier(zoneFd_, QSocketNotifier::Read);
        connect(zoneNote_, &QSocketNotifier::activated, this, [this] { ReadZoneEvents(); });
    }

    void WatchTarget() {
        if (targetWatch_ >= 0)
            inotify_rm_watch(zoneFd_, targetWatch_);
        targetWatch_ = -1;
        const QString target = QFileInfo(zoneFile_).canonicalFilePath();
        if (!target.isEmpty())
            targetWatch_ =
                inotify_add_watch(zoneFd_, QFile::encodeName(target).constData(),
                                  IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    }

    void ReadZoneEvents() {
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        for (;;) {
            const ssize_t n = ::read(zoneFd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->wd == targetWatch_ && targetWatch_ >= 0)
                    changed = true;
                else if (event->wd == folderWatch_ && event->len > 0 &&
                         zoneName_ == QByteArray(event->name))
                    changed = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (!changed)
            return;
        WatchTarget();
        Fire();
    }

    int clockFd_ = -1;
    QSocketNotifier* clockNote_ = nullptr;
    int zoneFd_ = -1;
    int folderWatch_ = -1;
    int targetWatch_ = -1;
    QSocketNotifier* zoneNote_ = nullptr;
    QByteArray zoneName_;
#else
    int clockFd_ = -1;
    int zoneFd_ = -1;
#endif

    QString zoneFile_;
    QTimer timer_;
    bool precise_ = false;
    bool armed_ = false;
};

}  // namespace

std::unique_ptr<WakeSource> MakeSystemWakeSource(const QString& zoneFile) {
    return std::make_unique<SystemWake>(zoneFile);
}

long SystemOffsetAt(std::time_t moment) {
    // A replaced zone file counts from now on.
#if defined(_WIN32)
    _tzset();
#else
    tzset();
#endif
    std::tm local{};
#if defined(_WIN32)
    if (localtime_s(&local, &moment) != 0)
        return 0;
#else
    if (localtime_r(&moment, &local) == nullptr)
        return 0;
#endif
    const std::int64_t localSeconds =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<long>(localSeconds - static_cast<std::int64_t>(moment));
}

std::optional<milliseconds> OffsetChangeWithin(std::time_t nowSeconds, long nowNanoseconds,
                                               milliseconds limit, const OffsetAt& offsetAt) {
    const long offset = offsetAt(nowSeconds);
    // Offsets change on a whole second: look at the last whole second the limit reaches.
    std::time_t last =
        nowSeconds + static_cast<std::time_t>((limit.count() + nowNanoseconds / 1'000'000) / 1000);
    if (last <= nowSeconds || offsetAt(last) == offset)
        return std::nullopt;
    std::time_t same = nowSeconds;  // offset as now; last: another offset
    while (last - same > 1) {
        const std::time_t middle = same + (last - same) / 2;
        if (offsetAt(middle) == offset)
            same = middle;
        else
            last = middle;
    }
    return milliseconds((last - nowSeconds) * 1000 - nowNanoseconds / 1'000'000);
}

}  // namespace quarn
