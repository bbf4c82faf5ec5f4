#pragma once
// The stream's wake source, without Qt: it sleeps until the text may change, as the window's
// does, and wakes at once when the wall clock is set, the system's zone file is replaced, or the
// reader of the output goes away.

#include <chrono>
#include <memory>
#include <string>

namespace quarn {

class StreamWake {
public:
    enum class Reason { Due, Changed, OutputClosed };
    virtual ~StreamWake() = default;
    // Sleeps for delay (at least a millisecond) or until something changes.
    virtual Reason Wait(std::chrono::milliseconds delay) = 0;
};

// outputFd is watched for its reader going away (a pipe); zoneFile, a name that may be
// replaced, for a new zone. Where the system cannot watch the clock or the zone, the wait lasts
// at most a second, so that each change is still seen within a second.
std::unique_ptr<StreamWake> MakeStreamWake(int outputFd,
                                           const std::string& zoneFile = "/etc/localtime");

}  // namespace quarn
