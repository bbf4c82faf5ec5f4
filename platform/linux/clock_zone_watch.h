#pragma once
// Linux, without Qt: a wall clock that is set (a real-time timerfd, cancelled whenever the clock
// is set) and a zone file that is replaced (inotify), as two descriptors to wait on. The window's
// wake source and the command line's stream both wait on them.

#include <string>
#include <utility>
#include <vector>

namespace quarn {

class ClockZoneWatch {
public:
    explicit ClockZoneWatch(std::string zoneFile);
    ~ClockZoneWatch();
    ClockZoneWatch(const ClockZoneWatch&) = delete;
    ClockZoneWatch& operator=(const ClockZoneWatch&) = delete;

    // Readable when the clock was set; -1 where the system cannot tell.
    int ClockFd() const { return clockFd_; }
    // Readable when something on the way to the zone file changed; -1 where it cannot be watched.
    int ZoneFd() const { return zoneFd_; }

    // Whether both changes are seen at once; first looks again for a zone file none of whose
    // names was there to watch.
    bool Precise();
    // After ClockFd was readable: whether the clock was set. The timer is armed again.
    bool ClockWasSet();
    // After ZoneFd was readable: whether the zone file changed; it is then watched anew.
    bool ZoneChanged();

private:
    bool ArmClock();
    void Rewatch();
    bool DrainZoneEvents();
    bool IsZoneEvent(int wd, unsigned mask, const char* name) const;

    std::string zoneFile_;
    int clockFd_ = -1;
    int zoneFd_ = -1;
    std::vector<int> files_;                            // the zone file and the links' ends
    std::vector<std::pair<int, std::string>> folders_;  // a folder and the name awaited in it
};

}  // namespace quarn
