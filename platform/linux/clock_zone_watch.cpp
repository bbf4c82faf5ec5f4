#include "platform/linux/clock_zone_watch.h"

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>

namespace quarn {

namespace {

// Further than any delay: the real-time timer is there only to be cancelled.
constexpr std::time_t FarFuture = 7258118400;  // 2200-01-01

// Not IN_MODIFY: the zone is read once the writer has closed the file.
constexpr std::uint32_t FileEvents = IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t FolderEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
// Links followed at most, as the system's own limit on a path.
constexpr int MaxHops = 40;

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Absolute(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + path : path;
}

}  // namespace

ClockZoneWatch::ClockZoneWatch(std::string zoneFile) : zoneFile_(Absolute(zoneFile)) {
    clockFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (clockFd_ >= 0 && !ArmClock()) {
        ::close(clockFd_);
        clockFd_ = -1;
    }
    zoneFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (zoneFd_ >= 0)
        Rewatch();
}

ClockZoneWatch::~ClockZoneWatch() {
    if (clockFd_ >= 0)
        ::close(clockFd_);
    if (zoneFd_ >= 0)
        ::close(zoneFd_);
}

bool ClockZoneWatch::Precise() {
    if (zoneFd_ >= 0 && files_.empty() && folders_.empty())
        Rewatch();  // nothing on the way to the zone file was there to watch
    return clockFd_ >= 0 && (!files_.empty() || !folders_.empty());
}

bool ClockZoneWatch::ClockWasSet() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(clockFd_, &expirations, sizeof expirations);
    const bool set = n < 0 && errno == ECANCELED;
    ArmClock();  // a cancelled timer stays cancelled until it is set again
    return set;
}

bool ClockZoneWatch::ZoneChanged() {
    // Again after watching anew: that drops the old watches, whose last events are queued at
    // once and need no wake of their own.
    bool changed = false;
    for (int round = 0; round < 4 && DrainZoneEvents(); ++round) {
        changed = true;
        Rewatch();
    }
    return changed;
}

bool ClockZoneWatch::ArmClock() {
    itimerspec spec{};
    spec.it_value.tv_sec = FarFuture;
    return ::timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec,
                             nullptr) == 0;
}

// The zone file itself and every link on the way to the file it names, each watched by inode: a
// new link or file put in its place (rename, as ln -sf, timedatectl and dpkg-reconfigure do; or
// remove and make again), a file rewritten in place, or the zone database's file replaced by a
// package update. A folder is watched only while a name on the way is missing, since every write
// in it would wake the waiter. Done before the wake, so that a change made while the zone is read
// is seen.
void ClockZoneWatch::Rewatch() {
    std::vector<int> files;
    std::vector<std::pair<int, std::string>> folders;
    std::string path = zoneFile_;
    for (int hop = 0; hop < MaxHops; ++hop) {
        int wd = ::inotify_add_watch(zoneFd_, path.c_str(), FileEvents | IN_DONT_FOLLOW);
        if (wd < 0 && errno == ENOENT) {
            // The folder first, then the file again: one made in between is seen.
            const int folder = ::inotify_add_watch(zoneFd_, Folder(path).c_str(), FolderEvents);
            wd = ::inotify_add_watch(zoneFd_, path.c_str(), FileEvents | IN_DONT_FOLLOW);
            if (wd < 0 && folder >= 0)
                folders.emplace_back(folder, Name(path));
            else if (folder >= 0)
                ::inotify_rm_watch(zoneFd_, folder);
        }
        if (wd < 0)
            break;
        files.push_back(wd);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0)
            break;
        const std::string next(target, static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : Folder(path) + "/" + next;
    }
    // A watch kept keeps its number: only those no longer on the way go.
    std::vector<int> kept = files;
    for (const auto& folder : folders)
        kept.push_back(folder.first);
    const auto drop = [&](int wd) {
        if (std::find(kept.begin(), kept.end(), wd) == kept.end())
            ::inotify_rm_watch(zoneFd_, wd);
    };
    std::for_each(files_.begin(), files_.end(), drop);
    for (const auto& folder : folders_)
        drop(folder.first);
    files_ = std::move(files);
    folders_ = std::move(folders);
}

// Whether any of the queued events tells of a change of the zone file.
bool ClockZoneWatch::DrainZoneEvents() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(zoneFd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (IsZoneEvent(event->wd, event->mask, event->len > 0 ? event->name : nullptr))
                changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return changed;
}

bool ClockZoneWatch::IsZoneEvent(int wd, unsigned mask, const char* name) const {
    if ((mask & IN_Q_OVERFLOW) != 0)
        return true;
    if (std::find(files_.begin(), files_.end(), wd) != files_.end())
        return (mask & (FileEvents | IN_UNMOUNT)) != 0;
    return name != nullptr &&
           std::any_of(folders_.begin(), folders_.end(), [wd, name](const auto& folder) {
               return folder.first == wd && folder.second == name;
           });
}

}  // namespace quarn
