// The stream's wake source on Linux: poll() over a real-time timerfd cancelled whenever the
// clock is set, an inotify watch on the zone file and the output.

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "cli/stream_wake.h"

namespace quarn {

namespace {

using std::chrono::milliseconds;

// Further than any delay: the real-time timer is there only to be cancelled.
constexpr std::time_t FarFuture = 7258118400;  // 2200-01-01

// Not IN_MODIFY: the zone is read once the writer has closed the file.
constexpr std::uint32_t FileEvents = IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t FolderEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
constexpr int MaxHops = 40;

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class LinuxStreamWake final : public StreamWake {
public:
    LinuxStreamWake(int outputFd, std::string zoneFile)
        : outputFd_(outputFd), zoneFile_(std::move(zoneFile)) {
        clockFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (clockFd_ >= 0 && !ArmClock()) {
            ::close(clockFd_);
            clockFd_ = -1;
        }
        zoneFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (zoneFd_ >= 0)
            Rewatch();
    }

    ~LinuxStreamWake() override {
        if (clockFd_ >= 0)
            ::close(clockFd_);
        if (zoneFd_ >= 0)
            ::close(zoneFd_);
    }

    LinuxStreamWake(const LinuxStreamWake&) = delete;
    LinuxStreamWake& operator=(const LinuxStreamWake&) = delete;

    Reason Wait(milliseconds delay) override {
        if (zoneFd_ >= 0 && watches_.empty())
            Rewatch();  // nothing on the way to the zone file was there to watch
        const bool precise = clockFd_ >= 0 && !watches_.empty();
        delay = std::clamp(delay, milliseconds(1), milliseconds(precise ? INT_MAX : 1000));
        // The output with no events asked for: poll still reports its error and hang-up.
        pollfd fds[3] = {{outputFd_, 0, 0}, {clockFd_, POLLIN, 0}, {zoneFd_, POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 3, static_cast<int>(delay.count()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return Reason::Due;
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0)
                return Reason::OutputClosed;
            bool changed = false;
            if (fds[1].revents != 0) {
                std::uint64_t expirations = 0;
                const ssize_t got = ::read(clockFd_, &expirations, sizeof expirations);
                changed = got < 0 && errno == ECANCELED;
                ArmClock();  // a cancelled timer stays cancelled until it is set again
            }
            if (fds[2].revents != 0 && ReadZoneEvents())
                changed = true;
            if (changed)
                return Reason::Changed;
        }
    }

private:
    bool ArmClock() {
        itimerspec spec{};
        spec.it_value.tv_sec = FarFuture;
        return ::timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec,
                                 nullptr) == 0;
    }

    // The zone file and every link on the way to the file it names, each watched by inode; a
    // folder only while a name on the way is missing, since every write in it would wake us.
    void Rewatch() {
        for (const auto& [wd, name] : watches_)
            ::inotify_rm_watch(zoneFd_, wd);
        watches_.clear();
        std::string path = zoneFile_;
        for (int hop = 0; hop < MaxHops; ++hop) {
            int wd = ::inotify_add_watch(zoneFd_, path.c_str(), FileEvents | IN_DONT_FOLLOW);
            if (wd < 0 && errno == ENOENT) {
                // The folder first, then the file again: one made in between is seen.
                const int folder = ::inotify_add_watch(zoneFd_, Folder(path).c_str(), FolderEvents);
                wd = ::inotify_add_watch(zoneFd_, path.c_str(), FileEvents | IN_DONT_FOLLOW);
                if (wd < 0 && folder >= 0)
                    watches_.emplace_back(folder, Name(path));
                else if (folder >= 0)
                    ::inotify_rm_watch(zoneFd_, folder);
            }
            if (wd < 0)
                break;
            watches_.emplace_back(wd, std::string());
            char target[PATH_MAX];
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            if (n <= 0)
                break;
            const std::string next(target, static_cast<std::size_t>(n));
            path = next.front() == '/' ? next : Folder(path) + "/" + next;
        }
    }

    // Whether the queued events tell of a change of the zone file; watched anew after one.
    bool ReadZoneEvents() {
        bool changed = false;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(zoneFd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                changed = changed || IsZoneEvent(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (changed) {
            Rewatch();
            // The old watches' last events come at once and need no wake of their own.
            for (char drain[4096]; ::read(zoneFd_, drain, sizeof drain) > 0;) {
            }
        }
        return changed;
    }

    bool IsZoneEvent(const inotify_event& event) const {
        if ((event.mask & IN_Q_OVERFLOW) != 0)
            return true;
        return std::any_of(watches_.begin(), watches_.end(), [&event](const auto& watch) {
            if (watch.first != event.wd)
                return false;
            if (watch.second.empty())
                return (event.mask & (FileEvents | IN_UNMOUNT)) != 0;
            return event.len > 0 && watch.second == event.name;
        });
    }

    int outputFd_;
    std::string zoneFile_;
    int clockFd_ = -1;
    int zoneFd_ = -1;
    // A watched file (empty name), or a folder and the name awaited in it.
    std::vector<std::pair<int, std::string>> watches_;
};

}  // namespace

std::unique_ptr<StreamWake> MakeStreamWake(int outputFd, const std::string& zoneFile) {
    return std::make_unique<LinuxStreamWake>(outputFd, zoneFile);
}

}  // namespace quarn
