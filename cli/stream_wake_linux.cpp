// The stream's wake source on Linux: poll() over the clock and zone watch and the output.

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "cli/stream_wake.h"
#include "platform/linux/clock_zone_watch.h"

namespace quarn {

namespace {

using std::chrono::milliseconds;

class LinuxStreamWake final : public StreamWake {
public:
    LinuxStreamWake(int outputFd, std::string zoneFile)
        : outputFd_(outputFd), watch_(std::move(zoneFile)) {}

    Reason Wait(milliseconds delay) override {
        const bool precise = watch_.Precise();
        delay = std::clamp(delay, milliseconds(1), milliseconds(precise ? INT_MAX : 1000));
        // The output with no events asked for: poll still reports its error and hang-up.
        pollfd fds[3] = {
            {outputFd_, 0, 0}, {watch_.ClockFd(), POLLIN, 0}, {watch_.ZoneFd(), POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 3, static_cast<int>(delay.count()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return Reason::Due;
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0)
                return Reason::OutputClosed;
            bool changed = false;
            if (fds[1].revents != 0 && watch_.ClockWasSet())
                changed = true;
            if (fds[2].revents != 0 && watch_.ZoneChanged())
                changed = true;
            if (changed)
                return Reason::Changed;
        }
    }

private:
    int outputFd_;
    ClockZoneWatch watch_;
};

}  // namespace

std::unique_ptr<StreamWake> MakeStreamWake(int outputFd, const std::string& zoneFile) {
    return std::make_unique<LinuxStreamWake>(outputFd, zoneFile);
}

}  // namespace quarn
