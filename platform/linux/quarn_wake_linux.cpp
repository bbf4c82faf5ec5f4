// Linux's wake source: timerfd for a set clock, inotify for a replaced zone file.

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "engine/quarn_schedule.h"
#include "platform/quarn_wake.h"

namespace quarn {

using std::chrono::milliseconds;

namespace {

// Further than any delay asked for: the real-time timer is there only to be cancelled.
constexpr std::time_t FarFuture = 7258118400;  // 2200-01-01

class SystemWake final : public TimedWake {
public:
    explicit SystemWake(const QString& zoneFile) : zoneFile_(zoneFile) {
        WatchClock();
        WatchZone();
        precise_ = clockFd_ >= 0 && zoneWatched_;
    }

    ~SystemWake() override {
        delete clockNote_;
        delete zoneNote_;
        if (clockFd_ >= 0)
            ::close(clockFd_);
        if (zoneFd_ >= 0)
            ::close(zoneFd_);
    }

    SystemWake(const SystemWake&) = delete;
    SystemWake& operator=(const SystemWake&) = delete;

private:
    milliseconds Limit(milliseconds delay) override {
        if (zoneFd_ >= 0 && !zoneWatched_)
            Rewatch();  // nothing on the way to the zone file was there to watch
        if (!precise_)
            return TimedWake::Limit(delay);
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (const auto change = OffsetChangeWithin(now.tv_sec, now.tv_nsec, delay, &SystemOffsetAt))
            delay = std::max(*change, milliseconds(1));
        return delay;
    }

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

    // The zone file itself and every link on the way to the file it names, each watched by
    // inode: a new link or file put in its place (rename, as ln -sf, timedatectl and
    // dpkg-reconfigure do; or remove and make again), a file rewritten in place, or the zone
    // database's file replaced by a package update. A folder is watched only while a name on
    // the way is missing, since every write in it would wake the main thread.
    void WatchZone() {
        zoneFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (zoneFd_ < 0)
            return;
        Rewatch();
        zoneNote_ = new QSocketNotifier(zoneFd_, QSocketNotifier::Read);
        connect(zoneNote_, &QSocketNotifier::activated, this, [this] { ReadZoneEvents(); });
    }

    // Not IN_MODIFY: the zone is read once the writer has closed the file.
    static constexpr std::uint32_t FileEvents =
        IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
    static constexpr std::uint32_t FolderEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
    // Links followed at most, as the system's own limit on a path.
    static constexpr int MaxHops = 40;

    // Watches what the zone file is now; before the wake, so that a change made while the
    // zone is read is seen.
    void Rewatch() {
        std::vector<int> files;
        std::vector<std::pair<int, QByteArray>> folders;
        QString path = QFileInfo(zoneFile_).absoluteFilePath();
        for (int hop = 0; hop < MaxHops; ++hop) {
            const QByteArray name = QFile::encodeName(path);
            int wd = inotify_add_watch(zoneFd_, name.constData(), FileEvents | IN_DONT_FOLLOW);
            if (wd < 0 && errno == ENOENT) {
                // Watch the folder first, then look again: a file made in between is seen.
                const QFileInfo info(path);
                const int folder = inotify_add_watch(
                    zoneFd_, QFile::encodeName(info.absolutePath()).constData(), FolderEvents);
                wd = inotify_add_watch(zoneFd_, name.constData(), FileEvents | IN_DONT_FOLLOW);
                if (wd < 0 && folder >= 0)
                    folders.emplace_back(folder, QFile::encodeName(info.fileName()));
                else if (folder >= 0)
                    inotify_rm_watch(zoneFd_, folder);
            }
            if (wd < 0)
                break;
            files.push_back(wd);
            const QFileInfo info(path);
            if (!info.isSymLink())
                break;
            path = info.symLinkTarget();
        }
        std::vector<int> kept = files;
        for (const auto& folder : folders)
            kept.push_back(folder.first);
        const auto drop = [&](int wd) {
            if (std::find(kept.begin(), kept.end(), wd) == kept.end())
                inotify_rm_watch(zoneFd_, wd);
        };
        std::for_each(files_.begin(), files_.end(), drop);
        for (const auto& folder : folders_)
            drop(folder.first);
        files_ = std::move(files);
        folders_ = std::move(folders);
        zoneWatched_ = !kept.empty();
        precise_ = clockFd_ >= 0 && zoneWatched_;
    }

    void ReadZoneEvents() {
        // Again after watching anew: that drops the old watches, whose last events are queued
        // at once and need no wake of their own.
        bool changed = false;
        for (int round = 0; round < 4 && DrainZoneEvents(); ++round) {
            changed = true;
            Rewatch();
        }
        if (changed)
            Fire();
    }

    // Whether any of the queued events tells of a change of the zone file.
    bool DrainZoneEvents() {
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        for (;;) {
            const ssize_t n = ::read(zoneFd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (IsZoneEvent(*event))
                    changed = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return changed;
    }

    bool IsZoneEvent(const inotify_event& event) const {
        if ((event.mask & IN_Q_OVERFLOW) != 0)
            return true;
        if (std::find(files_.begin(), files_.end(), event.wd) != files_.end())
            return (event.mask & (FileEvents | IN_UNMOUNT)) != 0;
        return event.len > 0 &&
               std::any_of(folders_.begin(), folders_.end(), [&event](const auto& folder) {
                   return folder.first == event.wd && folder.second == QByteArray(event.name);
               });
    }

    int clockFd_ = -1;
    QSocketNotifier* clockNote_ = nullptr;
    int zoneFd_ = -1;
    QSocketNotifier* zoneNote_ = nullptr;
    std::vector<int> files_;                           // the zone file and the links' ends
    std::vector<std::pair<int, QByteArray>> folders_;  // while a name is missing
    bool zoneWatched_ = false;

    QString zoneFile_;
    bool precise_ = false;
};

}  // namespace

std::unique_ptr<WakeSource> MakeSystemWakeSource(const QString& zoneFile) {
    return std::make_unique<SystemWake>(zoneFile);
}

long SystemOffsetAt(std::time_t moment) {
    // A replaced zone file counts from now on.
    tzset();
    std::tm local{};
    if (localtime_r(&moment, &local) == nullptr)
        return 0;
    const std::int64_t localSeconds =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<long>(localSeconds - static_cast<std::int64_t>(moment));
}

}  // namespace quarn
